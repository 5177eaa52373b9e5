#include "PsdKeptText.h"

#include "CVDRootObject.h"
#include "psd/PsdRecords.h"
#include "psd/PsdTextCodec.h"
#include "psd/PsdTextData.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSize>
#include <QStringList>
#include <QtEndian>

#include <cstring>

namespace {

// What a text looks like and where it lies, as the text object keeps it.
const QStringList TextStateKeys{
    QStringLiteral("document_data"),    QStringLiteral("text_horizontal"),  QStringLiteral("text_box"),
    QStringLiteral("pen_width"),        QStringLiteral("fill_color"),       QStringLiteral("shadow_enable"),
    QStringLiteral("shadow_color"),     QStringLiteral("shadow_offsetX"),   QStringLiteral("shadow_offsetY"),
    QStringLiteral("shape"),            QStringLiteral("transform_xx"),     QStringLiteral("transform_xy"),
    QStringLiteral("transform_yx"),     QStringLiteral("transform_yy"),     QStringLiteral("transform_tx"),
    QStringLiteral("transform_ty"),     QStringLiteral("boundingBox_left"), QStringLiteral("boundingBox_top"),
    QStringLiteral("boundingBox_right"), QStringLiteral("boundingBox_bottom"), QStringLiteral("boxBounds_left"),
    QStringLiteral("boxBounds_top"),    QStringLiteral("boxBounds_right"),  QStringLiteral("boxBounds_bottom"),
};

// The frame's edges are kept on the page: they count from the object's place, so that a text
// moved and nothing else is still the text read.
const QStringList TextEdgeKeys{
    QStringLiteral("boundingBox_left"), QStringLiteral("boundingBox_right"), QStringLiteral("boxBounds_left"),
    QStringLiteral("boxBounds_right"),  QStringLiteral("boundingBox_top"),   QStringLiteral("boundingBox_bottom"),
    QStringLiteral("boxBounds_top"),    QStringLiteral("boxBounds_bottom"),
};
constexpr int kHorizontalEdges = 4;
constexpr int kEdgeDecimals = 4;
// Where the type block keeps the text's origin on the page: after its version and the
// transform's first four numbers.
constexpr int kOriginAt = 2 + 4 * 8;
constexpr double kWholeSlack = 1e-6;

QString textState(CVDRootObject *object)
{
    QJsonObject state;
    const QPointF pos = object->getPos();
    for (const QString &key : TextStateKeys) {
        const QVariant value = object->getOtherParams(key);
        if (!value.isValid())
            continue;
        const int edge = TextEdgeKeys.indexOf(key);
        if (edge >= 0)
            state.insert(key, QString::number(value.toDouble() - (edge < kHorizontalEdges ? pos.x() : pos.y()), 'f',
                                              kEdgeDecimals));
        else
            state.insert(key, QJsonValue::fromVariant(value));
    }
    const QRectF frame = object->getClientRect();
    state.insert(QStringLiteral("frame"),
                 QJsonArray{frame.x(), frame.y(), frame.width(), frame.height(), object->getRotate()});
    return QString::fromLatin1(
        QCryptographicHash::hash(QJsonDocument(state).toJson(QJsonDocument::Compact), QCryptographicHash::Md5).toHex());
}

} // namespace

void keepTextAsRead(CVDRootObject *object, const PSDLayerRecord &record, const QImage &picture)
{
    // The object holds the pixels (TextLayerPictureKey); a picture of another size than the
    // record's is not the layer's as read.
    if (!object || !record.textData || (!record.bounds().isEmpty() && picture.size() != record.bounds().size()))
        return;
    const QJsonObject kept{
        {QStringLiteral("block"), QString::fromLatin1((record.textData->readBlock.isEmpty()
                                                           ? PsdTextCodec::write(*record.textData)
                                                           : record.textData->readBlock)
                                                          .toBase64())},
        {QStringLiteral("x"), record.left},
        {QStringLiteral("y"), record.top},
        {QStringLiteral("width"), record.width()},
        {QStringLiteral("height"), record.height()},
        {QStringLiteral("state"), textState(object)},
        {QStringLiteral("at"), QJsonArray{object->getPos().x(), object->getPos().y()}},
    };
    object->setOtherParams(PsdKeptTextKey, QString::fromUtf8(QJsonDocument(kept).toJson(QJsonDocument::Compact)));
}

bool keptTextAsRead(CVDRootObject *object, PsdKeptText &kept)
{
    const QJsonObject read =
        object ? QJsonDocument::fromJson(object->getOtherParams(PsdKeptTextKey).toString().toUtf8()).object() : QJsonObject();
    if (read.isEmpty() || read.value(QStringLiteral("state")).toString() != textState(object))
        return false;
    kept.block = QByteArray::fromBase64(read.value(QStringLiteral("block")).toString().toLatin1());
    const QSize size(read.value(QStringLiteral("width")).toInt(), read.value(QStringLiteral("height")).toInt());
    // Pixels held only while the document is open: a text read back from this program's own
    // file has none and is laid out again.
    kept.picture = size.isEmpty() ? QImage() : object->getTempValue(TextLayerPictureKey).value<QImage>();
    if (kept.block.isEmpty() || (!size.isEmpty() && kept.picture.size() != size))
        return false;
    kept.topLeft = QPoint(read.value(QStringLiteral("x")).toInt(), read.value(QStringLiteral("y")).toInt());
    // Moved by whole pixels, the text is the one read at another place: its pixels and origin move.
    const QJsonArray at = read.value(QStringLiteral("at")).toArray();
    const QPointF shift = at.size() == 2 ? object->getPos() - QPointF(at.at(0).toDouble(), at.at(1).toDouble()) : QPointF();
    const QPoint moved = shift.toPoint();
    if (qAbs(shift.x() - moved.x()) > kWholeSlack || qAbs(shift.y() - moved.y()) > kWholeSlack)
        return false;
    if (!moved.isNull()) {
        if (kept.block.size() < kOriginAt + 2 * 8)
            return false;
        for (int i = 0; i < 2; ++i) {
            char *origin = kept.block.data() + kOriginAt + i * 8;
            const quint64 bits = qFromBigEndian<quint64>(origin);
            double value = 0;
            std::memcpy(&value, &bits, sizeof value);
            value += i == 0 ? moved.x() : moved.y();
            quint64 out = 0;
            std::memcpy(&out, &value, sizeof out);
            qToBigEndian(out, origin);
        }
        kept.topLeft += moved;
    }
    return true;
}
