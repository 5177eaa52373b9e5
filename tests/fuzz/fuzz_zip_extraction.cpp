// Downloaded archives extracted in-process: every entry stays inside the target folder.
#include "FuzzSupport.h"

#include "ZipUtil.h"

#include <QDir>
#include <QTemporaryDir>

INKVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString archive = FuzzSupport::scratchFile(QByteArray(reinterpret_cast<const char *>(data), int(size)),
                                                     QStringLiteral(".zip"));
    QTemporaryDir target;
    QStringList files;
    zipExtractFile(target.path(), archive, files);
    // Cleaning resolves ".." in the text alone, so "a/../../x" lands beside the target and traps.
    // The slash ending the prefix stops a sibling folder whose name merely begins like the
    // target's from passing.
    for (const QString &file : files)
        if (!QDir::cleanPath(target.path() + QLatin1Char('/') + file).startsWith(target.path() + QLatin1Char('/')))
            __builtin_trap();
    return 0;
}
