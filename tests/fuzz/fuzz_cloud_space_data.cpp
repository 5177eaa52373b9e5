// What the cloud-space page hands over for a document: the JSON text, its file name and
// its data URL, as the editing page's controller reads them before writing anything.
#include "FuzzSupport.h"

#include "CPadController.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>

INKVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString cache = QDir::tempPath() + QStringLiteral("/fuzz-cloud-space");
    const QString json = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    QString path;
    QByteArray bytes;
    if (!CPadController::cloudSpaceFile(json, cache, &path, &bytes))
        return 0;
    // A file that would be written must lie directly in the cache folder and stay bounded.
    if (QFileInfo(path).absolutePath() != QDir(cache).absolutePath() || bytes.size() > CPadController::LargestCloudSpaceFile)
        std::abort();
    return 0;
}
