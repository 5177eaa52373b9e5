// Layer styles as layer effects.
#include "CPsdSaveHelper.h"
#include "CPsdLayerTool.h"
#include "WindowNames.h"

#include "CLSLayerStyleAllParams.h"
#include "CVDRootObject.h"
#include "QImageEx.h"
#include "fx/FxGradient.h"
#include "psd/CPePsdSaver.h"
#include "psd/PsdLayerEffects.h"
#include "psd/PsdRecords.h"

#include <QPoint>

#include <cmath>

namespace {

// gradientOf falls back to these stops when a gradient has none of its own, so the effect still
// gets a stop list to parse.
const QString kDefaultStops = QStringLiteral(
    "[ {\"position\": 0.2, \"color\" : \"#00ffff\"}, {\"position\": 0.8, \"color\" : \"#8000ff\"} ]");
// The effects number the mixes 0 perceptual, 1 linear, 2 classic.
constexpr int kEffectPerceptual = 0, kEffectLinear = 1, kEffectClassic = 2;
constexpr int kInnerGlowRange = 12;
constexpr int kInnerGlowJitter = 6;
constexpr int kPatternFill = 2;
constexpr int kStylePatternFill = 3;

// Fill types past the format's three (a texture) are written as a pattern.
int fillTypeOf(int styleFill)
{
    // Tested ahead of the range check, so style value 3 comes out as 2; other values outside the
    // format's range become a solid colour.
    if (styleFill == kStylePatternFill)
        return kPatternFill;
    return styleFill >= psd_fill_solid_color && styleFill <= psd_fill_pattern ? styleFill : psd_fill_solid_color;
}

// Stops of the gradient, the default gradient when it has none; false when its text is not a list.
bool gradientOf(const GradientColorInfo &info, PSDGradient &gradient)
{
    gradient = PSDGradient();
    gradient.flag = 1;
    // The finite test has to come first, because clamp hands NaN through unchanged. So 150 becomes
    // 100, -5 becomes 0, and NaN or infinity becomes 0.
    gradient.smoothness = std::isfinite(info.smoothness) ? std::clamp(info.smoothness, 0.0, 100.0) : 0.0;
    return CPsdSaveHelper::parseGradientStops(gradient, info.stops.isEmpty() ? kDefaultStops : info.stops);
}

int effectMethodOf(int method)
{
    // Whatever mix is neither perceptual nor linear light is written as classic.
    switch (Fx::gradientMixOf(method)) {
    case Fx::GradientMix::Perceptual: return kEffectPerceptual;
    case Fx::GradientMix::LinearLight: return kEffectLinear;
    default: return kEffectClassic;
    }
}

// Fills the fields that shadows, colour overlays and satin share, leaving present to the caller.
// The opacity loses its fraction: 74.9 becomes 74.
void setBase(psd_layer_effects_base &effect, bool enabled, const QString &blend, const QColor &colour, double opacity)
{
    effect.enabled = enabled;
    effect.setBlendMode(CPsdSaveHelper::effectBlendMode(blend));
    effect.color = colour;
    effect.opacity = int(opacity);
}

// Serves drop and inner shadows alike; what only one of them has, such as knocksOut, is set by the
// caller afterwards. Numbers are truncated, not rounded: a distance of 7.8 is written as 7.
template<class Effect>
void setShadow(Effect &effect, const ShadowParams &p)
{
    setBase(effect, p.enable, p.blendmode, p.fillcolor, p.opacity);
    effect.useGlobalLight = p.globallight;
    effect.angle = CPsdSaveHelper::foldedAngle(int(p.angle));
    effect.distance = int(p.distance);
    effect.choke = int(p.chock);
    effect.size = int(p.size);
    effect.noise = int(p.noise);
    effect.antiAliased = false;
    effect.setCurvePoints(psd_curve_point::defaultContour());
}

// Shared by gradient overlays and gradient strokes. gradientGeometry turns the start and end
// points into the angle, scale and offset that the effect stores. On false the rest of the fill is
// left unset, so the caller must not append the effect.
bool setGradientFill(psd_layer_effects_gradient_fill &fill, const GradientColorInfo &info)
{
    if (!gradientOf(info, fill.gradient))
        return false;
    int angle = 0;
    int scale = 0;
    QPoint offset;
    CPsdSaveHelper::gradientGeometry(info.type, info.beginPos, info.endPos, angle, scale, offset);
    fill.gradientAngle = angle;
    fill.gradientScale = scale;
    fill.setGradientOffset(QPointF(offset));
    fill.gradientType = info.type;
    fill.alignWithLayer = true;
    fill.reverse = false;
    fill.dither = info.dither;
    fill.method = effectMethodOf(info.method);
    return true;
}

// Sets what both glows have in common and leaves technique, range, jitter and anti-aliasing to the
// caller, since the two differ there. The gradient is read whatever the fill type or switches say,
// so unreadable stops give false even for a solid-colour glow.
template<class Glow>
bool setGlow(Glow &glow, const GlowParams &p)
{
    glow.present = p.contains;
    glow.enabled = p.enable;
    glow.setBlendMode(CPsdSaveHelper::effectBlendMode(p.blendmode));
    glow.opacity = int(p.opacity);
    glow.fillType = fillTypeOf(p.filltype);
    glow.color = p.fillcolor;
    if (!gradientOf(p.color, glow.gradient))
        return false;
    glow.choke = int(p.chock);
    glow.size = int(p.size);
    glow.noise = int(p.noise);
    glow.setCurvePoints(psd_curve_point::defaultContour());
    return true;
}

// What a style without such an effect still carries: a switched-off record.
template<class Effect>
Effect placeholder()
{
    // Only present is cleared; the other fields keep the defaults of the effect's own type.
    Effect effect;
    effect.present = false;
    return effect;
}

} // namespace

// Turns an angle above half a turn into its negative equivalent: 270 becomes 270 - 360 = -90,
// while 180 and anything lower stay as they are.
int CPsdSaveHelper::foldedAngle(int degrees) { return degrees > HalfTurn ? degrees - FullTurn : degrees; }

// Parses the object's layerStyleData text and appends effect records to the layer. Unless the
// style is dropped, each effect list ends with at least one record: an empty list of the style
// gets a placeholder, and an effect the style holds once is appended with present taken from
// contains. An object without that text gets no effects at all.
void CPsdSaveHelper::addLayerStyles(CVDRootObject *obj, PSDLayerRecord *record)
{
    if (!obj || !record)
        return;
    const QString text = obj->getOtherParams(QStringLiteral("layerStyleData")).toString();
    if (text.isEmpty())
        return;
    CLSLayerStyleAllParams style;
    style.jsonToParams(text);
    // The flag lets the first styled object with a finite angle decide the global angle; later
    // ones leave it alone. It stays set even if this style is dropped further down. The value is
    // rounded, 29.6 giving 30.
    if (!m_globalAngleSet && std::isfinite(style.globalAngle)) {
        m_saver->setGlobalAngle(int(std::lround(style.globalAngle)));
        m_globalAngleSet = true;
    }
    // The effects belong to the record, so the pointer must not be used once drop() has deleted
    // the style; each use of drop() therefore returns at once.
    PSDLayerEffects *effects = record->addLayerStyle();
    if (!effects)
        return;
    // The layer's switch over all its effects, as the style has it.
    effects->enabled = style.layerEffectsEnable ? 1 : 0;
    // A stop text that cannot be read spoils the whole style, not only its effect.
    auto drop = [record] { record->deleteLayerStyle(); };

    for (const ShadowParams &p : style.dropShadows) {
        psd_layer_effects_drop_shadow shadow;
        setShadow(shadow, p);
        shadow.knocksOut = true;
        effects->dropShadows << shadow;
    }
    if (style.dropShadows.isEmpty())
        effects->dropShadows << placeholder<psd_layer_effects_drop_shadow>();
    for (const ShadowParams &p : style.innerShadows) {
        psd_layer_effects_inner_shadow shadow;
        setShadow(shadow, p);
        effects->innerShadows << shadow;
    }
    if (style.innerShadows.isEmpty())
        effects->innerShadows << placeholder<psd_layer_effects_inner_shadow>();

    // Appended even when the style has no outer glow, with present telling the two cases apart.
    // Range and jitter are rounded, 49.6 giving 50, unlike the truncated numbers in setGlow.
    psd_layer_effects_outer_glow outer;
    if (!setGlow(outer, style.outerGlow))
        return drop();
    outer.technique = style.outerGlow.technique;
    outer.antiAliased = style.outerGlow.antialiased;
    outer.range = int(std::lround(style.outerGlow.range));
    outer.jitter = int(std::lround(style.outerGlow.jitter));
    effects->outerGlows << outer;

    for (const ColorOverlayParams &p : style.colorOverlays) {
        psd_layer_effects_color_overlay overlay;
        setBase(overlay, p.enable, p.blendmode, p.fillcolor, p.opacity);
        effects->colorOverlays << overlay;
    }
    if (style.colorOverlays.isEmpty())
        effects->colorOverlays << placeholder<psd_layer_effects_color_overlay>();
    for (const GradientOverlayParams &p : style.gradientOverlays) {
        psd_layer_effects_gradient_overlay overlay;
        overlay.enabled = p.enable;
        overlay.setBlendMode(effectBlendMode(p.blendmode));
        overlay.opacity = int(p.opacity);
        if (!setGradientFill(overlay, p.color))
            return drop();
        effects->gradientOverlays << overlay;
    }
    if (style.gradientOverlays.isEmpty()) {
        // Even the placeholder gets a gradient, built from a default GradientColorInfo. The result
        // is not checked, because this gradient does not come from the style and so gives no
        // reason to drop it.
        auto overlay = placeholder<psd_layer_effects_gradient_overlay>();
        gradientOf(GradientColorInfo(), overlay.gradient);
        effects->gradientOverlays << overlay;
    }

    const PatternOverlayParams &patternStyle = style.patternOverlay;
    psd_layer_effects_pattern_overlay pattern;
    pattern.present = patternStyle.contains;
    pattern.enabled = patternStyle.enable;
    pattern.setBlendMode(effectBlendMode(patternStyle.blendmode));
    pattern.opacity = int(patternStyle.opacity);
    // The image name differs from the one strokes use, so one object can carry separate textures
    // for its overlay and its stroke.
    pattern.setPattern(objectPattern(obj, patternStyle.texturefile, QStringLiteral("patternoverlay_textureinfo")));
    pattern.angle = foldedAngle(int(patternStyle.angle));
    pattern.scale = int(patternStyle.scale);
    pattern.alignWithLayer = patternStyle.linked;
    effects->patternOverlays << pattern;

    for (const StrokeParams &p : style.strokes) {
        psd_layer_effects_stroke stroke;
        stroke.enabled = p.enable;
        stroke.position = p.style;
        stroke.fillType = fillTypeOf(p.filltype);
        stroke.color = p.fillcolor;
        stroke.setBlendMode(effectBlendMode(p.blendmode));
        stroke.opacity = int(p.opacity);
        stroke.size = int(p.size);
        // Stops are read only for a gradient stroke, so unreadable ones behind a solid or pattern
        // stroke do not drop the style. The test uses the converted fill type, which sends style
        // value 3 to the pattern branch below.
        if (stroke.fillType == psd_fill_gradient && !setGradientFill(stroke, p.color))
            return drop();
        if (stroke.fillType == psd_fill_pattern) {
            stroke.setPattern(objectPattern(obj, p.texturefile, QStringLiteral("border_textureinfo")));
            stroke.patternScale = int(p.scale);
            stroke.patternAngle = int(p.angle);
            stroke.alignWithLayer = true;
        }
        stroke.overprint = false;
        effects->strokes << stroke;
    }
    if (style.strokes.isEmpty())
        effects->strokes << placeholder<psd_layer_effects_stroke>();

    psd_layer_effects_inner_glow inner;
    if (!setGlow(inner, style.innerGlow))
        return drop();
    inner.source = style.innerGlow.source;
    // Only source is taken from the style here, beside what setGlow copied; technique,
    // anti-aliasing, range and jitter are fixed values for inner glows.
    inner.technique = 0;
    inner.antiAliased = true;
    inner.range = kInnerGlowRange;
    inner.jitter = kInnerGlowJitter;
    effects->innerGlows << inner;

    // Some values change name on the way: elevation becomes altitude, method becomes technique,
    // depath becomes depth, and chock, which is the choke of shadows and glows, becomes soften.
    // Texture and shape are written as switched off.
    const BevelParams &b = style.bevel;
    psd_layer_effects_bevel_emboss bevel;
    bevel.present = b.contains;
    bevel.enabled = b.enable;
    bevel.setHighlightBlendMode(effectBlendMode(b.hiliblendmode));
    bevel.highlightColor = b.hilifillcolor;
    bevel.highlightOpacity = int(b.hiliopacity);
    bevel.setShadowBlendMode(effectBlendMode(b.shadowblendmode));
    bevel.shadowColor = b.shadowfillcolor;
    bevel.shadowOpacity = int(b.shadowopacity);
    bevel.useGlobalLight = b.globallight;
    bevel.angle = foldedAngle(int(b.angle));
    bevel.altitude = int(b.elevation);
    bevel.size = int(b.size);
    bevel.style = b.style;
    bevel.technique = b.method;
    bevel.depth = int(b.depath);
    bevel.direction = b.direction;
    bevel.soften = int(b.chock);
    bevel.range = 0;
    bevel.useTexture = false;
    bevel.useShape = false;
    bevel.invertTexture = false;
    bevel.setCurvePoints(psd_curve_point::defaultContour());
    effects->bevels << bevel;

    const SatinParams &s = style.satin;
    psd_layer_effects_satin satin;
    satin.present = s.contains;
    setBase(satin, s.enable, s.blendmode, s.fillcolor, s.opacity);
    satin.angle = foldedAngle(int(s.angle));
    satin.distance = int(s.distance);
    satin.size = int(s.size);
    satin.invert = s.invert;
    satin.antiAliased = true;
    satin.setCurvePoints(psd_curve_point::defaultContour());
    effects->satins << satin;

}

// Makes the pattern an effect refers to and registers its image with the saver. Without an image
// of that name the pattern is returned unregistered, and its identifier stays free for a later
// object that has one.
PE_Pattern CPsdSaveHelper::objectPattern(CVDRootObject *obj, const QString &path, const QString &imageName)
{
    PE_Pattern pattern = makePattern(path);
    // A pattern read from a file keeps the name and identifier it had there.
    const QStringList read = obj->getOtherParams(CPsdLayerTool::keptPatternsKey()).toMap().value(path).toStringList();
    // A kept entry counts only as a pair of name and identifier; otherwise the values from
    // makePattern stay. This must come before the lookup in m_patternsAdded, which goes by
    // identifier and keeps a shared pattern from being added twice.
    if (!path.isEmpty() && read.size() == 2) {
        pattern.name = read.at(0);
        pattern.identifier = read.at(1);
    }
    const QImageEx image = obj->getImageByName(imageName);
    if (!image.isNull() && !m_patternsAdded.contains(pattern.identifier)) {
        pattern.image = image;
        m_saver->addPattern(pattern);
        m_patternsAdded.insert(pattern.identifier);
    }
    return pattern;
}
