// The viewer's shortcut file ("shortcut.xml") as the viewer reads it at start.
#include "FuzzSupport.h"

#include "Config.h"

#include <QFile>

INKVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QFile file(Config::shortcutFilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    Config::instance()->loadShortcuts();
    return 0;
}
