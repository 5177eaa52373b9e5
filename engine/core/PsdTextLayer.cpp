/*
 * Turns a text layer record into a text object on a page. The record's runs become JSON grouped by
 * paragraph, which is joined with placement, transform and warp in a TextLayerRecord and
 * serialised to a binary payload. The new object is put on the page first and then reads that
 * payload. Last come the layer's info, name flag, mask and a snapshot of the text as read, which
 * later decides whether a save can reuse the original block.
 */
#include "PsdTextLayer.h"

#include "CPsdLayerTool.h"
#include "CPsdPageBuilder.h"
#include "CPsdStoredPixels.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IFramework.h"
#include "IVdPage.h"

#include "psd/CPePsdParser.h"
#include "psd/PsdRecords.h"
#include "psd/PsdTextCodec.h"
#include "psd/PsdTextData.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDataStream>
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

// The same two codes serve for the text's orientation and for the warp's direction.
constexpr qint32 Horizontal = 1;
constexpr qint32 Vertical = 2;
constexpr int BoxTextShape = 1;
constexpr int BoxNumbers = 4;

const QString ParagraphIdKey = QStringLiteral("paragraphListId");
const QString PenColorKey = QStringLiteral("pen_color");

// Copies only the keys the run has. A missing key stays missing in the JSON, so it can be told
// from a value that was set to zero or empty.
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

// A new paragraph starts whenever the id differs from the previous run's. Ids 0, 0, 1 give two
// entries in `block` and a `fragment` of two arrays, holding two pieces and one. Entry i of one
// belongs to entry i of the other. Runs without an id count as 0.
QJsonObject buildTextLayerJson(const QVector<QVariantMap> &runs)
{
    QJsonArray blocks;
    QJsonArray fragments;
    QJsonArray current;
    // Needed because the first run could itself carry the id -1 that `last` starts with.
    bool first = true;
    int last = -1;
    for (const QVariantMap &run : runs) {
        const int paragraph = run.value(ParagraphIdKey).toInt();
        if (first || paragraph != last) {
            if (!current.isEmpty())
                fragments.append(current);
            current = QJsonArray();
            // Paragraph settings come from the paragraph's first run; those of its later runs are
            // not looked at.
            blocks.append(pick(run, ParagraphKeys));
            last = paragraph;
            first = false;
        }
        QJsonObject piece = pick(run, RunKeys);
        piece.insert(QStringLiteral("content"), run.value(QStringLiteral("text")).toString());
        piece.insert(PenColorKey, run.value(PenColorKey).toString());
        current.append(piece);
    }
    // The loop stores a paragraph only when the next one begins, so the last is stored here.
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
    // Without type data the record has just its runs and its place; the other fields keep their
    // defaults.
    if (!record.textData)
        return text;
    const PSDTextData &data = *record.textData;
    text.textRect = QRectF(data.textRect);
    text.orientation = data.orientation == QLatin1String("Hrzn") ? Horizontal : Vertical;
    // Copies as many numbers as the source has, so the target array must be at least that long.
    std::copy(std::begin(data.transform), std::end(data.transform), std::begin(text.transform));
    text.warpStyle = data.warp.style;
    text.warpValues[0] = data.warp.value;
    text.warpValues[1] = data.warp.perspective;
    text.warpValues[2] = data.warp.perspectiveOther;
    text.warpDirection = data.warp.rotate == 0 ? Horizontal : Vertical;
    text.boxText = data.shapeType() == BoxTextShape;
    if (text.boxText) {
        const QVector<double> box = data.boxBounds();
        // The third and fourth numbers are taken as width and height: 0, 0, 200, 50 is later
        // written as the edges 0, 0, 200, 50, but a left of 10 would give a right edge of 210.
        if (box.size() == BoxNumbers)
            text.boxRect = QRectF(box.at(0), box.at(1), box.at(2), box.at(3));
        text.boxBounds = QRectF(QPointF(data.bounds.left, data.bounds.top),
                                QPointF(data.bounds.right, data.bounds.bottom));
    }
    return text;
}

// The order and the types written here are the format: QDataStream adds no field names, so
// SetSpecialProperty must read the same sequence. Of textRect only the size is written, the place
// being left and top.
QByteArray textLayerPayload(const TextLayerRecord &record)
{
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out << record.textData << record.boxText << record.orientation << record.textRect.width()
        << record.textRect.height() << record.left << record.top;
    for (double value : record.transform)
        out << value;
    out << record.warpStyle << record.warpDirection;
    for (double value : record.warpValues)
        out << value;
    // The eight box numbers are present only for box text; the flag written near the start tells
    // the reader whether to expect them.
    if (record.boxText) {
        for (const QRectF &rect : {record.boxRect, record.boxBounds})
            out << rect.left() << rect.top() << rect.right() << rect.bottom();
    }
    return payload;
}

CVDRootObject *createTextObject(IVdPage *page, const TextLayerRecord &record)
{
    IFramework *framework = GetFramework();
    if (record.textData.isEmpty() || !page || !framework)
        return nullptr;
    CVDRootObject *object = framework->createObject(ObjectType::Text, 0, true, nullptr);
    if (!object)
        return nullptr;
    // The page did not take the object, so it is destroyed directly here. Once it is on the page,
    // a failure has to go through deleteObject instead.
    if (!page->addObject(object, QPointF(0, 0), false, true)) {
        object->destroy();
        return nullptr;
    }
    // The buffer works on this local array, so the payload is only available during the
    // SetSpecialProperty call.
    QByteArray payload = textLayerPayload(record);
    QBuffer buffer(&payload);
    buffer.open(QIODevice::ReadWrite);
    QDataStream stream(&buffer);
    // The object keeps its own copy of the pixels: the reader's buffer does not last.
    object->setTempValue(TextLayerPictureKey, record.layerImage);
    // A text the text kind refuses leaves no empty object behind.
    if (!object->SetSpecialProperty(TextLayerPayloadCode, stream, false)) {
        page->deleteObject(object, false);
        return nullptr;
    }
    return object;
}

// Returns null when there are no runs or the text could not be made. `parser` must be valid, since
// its stored channels are read at the end.
CVDRootObject *createPsdTextObject(IVdPage *page, PSDLayerRecord *record, CPePsdParser *parser,
                                   const QImage &layerImage)
{
    if (!record || record->textRuns.isEmpty())
        return nullptr;
    TextLayerRecord text = textLayerRecordOf(*record);
    text.layerImage = layerImage;
    CVDRootObject *object = createTextObject(page, text);
    if (!object)
        return nullptr;
    CPsdLayerTool::setPsdLayerInfo(object, record, parser);
    // The file's name is the layer's own: new words leave it, as they leave a name the person gave.
    if (!record->name.isEmpty())
        object->setOtherParams(QStringLiteral("TEXT_LAYERNAME_MANUALCHANGED_KEY"), true);
    if (record->textData)
        object->setOtherParams(PsdAntiAliasKey, record->textData->antiAlias);
    object->onCreateFinished(false);
    CPsdPageBuilder::importLayerMask(object, record, parser);
    // Records a hash of the text's state at this moment. Steps that change its look or frame
    // belong before this call, otherwise keptTextAsRead would find a difference and the original
    // block would not be reused.
    keepTextAsRead(object, *record, layerImage);
    // Written back unchanged, the text's pixels are the file's own bytes: a CMYK file's ink
    // converted to the screen's colours and back would drift.
    CPsdStoredPixels::remember(object, parser->storedChannels(record->layerId),
                               object->getTempValue(TextLayerPictureKey).value<QImage>());
    return object;
}
