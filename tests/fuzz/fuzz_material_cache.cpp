// The material cache reader: a plain cache file of a list document and of a class
// document, then a class list that names class documents.
#include "FuzzSupport.h"

#include "CPeMaterialManage.h"

#include <QDir>
#include <QFile>

INKVANE_FUZZ_INIT

namespace {
// The root and key are joined without a separator, so the root must end in one. Key "texture" with
// suffix "_v2.json" gives texture/texture_v2.json below it.
void writeCache(const QString &root, const QString &key, const QString &suffix, const QByteArray &bytes)
{
    QDir().mkpath(root + key);
    QFile file(root + key + QLatin1Char('/') + key + suffix);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Kept across inputs, so what one input loaded is still there when the next arrives.
    static CPeMaterialManage manager;
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const QString root = manager.cacheFolder();
    writeCache(root, QStringLiteral("text_material"), QStringLiteral(".json"), bytes);
    // The same bytes go under all three keys, so one input is tried as each kind of document.
    writeCache(root, QStringLiteral("texture"), QStringLiteral("_v2.json"), bytes);
    writeCache(root, QStringLiteral("picture_material"), QStringLiteral(".json"), bytes);
    manager.loadMaterialCache(QStringLiteral("text_material"), QStringLiteral("1"));
    manager.loadMaterialCache(QStringLiteral("texture"), QStringLiteral("2"));
    manager.loadPictureMaterialCache(QStringLiteral("picture_material"));
    manager.hasMaterialCache(QStringLiteral("texture"));
    // Publishing comes after loading, so that it works on what these bytes left in the manager.
    manager.publishTopModel(QStringLiteral("text_material"));
    manager.publishTopModel(QStringLiteral("texture"));
    manager.publishClassModel(QStringLiteral("item"), QStringLiteral("texture"), 8, 0);
    manager.rebuildItemIndex();
    return 0;
}
