#pragma once

// Logs "platform: <op> not available on Linux" once per operation.
void platformUnavailable(const char *op);
