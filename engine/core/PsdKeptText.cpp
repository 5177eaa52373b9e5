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

QString textState(CVDRootObject *object)
{
    QJsonObject state;
    for (const QString &key : TextStateKeys) {
        const QVariant value = object->getOtherParams(key);
        if (value.isValid())
            state.insert(key, QJsonValue::fromVariant(value));
    }
    const QPointF pos = object->getPos();
    const QRectF frame = object->getClientRect();
    state.insert(QStringLiteral("frame"), QJsonArray{pos.x(), pos.y(), frame.x(), frame.y(), frame.width(),
                                                     frame.height(), object->getRotate()});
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
    return true;
}
