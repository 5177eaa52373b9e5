#pragma once

#include <QString>

namespace TestHelpers {

// Folder of the built executable's run-time data (setting/, skin/, language/ ...).
QString runtimeDir();

// Folder of the checked-in fixtures (tests/data).
QString dataDir();

} // namespace TestHelpers
