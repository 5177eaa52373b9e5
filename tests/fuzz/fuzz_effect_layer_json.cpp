// Adjustment-layer parameters as documents, PSD imports and QML hand them over: the first
// byte picks the kind written into the text when it has none, the rest is the JSON; the
// adjustment runs on a small picture.
#include "FuzzSupport.h"

#include "CEffectLayerParams.h"
#include "effectlayer/CEffectLayerAdjuster.h"

#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

INKVANE_FUZZ_INIT

namespace {
const int kKinds[] = {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1010, 1011, 1012, 1013, 1014, 1016};
constexpr int kSide = 8;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, int(size) - 1);
    QString json = QString::fromUtf8(rest);
    QJsonObject obj = QJsonDocument::fromJson(rest).object();
    if (!obj.isEmpty() && !obj.contains(QStringLiteral("effecttype"))) {
        obj.insert(QStringLiteral("effecttype"), kKinds[data[0] % (sizeof(kKinds) / sizeof(kKinds[0]))]);
        json = QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact));
    }
    QImage picture(kSide, kSide, QImage::Format_ARGB32);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            picture.setPixel(x, y, qRgba(x * 32, y * 32, (x + y) * 16, 255 - x * 16));
    CEffectLayerAdjuster::apply(json, picture);
    return 0;
}
