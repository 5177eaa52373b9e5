// Adjustment and fill layers, and the gradient geometry the layer styles share.
#include "CPsdSaveHelper.h"

#include "CEffectLayerParams.h"
#include "CVDRootObject.h"
#include "psd/CPePsdSaver.h"
#include "psd/PsdRecords.h"

#include <QPoint>
#include <QStringList>
#include <QtMath>

namespace {

// Marks an effect type without a layer kind; exportEffectLayer then adds no record.
constexpr int kNoLayer = -1;
enum GradientType { Linear = 0, Radial = 1, Angle = 2 };
// The gradient box is measured from its centre and in halves.
constexpr double kHalf = 0.5;
constexpr double kPercent = 100.0;
constexpr int kMinScale = 10;
constexpr int kMaxScale = 150;
constexpr int kAngleScale = 100;
// The value the format's readers were written against, not a closer pi.
constexpr double kPi = 3.1415926;
constexpr double kHalfTurn = 180.0;

// Reads "x,y". A part that is missing or not a number counts as 0, so "0.3" gives (0.3, 0).
QPointF gradientPoint(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    return QPointF(parts.value(0).toDouble(), parts.value(1).toDouble());
}

// Degrees, cut toward zero. dy is negated, so dx 1 and dy 1 give -45. kPi lies just below pi,
// which puts this quotient at about -45.0000008 and lets the cut keep the whole degree.
int truncatedAngle(double dx, double dy) { return int(std::atan2(-dy, dx) * kHalfTurn / kPi); }

// Offset from the box centre in percent: a start of (0.75, 0.5) gives (25, 0).
QPoint centreOffset(const QPointF &begin)
{
    return QPoint(int((begin.x() - kHalf) * kPercent), int((begin.y() - kHalf) * kPercent));
}

} // namespace

int CPsdSaveHelper::effectLayerKind(int effectType)
{
    switch (effectType) {
    case CEffectLayerParams::EL_Level: return psd_layer_type_levels;
    case CEffectLayerParams::EL_BrightContrast: return psd_layer_type_brightness_contrast;
    case CEffectLayerParams::EL_ColorBalance: return psd_layer_type_color_balance;
    case CEffectLayerParams::EL_Curve: return psd_layer_type_curves;
    case CEffectLayerParams::EL_PureColor: return psd_layer_type_solid_color;
    case CEffectLayerParams::EL_GradiantColor: return psd_layer_type_gradient_fill;
    case CEffectLayerParams::EL_HslAdjust: return psd_layer_type_hue_saturation;
    case CEffectLayerParams::EL_Reverse: return psd_layer_type_invert;
    case CEffectLayerParams::EL_Pattern: return psd_layer_type_pattern_fill;
    case CEffectLayerParams::EL_Posterize: return psd_layer_type_posterize;
    case CEffectLayerParams::EL_Threshold: return psd_layer_type_threshold;
    case CEffectLayerParams::EL_Saturation: return psd_layer_type_vibrance;
    case CEffectLayerParams::EL_Exposure: return psd_layer_type_exposure;
    case CEffectLayerParams::EL_SelectiveColor: return psd_layer_type_selective_color;
    case CEffectLayerParams::EL_BlackWhite: return psd_layer_type_black_white;
    default: return kNoLayer;
    }
}

// The linear case leaves offset alone and an unknown type leaves both angle and offset, so the
// caller must set them before the call.
void CPsdSaveHelper::gradientGeometry(int type, const QString &begin, const QString &end, int &angle, int &scale,
                                      QPoint &offset)
{
    const QPointF b = gradientPoint(begin);
    const QPointF e = gradientPoint(end);
    const double dx = e.x() - b.x();
    const double dy = e.y() - b.y();
    switch (type) {
    case Linear:
        // Halving the squared length makes the diagonal of the unit box 100: (0,0) to (1,1) gives
        // 100, while a full-width line gives 70.
        scale = int(std::sqrt((dx * dx + dy * dy) * kHalf) * kPercent);
        angle = truncatedAngle(dx, dy);
        break;
    case Radial:
        angle = 0;
        // The radius is measured against half the box: (0.5,0.5) to (1,0.5) gives 100.
        scale = int(std::sqrt((dx * dx + dy * dy) / (kHalf * kHalf)) * kPercent);
        offset = centreOffset(b);
        break;
    case Angle:
        scale = kAngleScale;
        angle = truncatedAngle(dx, dy);
        offset = centreOffset(b);
        break;
    default:
        scale = 0;
        break;
    }
    // Applies to each type: the 0 of an unknown type becomes 10, and a radial length of 1,
    // computed as 200, becomes 150.
    scale = qBound(kMinScale, scale, kMaxScale);
}

// Both early returns come before addEffectLayer, so an object without parameters or with an
// unmapped effect leaves no empty record in the saver. The mask, blend and style steps fill the
// record and need it made first.
void CPsdSaveHelper::exportEffectLayer(CVDRootObject *obj, IVdPage *)
{
    const QVariant params = obj->getOtherParams(QStringLiteral("effectlayer_params"));
    if (!params.isValid())
        return;
    CEffectLayerParams effect(0);
    effect.fromJson(params.toString());
    const int kind = effectLayerKind(effect.getEffectType());
    if (kind == kNoLayer)
        return;
    PSDLayerRecord *record = m_saver->addEffectLayer(layerName(obj), psd_layer_type(kind));
    addLayerMask(obj, record);
    applyBlendAndOpacity(obj, record);
    addLayerStyles(obj, record);
}
