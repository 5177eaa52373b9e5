#include "PsdTextLayer.h"

#include "CVDRootObject.h"
#include "psd/PsdRecords.h"
#include "psd/PsdTextCodec.h"
#include "psd/PsdTextData.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QSize>
#include <QStringList>

#include <algorithm>
#include <iterator>

namespace {

const QStringList ParagraphKeys{
    QStringLiteral("paragraph_after_space"),  QStringLiteral("paragraph_before_space"),
    QStringLiteral("paragraph_first_indent"), QStringLiteral("paragraph_left_indent"),
    QStringLiteral("paragraph_right_indent"), QStringLiteral("textalignment"),
    QStringLiteral("text_ligature"),          QStringLiteral("paragraph_head_tail_punctuation"),
    QStringLiteral("paragraph_punctuation_extra"),
};

const QStringList RunKeys{
    QStringLiteral("font_rowspacing"),    QStringLiteral("baseline_offset"),  QStringLiteral("font_bold"),
    QStringLiteral("font_family"),        QStringLiteral("font_italic"),      QStringLiteral("font_letterspacing"),
    QStringLiteral("font_pointsize"),     QStringLiteral("font_strikeout"),   QStringLiteral("font_style"),
    QStringLiteral("font_underline"),     QStringLiteral("horizontal_scaled"), QStringLiteral("selected_letterspacing"),
    QStringLiteral("text_subscript"),     QStringLiteral("text_superscript"), QStringLiteral("text_upper"),
    QStringLiteral("vertical_scaled"),
};

constexpr qint32 Horizontal = 1;
constexpr qint32 Vertical = 2;
constexpr int BoxTextShape = 1;
constexpr int BoxNumbers = 4;

const QString ParagraphIdKey = QStringLiteral("paragraphListId");
const QString PenColorKey = QStringLiteral("pen_color");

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

QJsonObject pick(const QVariantMap &run, const QStringList &keys)
{
    QJsonObject object;
    for (const QString &key : keys) {
        const auto it = run.constFind(key);
        if (it != run.constEnd())
            object.insert(key, QJsonValue::fromVariant(it.value()));
    }
    return object;
}

} // namespace

QJsonObject buildTextLayerJson(const QVector<QVariantMap> &runs)
{
    QJsonArray blocks;
    QJsonArray fragments;
    QJsonArray current;
    bool first = true;
    int last = -1;
    for (const QVariantMap &run : runs) {
        const int paragraph = run.value(ParagraphIdKey).toInt();
        if (first || paragraph != last) {
            if (!current.isEmpty())
                fragments.append(current);
            current = QJsonArray();
            blocks.append(pick(run, ParagraphKeys));
            last = paragraph;
            first = false;
        }
        QJsonObject piece = pick(run, RunKeys);
        piece.insert(QStringLiteral("content"), run.value(QStringLiteral("text")).toString());
        piece.insert(PenColorKey, run.value(PenColorKey).toString());
        current.append(piece);
    }
    if (!current.isEmpty())
        fragments.append(current);
    return QJsonObject{{QStringLiteral("block"), blocks}, {QStringLiteral("fragment"), fragments}};
}

TextLayerRecord textLayerRecordOf(const PSDLayerRecord &record)
{
    TextLayerRecord text;
    text.textData = QJsonDocument(buildTextLayerJson(record.textRuns)).toJson(QJsonDocument::Compact);
    text.left = record.left;
    text.top = record.top;
    if (!record.textData)
        return text;
    const PSDTextData &data = *record.textData;
    text.textRect = QRectF(data.textRect);
    text.orientation = data.orientation == QLatin1String("Hrzn") ? Horizontal : Vertical;
    std::copy(std::begin(data.transform), std::end(data.transform), std::begin(text.transform));
    text.warpStyle = data.warp.style;
    text.warpValues[0] = data.warp.value;
    text.warpValues[1] = data.warp.perspective;
    text.warpValues[2] = data.warp.perspectiveOther;
    text.warpDirection = data.warp.rotate == 0 ? Horizontal : Vertical;
    text.boxText = data.shapeType() == BoxTextShape;
    if (text.boxText) {
        const QVector<double> box = data.boxBounds();
        if (box.size() == BoxNumbers)
            text.boxRect = QRectF(box.at(0), box.at(1), box.at(2), box.at(3));
        text.boxBounds = QRectF(QPointF(data.bounds.left, data.bounds.top),
                                QPointF(data.bounds.right, data.bounds.bottom));
    }
    return text;
}

void keepTextAsRead(CVDRootObject *object, const PSDLayerRecord &record, const QImage &picture)
{
    // The object holds the pixels (TextLayerPictureKey); a picture of another size than the
    // record's is not the layer's as read.
    if (!object || !record.textData || (!record.bounds().isEmpty() && picture.size() != record.bounds().size()))
        return;
    const QJsonObject kept{
        {QStringLiteral("block"), QString::fromLatin1(PsdTextCodec::write(*record.textData).toBase64())},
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
