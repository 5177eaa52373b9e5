// Text objects as text layers another editor can edit again.
#include "CPsdSaveHelper.h"
#include "psd/PsdFormat.h"

#include "CObjectHelper.h"
#include "PsdTextLayer.h"
#include "CVDRootObject.h"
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

enum TextFlag { BoxTextFlag = 1, HorizontalTextFlag = 2 };
constexpr int kWarpHorizontal = 1;

// A missing or non-numeric value reads as 0.
double param(const QVariantMap &params, const char *key) { return params.value(QLatin1String(key)).toDouble(); }

// The record stores edges, not a size: a rectangle at x 10 with width 30 gives left 10 and right
// 40.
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

// An unchanged text goes back with the type block it was read with; any other is rasterized for
// its pixels and described anew by fillTextLayerData. Both ways end with mask, blending, opacity
// and styles, which are taken from the object as it is now.
void CPsdSaveHelper::exportTextLayer(CVDRootObject *obj, IVdPage *, int resolution)
{
    PsdKeptText kept;
    if (keptTextAsRead(obj, kept)) {
        // Unchanged since it was read: the file's type block and pixels, not the text laid out here.
        PSDLayerRecord *record = kept.picture.isNull()
                                     ? m_saver->addEffectLayer(layerName(obj), psd_layer_type_text)
                                     : m_saver->addImageLayer(layerName(obj), kept.topLeft, kept.picture, true);
        if (!record)
            return;
        record->isTextLayer = true;
        record->layerKind = psd_layer_type_text;
        // The block goes in as it was read, under the format's key for type layers. addTextData is
        // not called on this path, so the layer gets no second description of its text.
        record->keptBlocks.append({QByteArrayLiteral("TySh"), kept.block});
        addLayerMask(obj, record);
        applyBlendAndOpacity(obj, record);
        addLayerStyles(obj, record);
        return;
    }
    const QJsonDocument document =
        QJsonDocument::fromJson(obj->getOtherParams(QStringLiteral("document_data")).toString().toUtf8());
    // A text that cannot be read as text is still kept, as its pixels.
    if (!document.isObject())
        return exportPixelLayer(obj);
    CObjectHelper *helper = CObjectHelper::instance();
    // Without the horizontal flag the text counts as vertical.
    const int orientation = helper->testTextFlag(HorizontalTextFlag, obj) ? kHorizontal : kVertical;
    const bool box = helper->testTextFlag(BoxTextFlag, obj);
    QVariantMap text = document.object().toVariantMap();
    // The anti-aliasing is kept on the object, outside the document, so it is copied into the map,
    // the only route by which it reaches fillTextLayerData.
    const QString antiAlias = obj->getOtherParams(PsdAntiAliasKey).toString();
    if (!antiAlias.isEmpty())
        text.insert(PsdAntiAliasKey, antiAlias);

    QImageEx image;
    QRect rect;
    // The pixels come first because the layer is created from them; when rasterizing fails, no
    // layer is added for this object.
    if (!rasterizeObject(obj, image, rect))
        return;
    PSDLayerRecord *record = m_saver->addImageLayer(layerName(obj), rect.topLeft(), image, false);
    const QVariantMap params = obj->getOtherParams();
    // Each setter moves one edge and keeps the opposite one, so their order does not matter: left
    // 10, then right 40, gives width 30.
    QRectF bounds;
    bounds.setTop(param(params, "boundingBox_top"));
    bounds.setLeft(param(params, "boundingBox_left"));
    bounds.setRight(param(params, "boundingBox_right"));
    bounds.setBottom(param(params, "boundingBox_bottom"));
    // Stays a null rectangle for text without a box.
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
}

// Fills the record's type description from the document map. Bounds and bounding box both get the
// same rectangle, while the box rectangle goes only to the engine data.
void CPsdSaveHelper::fillTextLayerData(PSDLayerRecord *record, const QVariantMap &text, int resolution,
                                       const QRectF &bounds, const QRectF &boxRect, const QTransform &transform,
                                       int orientation, bool box)
{
    PSDTextData &data = *record->addTextData();
    // The order matches the xx, xy, yx, yy, tx, ty parameters the transform was built from, so the
    // six numbers pass through unchanged.
    const double values[6] = {transform.m11(), transform.m12(), transform.m21(),
                              transform.m22(), transform.dx(),  transform.dy()};
    std::copy(std::begin(values), std::end(values), std::begin(data.transform));
    data.bounds = boundsOf(bounds);
    data.boundingBox = boundsOf(bounds);
    // Without an entry in the map the record's own default stays.
    data.antiAlias = text.value(PsdAntiAliasKey, data.antiAlias).toString();

    const QVariantList blocks = text.value(QStringLiteral("block")).toList();
    QVariantList fragments = text.value(QStringLiteral("fragment")).toList();
    // Collected once and given to both calls below, so the resources and the engine data work from
    // the same font list.
    const QVector<PsdValue> fonts = collectTextFonts(fragments);
    fillTextResources(data, fonts);
    fillTextEngineData(data, blocks, fragments, fonts, orientation, box, resolution, boxRect);
    if (orientation == kVertical)
        data.orientation = QStringLiteral("Vrtc");

    data.warp.style = text.value(QStringLiteral("warp_style")).toInt();
    data.warp.value = text.value(QStringLiteral("warp_value")).toDouble();
    data.warp.perspective = text.value(QStringLiteral("warp_horizontal_value")).toDouble();
    data.warp.perspectiveOther = text.value(QStringLiteral("warp_vertical_value")).toDouble();
    // Value 1 means no rotation; anything else, a missing key included, is written as 1.
    data.warp.rotate = text.value(QStringLiteral("warp_oriention")).toInt() == kWarpHorizontal ? 0 : 1;
}
