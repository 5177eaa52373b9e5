// Values of saved maps: the JSON forms (first byte 0) and the stream form (first byte 1,
// second byte choosing the kind), and raw variant bytes (first byte 2).
#include "FuzzSupport.h"

#include "BoundedRead.h"
#include "CJsonUtil.h"

#include <QDataStream>
#include <QJsonDocument>
#include <QJsonObject>

INKVANE_FUZZ_INIT

namespace {
const int kKinds[] = {QMetaType::QPolygon, QMetaType::QPolygonF, QMetaType::QRegion, QMetaType::QLine,
                      QMetaType::QLineF,   QMetaType::QTransform, QMetaType::QPen,    QMetaType::QBrush,
                      QMetaType::QTextFormat, QMetaType::QFont, QMetaType::QVariantMap, QMetaType::QStringList};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // Drops the selector byte. The size check above leaves at least one byte here, so the stream
    // case can read rest.at(0).
    const QByteArray rest = QByteArray(reinterpret_cast<const char *>(data) + 1, int(size) - 1);
    // The remainder picks the case, so no first byte is wasted: 4 selects the stream form just as
    // 1 does.
    switch (data[0] % 3) {
    case 0: {
        const QJsonDocument json = QJsonDocument::fromJson(rest);
        if (json.isObject())
            GetJsonUtil()->jsonToVariant(json.object());
        break;
    }
    case 1: {
        // The remainder keeps the index inside the table of twelve kinds: byte 14 gives index 2,
        // QMetaType::QRegion.
        const int type = kKinds[quint8(rest.at(0)) % (sizeof(kKinds) / sizeof(kKinds[0]))];
        // Wrapping the bytes here gives the reader a known type name and valid base64 on each run,
        // so mutations reach the stream data itself.
        const QJsonObject json{{"t", "stream"},
                               {"type", QString::fromLatin1(QMetaType::typeName(type))},
                               {"b64", QString::fromLatin1(rest.mid(1).toBase64())}};
        GetJsonUtil()->jsonToVariant(json);
        break;
    }
    default: {
        QDataStream stream(rest);
        QVariant value;
        BoundedRead::readVariant(stream, value);
        break;
    }
    }
    return 0;
}
