#include "TestHelpers.h"

#include <QCoreApplication>

namespace TestHelpers {

QString runtimeDir()
{
    const QString dir = qEnvironmentVariable("INKVANE_RUNTIME_DIR");
    return dir.isEmpty() ? QCoreApplication::applicationDirPath() : dir;
}

QString dataDir()
{
    return qEnvironmentVariable("INKVANE_TEST_DATA");
}

} // namespace TestHelpers
