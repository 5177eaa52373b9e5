// What the web pages hand the bridge: JSON object texts, data URLs inside them and the
// partner's download addresses, as the bridge reads them before acting.
#include "FuzzSupport.h"

#include "BridgeJS.h"

#include <QJsonObject>
#include <QUrl>

#include <cstdlib>

INKVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    QJsonObject object;
    BridgeJS::readObject(text, &object);
    QByteArray bytes;
    for (const QString &key : object.keys())
        BridgeJS::dataUrlBytes(object.value(key).toString(), &bytes);
    BridgeJS::dataUrlBytes(text, &bytes);
    // A download's file name never leaves the download folder.
    const QString name = BridgeJS::downloadFileName(QUrl(object.value(QStringLiteral("url")).toString()));
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.size() > 46)
        std::abort();
    return 0;
}
