#pragma once

#include <QByteArray>

// Inflates bytes in qCompress's form (a big-endian size, then a zlib stream) whose size
// prefix came from outside: a size over the limit is refused before any allocation, and
// the stream must inflate to exactly the size it claims. Unlike qUncompress, never
// allocates more than the claim.
bool uncompressBounded(const QByteArray &packed, int limit, QByteArray &out);
