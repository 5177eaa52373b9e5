// Text objects as text layers another editor can edit again.
#include "CPsdDocumentWriter.h"
#include "psd/PsdFormat.h"

#include "PsdKeptText.h"
#include "CPsdLayerTool.h"
#include "CPsdStoredPixels.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "QImageEx.h"
#include "psd/CPePsdSaver.h"
#include "psd/PsdRecords.h"
#include "psd/PsdTextData.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRectF>
#include <QTransform>
#include <QVariantMap>

namespace {

using PsdFormat::kHorizontal;
using PsdFormat::kVertical;

// Where a text object keeps its orientation and whether it is a box (horizontal unless said).
const QString kTextHorizontalKey = QStringLiteral("text_horizontal");
const QString kTextBoxKey = QStringLiteral("text_box");
constexpr int kWarpHorizontal = 1;

double param(const QVariantMap &params, const char *key) { return params.value(QLatin1String(key)).toDouble(); }

PSDTextBounds boundsOf(const QRectF &rect)
{
    PSDTextBounds bounds;
    bounds.unit = 1;
    bounds.left = rect.x();
    bounds.top = rect.y();
    bounds.right = rect.x() + rect.width();
    bounds.bottom = rect.y() + rect.height();
    return bounds;
}

} // namespace

bool CPsdDocumentWriter::exportKeptText(CVDRootObject *obj)
{
    PsdKeptText kept;
    if (!keptTextAsRead(obj, kept))
        return false;
    // A text taken as its picture is that text while the picture is still the one read, in place.
    const bool picture = obj->GetType() != ObjectType::Text;
    QImageEx image;
    QRect rect;
    if (picture
        && (kept.picture.isNull() || !rasterizeObject(obj, image, rect) || rect.topLeft() != kept.topLeft
            || CPsdLayerTool::pictureHash(image) != CPsdLayerTool::pictureHash(kept.picture)))
        return false;
    {
        // Unchanged since it was read: the file's type block and pixels, not the text laid out here.
        PSDLayerRecord *record = kept.picture.isNull()
                                     ? m_saver->addEffectLayer(layerName(obj), psd_layer_type_text)
                                     : m_saver->addImageLayer(layerName(obj), kept.topLeft, kept.picture, true);
        if (!record)
            return true;
        if (m_copyStored && !kept.picture.isNull())
            m_saver->setLayerStoredChannels(record, picture ? CPsdStoredPixels::recall(obj, image, rect)
                                                            : CPsdStoredPixels::recall(obj, kept.picture,
                                                                                       QRect(kept.topLeft, kept.picture.size())));
        record->isTextLayer = true;
        record->layerKind = psd_layer_type_text;
        record->keptBlocks.append({QByteArrayLiteral("TySh"), kept.block});
        ++m_textsKept;
        addLayerMask(obj, record);
        applyBlendAndOpacity(obj, record);
        addLayerStyles(obj, record);
        keepReadBlocks(obj, record);
    }
    return true;
}

void CPsdDocumentWriter::exportTextLayer(CVDRootObject *obj, IVdPage *, int resolution)
{
    if (exportKeptText(obj))
        return;
    m_textAnew = true;
    const QJsonDocument document =
        QJsonDocument::fromJson(obj->getOtherParams(QStringLiteral("document_data")).toString().toUtf8());
    // A text that cannot be read as text is still kept, as its pixels.
    if (!document.isObject())
        return exportPixelLayer(obj);
    const QVariant horizontal = obj->getOtherParams(kTextHorizontalKey);
    const int orientation = !horizontal.isValid() || horizontal.toBool() ? kHorizontal : kVertical;
    const bool box = obj->getOtherParams(kTextBoxKey).toBool();
    QVariantMap text = document.object().toVariantMap();
    const QString antiAlias = obj->getOtherParams(PsdAntiAliasKey).toString();
    if (!antiAlias.isEmpty())
        text.insert(PsdAntiAliasKey, antiAlias);

    QImageEx image;
    QRect rect;
    if (!rasterizeObject(obj, image, rect))
        return;
    PSDLayerRecord *record = m_saver->addImageLayer(layerName(obj), rect.topLeft(), image, false);
    const QVariantMap params = obj->getOtherParams();
    QRectF bounds;
    bounds.setTop(param(params, "boundingBox_top"));
    bounds.setLeft(param(params, "boundingBox_left"));
    bounds.setRight(param(params, "boundingBox_right"));
    bounds.setBottom(param(params, "boundingBox_bottom"));
    QRectF boxRect;
    if (box) {
        boxRect.setLeft(param(params, "boxBounds_left"));
        boxRect.setRight(param(params, "boxBounds_right"));
        boxRect.setBottom(param(params, "boxBounds_bottom"));
        boxRect.setTop(param(params, "boxBounds_top"));
    }
    if (!record)
        return;
    record->isTextLayer = true;
    record->layerKind = psd_layer_type_text;
    const QTransform transform(param(params, "transform_xx"), param(params, "transform_xy"),
                               param(params, "transform_yx"), param(params, "transform_yy"),
                               param(params, "transform_tx"), param(params, "transform_ty"));
    fillTextLayerData(record, text, resolution, bounds, boxRect, transform, orientation, box);
    addLayerMask(obj, record);
    applyBlendAndOpacity(obj, record);
    addLayerStyles(obj, record);
    keepReadBlocks(obj, record);
}

void CPsdDocumentWriter::fillTextLayerData(PSDLayerRecord *record, const QVariantMap &text, int resolution,
                                       const QRectF &bounds, const QRectF &boxRect, const QTransform &transform,
                                       int orientation, bool box)
{
    PSDTextData &data = *record->addTextData();
    const double values[6] = {transform.m11(), transform.m12(), transform.m21(),
                              transform.m22(), transform.dx(),  transform.dy()};
    std::copy(std::begin(values), std::end(values), std::begin(data.transform));
    data.bounds = boundsOf(bounds);
    data.boundingBox = boundsOf(bounds);
    data.antiAlias = text.value(PsdAntiAliasKey, data.antiAlias).toString();

    const QVariantList blocks = text.value(QStringLiteral("block")).toList();
    QVariantList fragments = text.value(QStringLiteral("fragment")).toList();
    const QVector<PsdValue> fonts = collectTextFonts(fragments);
    fillTextResources(data, fonts);
    fillTextEngineData(data, blocks, fragments, fonts, orientation, box, resolution, boxRect);
    if (orientation == kVertical)
        data.orientation = QStringLiteral("Vrtc");

    data.warp.style = text.value(QStringLiteral("warp_style")).toInt();
    data.warp.value = text.value(QStringLiteral("warp_value")).toDouble();
    data.warp.perspective = text.value(QStringLiteral("warp_horizontal_value")).toDouble();
    data.warp.perspectiveOther = text.value(QStringLiteral("warp_vertical_value")).toDouble();
    data.warp.rotate = text.value(QStringLiteral("warp_oriention")).toInt() == kWarpHorizontal ? 0 : 1;
}
