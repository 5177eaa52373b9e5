#include "PsdLayerEffectsCodec.h"

#include "PsdAdjustmentCodec.h"
#include "PsdBytes.h"
#include "PsdDescriptor.h"
#include "PsdFormat.h"
#include "PsdStream.h"

#include <QtEndian>

#include <cmath>

namespace {

constexpr quint32 kEffectsVersion = 0;
using PsdFormat::kDescriptorVersion;

using PsdAdjustmentCodec::colorOf;
using PsdAdjustmentCodec::colorValue;

using PsdValueKeys::k;
using PsdValueKeys::unit;
int whole(const PsdValue &v) { return int(std::lround(qBound(-1e9, v.toDouble(), 1e9))); }

// The index of a value in a list of enumeration values; `fallback` when absent.
int indexOf(const QString &value, std::initializer_list<const char *> values, int fallback)
{
    int i = 0;
    for (const char *v : values) {
        if (value == QLatin1String(v))
            return i;
        ++i;
    }
    return fallback;
}
QString valueAt(int index, std::initializer_list<const char *> values)
{
    const int i = index >= 0 && index < int(values.size()) ? index : 0;
    return k(values.begin()[i]);
}

const std::initializer_list<const char *> kTechniques = {"SfBL", "PrBL", "Slmt"};
const std::initializer_list<const char *> kBevelStyles = {"OtrB", "InrB", "Embs", "PlEb", "strokeEmboss"};
const std::initializer_list<const char *> kDirections = {"In  ", "Out "};
const std::initializer_list<const char *> kSources = {"SrcE", "SrcC"};
const std::initializer_list<const char *> kPositions = {"OutF", "InsF", "CtrF"};
const std::initializer_list<const char *> kFillTypes = {"SClr", "GrFl", "Ptrn"};
const std::initializer_list<const char *> kMethods = {"Perc", "Lnr ", "Gcls"};
constexpr int kClassicMethod = 2;
// A stroke's gradient across its width.
constexpr char kShapeBurstType[] = "shapeburst";

PsdValue contourValue(const QVector<psd_curve_point> &points)
{
    PsdValue c = PsdValue::object(k("ShpC"));
    c.set(k("Nm  "), PsdValue::text(QStringLiteral("Linear")));
    PsdValue list = PsdValue::list();
    for (const psd_curve_point &p : points) {
        PsdValue point = PsdValue::object(k("CrPt"));
        point.set(k("Hrzn"), PsdValue::number(p.input));
        point.set(k("Vrtc"), PsdValue::number(p.output));
        if (p.corner)
            point.set(k("Cnty"), PsdValue::boolean(false));
        list.append(point);
    }
    c.set(k("Crv "), list);
    return c;
}

QVector<psd_curve_point> contourOf(const PsdValue &v)
{
    QVector<psd_curve_point> points;
    const PsdValue list = v.value(k("Crv "));
    for (const PsdValue &p : list.items()) {
        psd_curve_point point;
        point.input = qBound(0, whole(p.value(k("Hrzn"))), 255);
        point.output = qBound(0, whole(p.value(k("Vrtc"))), 255);
        point.corner = p.contains(k("Cnty")) && !p.value(k("Cnty")).toBool();
        points << point;
    }
    return points.isEmpty() ? psd_curve_point::defaultContour() : points;
}

PsdValue baseValue(const char *classId, const psd_layer_effects_base &e, bool withColour)
{
    PsdValue v = PsdValue::object(k(classId));
    v.set(k("enab"), PsdValue::boolean(e.enabled));
    v.set(k("present"), PsdValue::boolean(e.present));
    v.set(k("showInDialog"), PsdValue::boolean(e.showInDialog));
    v.set(k("Md  "), PsdValue::enumerated(k("BlnM"), e.blendMode));
    if (withColour)
        v.set(k("Clr "), colorValue(e.color));
    v.set(k("Opct"), unit("#Prc", e.opacity));
    return v;
}

void readBase(const PsdValue &v, psd_layer_effects_base &e)
{
    e.enabled = v.value(k("enab")).toBool();
    // Absent counts as present.
    e.present = v.contains(k("present")) ? v.value(k("present")).toBool() : true;
    e.showInDialog = v.contains(k("showInDialog")) ? v.value(k("showInDialog")).toBool() : true;
    if (v.contains(k("Md  ")))
        e.blendMode = v.value(k("Md  ")).toString();
    if (v.contains(k("Clr ")))
        e.color = colorOf(v.value(k("Clr ")));
    e.opacity = whole(v.value(k("Opct")));
}

void litValue(PsdValue &v, const psd_layer_effects_lit &e, const char *contourKey)
{
    v.set(k("uglg"), PsdValue::boolean(e.useGlobalLight));
    v.set(k("lagl"), unit("#Ang", e.angle));
    v.set(k("Dstn"), unit("#Pxl", e.distance));
    v.set(k("Ckmt"), unit("#Pxl", e.choke));
    v.set(k("blur"), unit("#Pxl", e.size));
    v.set(k("Nose"), unit("#Prc", e.noise));
    v.set(k("AntA"), PsdValue::boolean(e.antiAliased));
    v.set(k(contourKey), contourValue(e.contour));
}

void readLit(const PsdValue &v, psd_layer_effects_lit &e, const char *contourKey)
{
    readBase(v, e);
    e.useGlobalLight = v.value(k("uglg")).toBool();
    e.angle = whole(v.value(k("lagl")));
    e.distance = whole(v.value(k("Dstn")));
    e.choke = whole(v.value(k("Ckmt")));
    e.size = whole(v.value(k("blur")));
    e.noise = whole(v.value(k("Nose")));
    e.antiAliased = v.value(k("AntA")).toBool();
    e.contour = contourOf(v.value(k(contourKey)));
}

void gradientFillValue(PsdValue &v, const psd_layer_effects_gradient_fill &g)
{
    v.set(k("Grad"), PsdAdjustmentCodec::gradientValue(g.gradient));
    v.set(k("Angl"), unit("#Ang", g.gradientAngle));
    v.set(k("Type"), PsdValue::enumerated(k("GrdT"), g.gradientType == g.kShapeBurst
                                                         ? k(kShapeBurstType)
                                                         : PsdAdjustmentCodec::gradientTypeValue(g.gradientType)));
    v.set(k("Rvrs"), PsdValue::boolean(g.reverse));
    v.set(k("Dthr"), PsdValue::boolean(g.dither));
    v.set(k("gs99"), PsdValue::enumerated(k("gradientInterpolationMethodType"), valueAt(g.method, kMethods)));
    v.set(k("Algn"), PsdValue::boolean(g.alignWithLayer));
    v.set(k("Scl "), unit("#Prc", g.gradientScale));
    PsdValue offset = PsdValue::object(k("Pnt "));
    offset.set(k("Hrzn"), unit("#Prc", g.gradientOffset.x()));
    offset.set(k("Vrtc"), unit("#Prc", g.gradientOffset.y()));
    v.set(k("Ofst"), offset);
}

void readGradientFill(const PsdValue &v, psd_layer_effects_gradient_fill &g)
{
    g.gradient = PsdAdjustmentCodec::gradientOf(v.value(k("Grad")));
    g.gradientAngle = whole(v.value(k("Angl")));
    const QString type = v.value(k("Type")).toString();
    g.gradientType = type == k(kShapeBurstType) ? g.kShapeBurst : PsdAdjustmentCodec::gradientTypeOf(type);
    g.reverse = v.value(k("Rvrs")).toBool();
    g.dither = v.value(k("Dthr")).toBool();
    // Files from before the choice mix the classic way.
    g.method = indexOf(v.value(k("gs99")).toString(), kMethods, kClassicMethod);
    // Without the key a gradient goes with its layer, as every writer's dialog starts it.
    g.alignWithLayer = v.contains(k("Algn")) ? v.value(k("Algn")).toBool() : true;
    g.gradientScale = v.contains(k("Scl ")) ? whole(v.value(k("Scl "))) : 100;
    g.gradientOffset = QPointF(PsdFormat::bounded(v.at(k("Ofst/Hrzn")).toDouble(), PsdFormat::kMaxGradientOffset, 0),
                               PsdFormat::bounded(v.at(k("Ofst/Vrtc")).toDouble(), PsdFormat::kMaxGradientOffset, 0));
}

// A pattern's origin, within the largest page the format holds.
QPointF phaseOf(const PsdValue &v)
{
    return QPointF(PsdFormat::bounded(v.at(k("phase/Hrzn")).toDouble(), PsdFormat::kMaxSidePsb, 0),
                   PsdFormat::bounded(v.at(k("phase/Vrtc")).toDouble(), PsdFormat::kMaxSidePsb, 0));
}

void patternFillValue(PsdValue &v, const PE_Pattern &pattern, int scale, int angle, bool linked, const QPointF &phase)
{
    v.set(k("Ptrn"), PsdAdjustmentCodec::patternValue(pattern));
    v.set(k("Angl"), unit("#Ang", angle));
    v.set(k("Scl "), unit("#Prc", scale));
    v.set(k("Lnkd"), PsdValue::boolean(linked));
    PsdValue p = PsdValue::object(k("Pnt "));
    p.set(k("Hrzn"), PsdValue::number(phase.x()));
    p.set(k("Vrtc"), PsdValue::number(phase.y()));
    v.set(k("phase"), p);
}

PsdValue dropShadowValue(const psd_layer_effects_drop_shadow &e)
{
    PsdValue v = baseValue("DrSh", e, true);
    litValue(v, e, "TrnS");
    v.set(k("layerConceals"), PsdValue::boolean(e.knocksOut));
    return v;
}

PsdValue innerShadowValue(const psd_layer_effects_inner_shadow &e)
{
    PsdValue v = baseValue("IrSh", e, true);
    litValue(v, e, "TrnS");
    return v;
}

PsdValue glowValue(const char *classId, const psd_layer_effects_glow &e)
{
    PsdValue v = baseValue(classId, e, e.fillType != psd_fill_gradient);
    if (e.fillType == psd_fill_gradient)
        v.set(k("Grad"), PsdAdjustmentCodec::gradientValue(e.gradient));
    v.set(k("GlwT"), PsdValue::enumerated(k("BETE"), valueAt(e.technique, kTechniques)));
    litValue(v, e, "TrnS");
    v.set(k("Inpr"), unit("#Prc", e.range));
    v.set(k("ShdN"), unit("#Prc", e.jitter));
    return v;
}

PsdValue innerGlowValue(const psd_layer_effects_inner_glow &e)
{
    PsdValue v = glowValue("IrGl", e);
    v.set(k("glwS"), PsdValue::enumerated(k("IGSr"), valueAt(e.source, kSources)));
    return v;
}

PsdValue bevelValue(const psd_layer_effects_bevel_emboss &e)
{
    PsdValue v = PsdValue::object(k("ebbl"));
    v.set(k("enab"), PsdValue::boolean(e.enabled));
    v.set(k("present"), PsdValue::boolean(e.present));
    v.set(k("showInDialog"), PsdValue::boolean(e.showInDialog));
    v.set(k("hglM"), PsdValue::enumerated(k("BlnM"), e.highlightBlendMode));
    v.set(k("hglC"), colorValue(e.highlightColor));
    v.set(k("hglO"), unit("#Prc", e.highlightOpacity));
    v.set(k("sdwM"), PsdValue::enumerated(k("BlnM"), e.shadowBlendMode));
    v.set(k("sdwC"), colorValue(e.shadowColor));
    v.set(k("sdwO"), unit("#Prc", e.shadowOpacity));
    v.set(k("bvlT"), PsdValue::enumerated(k("bvlT"), valueAt(e.technique, kTechniques)));
    v.set(k("bvlS"), PsdValue::enumerated(k("BESl"), valueAt(e.style, kBevelStyles)));
    v.set(k("uglg"), PsdValue::boolean(e.useGlobalLight));
    v.set(k("lagl"), unit("#Ang", e.angle));
    v.set(k("Lald"), unit("#Ang", e.altitude));
    v.set(k("srgR"), unit("#Prc", e.depth));
    v.set(k("blur"), unit("#Pxl", e.size));
    v.set(k("bvlD"), PsdValue::enumerated(k("BESs"), valueAt(e.direction, kDirections)));
    v.set(k("TrnS"), contourValue(e.contour));
    v.set(k("antialiasGloss"), PsdValue::boolean(e.antiAliased));
    v.set(k("Sftn"), unit("#Pxl", e.soften));
    v.set(k("useShape"), PsdValue::boolean(e.useShape));
    v.set(k("useTexture"), PsdValue::boolean(e.useTexture));
    v.set(k("InvT"), PsdValue::boolean(e.invertTexture));
    v.set(k("Inpr"), unit("#Prc", e.range));
    return v;
}

PsdValue satinValue(const psd_layer_effects_satin &e)
{
    PsdValue v = baseValue("ChFX", e, true);
    v.set(k("AntA"), PsdValue::boolean(e.antiAliased));
    v.set(k("Invr"), PsdValue::boolean(e.invert));
    v.set(k("lagl"), unit("#Ang", e.angle));
    v.set(k("Dstn"), unit("#Pxl", e.distance));
    v.set(k("blur"), unit("#Pxl", e.size));
    v.set(k("MpgS"), contourValue(e.contour));
    return v;
}

PsdValue gradientOverlayValue(const psd_layer_effects_gradient_overlay &e)
{
    PsdValue v = baseValue("GrFl", e, false);
    gradientFillValue(v, e);
    return v;
}

PsdValue patternOverlayValue(const psd_layer_effects_pattern_overlay &e)
{
    PsdValue v = baseValue("patternFill", e, false);
    patternFillValue(v, e.pattern, e.scale, e.angle, e.alignWithLayer, e.phase);
    return v;
}

PsdValue strokeValue(const psd_layer_effects_stroke &e)
{
    PsdValue v = baseValue("FrFX", e, true);
    v.set(k("Styl"), PsdValue::enumerated(k("FStl"), valueAt(e.position, kPositions)));
    v.set(k("PntT"), PsdValue::enumerated(k("FrFl"), valueAt(e.fillType, kFillTypes)));
    v.set(k("Sz  "), unit("#Pxl", e.size));
    v.set(k("overprint"), PsdValue::boolean(e.overprint));
    if (e.fillType == psd_fill_gradient)
        gradientFillValue(v, e);
    else if (e.fillType == psd_fill_pattern)
        patternFillValue(v, e.pattern, e.patternScale, e.patternAngle, e.alignWithLayer, e.patternPhase);
    return v;
}

template<class T, class F>
void putFirst(PsdValue &d, const char *key, const QVector<T> &list, F value)
{
    if (!list.isEmpty())
        d.set(k(key), value(list.first()));
}

template<class T, class F>
void putList(PsdValue &d, const char *key, const QVector<T> &list, F value)
{
    PsdValue items = PsdValue::list();
    for (const T &e : list)
        items.append(value(e));
    d.set(k(key), items);
}

PsdValue header(const PSDLayerEffects &e)
{
    PsdValue d = PsdValue::object();
    d.set(k("Scl "), unit("#Prc", e.scale));
    d.set(k("masterFXSwitch"), PsdValue::boolean(e.enabled));
    return d;
}

QByteArray block(const PsdValue &d)
{
    QByteArray b;
    char p[4];
    qToBigEndian<quint32>(kEffectsVersion, p);
    b.append(p, 4);
    qToBigEndian<quint32>(kDescriptorVersion, p);
    b.append(p, 4);
    return b + PsdDescriptor::write(d);
}

// An effect as an object, or every object of a list.
QVector<PsdValue> entriesOf(const PsdValue &v)
{
    if (v.type() == PsdValue::Object)
        return {v};
    QVector<PsdValue> out;
    for (const PsdValue &item : v.items()) {
        if (item.type() == PsdValue::Object)
            out << item;
    }
    return out;
}

QVector<PsdValue> entries(const PsdValue &d, const char *single, const char *multi)
{
    return d.contains(k(multi)) ? entriesOf(d.value(k(multi))) : entriesOf(d.value(k(single)));
}

} // namespace

bool PsdLayerEffectsCodec::read(PsdStream &s, PSDLayerEffects &e)
{
    if (s.u32() != kEffectsVersion || s.u32() != kDescriptorVersion)
        return s.fail(QStringLiteral("Layer effects version is unknown"));
    const PsdValue d = PsdDescriptor::read(s);
    if (!s.ok())
        return false;
    e = PSDLayerEffects();
    if (d.contains(k("Scl ")))
        e.scale = d.value(k("Scl ")).toDouble();
    e.enabled = d.contains(k("masterFXSwitch")) ? d.value(k("masterFXSwitch")).toBool() : 1;
    for (const PsdValue &v : entries(d, "DrSh", "dropShadowMulti")) {
        psd_layer_effects_drop_shadow x;
        readLit(v, x, "TrnS");
        x.knocksOut = v.contains(k("layerConceals")) ? v.value(k("layerConceals")).toBool() : true;
        e.dropShadows << x;
    }
    for (const PsdValue &v : entries(d, "IrSh", "innerShadowMulti")) {
        psd_layer_effects_inner_shadow x;
        readLit(v, x, "TrnS");
        e.innerShadows << x;
    }
    auto readGlow = [&](const PsdValue &v, psd_layer_effects_glow &x) {
        readLit(v, x, "TrnS");
        x.fillType = v.contains(k("Grad")) ? psd_fill_gradient : psd_fill_solid_color;
        if (x.fillType == psd_fill_gradient)
            x.gradient = PsdAdjustmentCodec::gradientOf(v.value(k("Grad")));
        x.technique = indexOf(v.value(k("GlwT")).toString(), kTechniques, 0);
        x.range = v.contains(k("Inpr")) ? whole(v.value(k("Inpr"))) : 50;
        x.jitter = whole(v.value(k("ShdN")));
    };
    for (const PsdValue &v : entries(d, "OrGl", "outerGlowMulti")) {
        psd_layer_effects_outer_glow x;
        readGlow(v, x);
        e.outerGlows << x;
    }
    for (const PsdValue &v : entries(d, "SoFi", "solidFillMulti")) {
        psd_layer_effects_color_overlay x;
        readBase(v, x);
        e.colorOverlays << x;
    }
    for (const PsdValue &v : entries(d, "GrFl", "gradientFillMulti")) {
        psd_layer_effects_gradient_overlay x;
        readBase(v, x);
        readGradientFill(v, x);
        e.gradientOverlays << x;
    }
    for (const PsdValue &v : entries(d, "patternFill", "patternFillMulti")) {
        psd_layer_effects_pattern_overlay x;
        readBase(v, x);
        PsdAdjustmentCodec::readPattern(v.value(k("Ptrn")), x.pattern);
        x.angle = whole(v.value(k("Angl")));
        x.scale = v.contains(k("Scl ")) ? whole(v.value(k("Scl "))) : 100;
        // Some writers spell the link as a gradient's alignment.
        x.alignWithLayer = v.contains(k("Lnkd")) ? v.value(k("Lnkd")).toBool() : v.value(k("Algn")).toBool();
        x.phase = phaseOf(v);
        e.patternOverlays << x;
    }
    for (const PsdValue &v : entries(d, "FrFX", "frameFXMulti")) {
        psd_layer_effects_stroke x;
        readBase(v, x);
        x.position = indexOf(v.value(k("Styl")).toString(), kPositions, 0);
        x.fillType = indexOf(v.value(k("PntT")).toString(), kFillTypes, 0);
        x.size = whole(v.value(k("Sz  ")));
        x.overprint = v.value(k("overprint")).toBool();
        if (x.fillType == psd_fill_gradient) {
            readGradientFill(v, x);
        } else if (x.fillType == psd_fill_pattern) {
            PsdAdjustmentCodec::readPattern(v.value(k("Ptrn")), x.pattern);
            x.patternAngle = whole(v.value(k("Angl")));
            x.patternScale = v.contains(k("Scl ")) ? whole(v.value(k("Scl "))) : 100;
            x.alignWithLayer = v.value(k("Lnkd")).toBool();
            x.patternPhase = phaseOf(v);
        }
        e.strokes << x;
    }
    for (const PsdValue &v : entries(d, "IrGl", "innerGlowMulti")) {
        psd_layer_effects_inner_glow x;
        readGlow(v, x);
        x.source = indexOf(v.value(k("glwS")).toString(), kSources, 0);
        e.innerGlows << x;
    }
    for (const PsdValue &v : entries(d, "ebbl", "bevelEmbossMulti")) {
        psd_layer_effects_bevel_emboss x;
        x.enabled = v.value(k("enab")).toBool();
        x.present = v.contains(k("present")) ? v.value(k("present")).toBool() : true;
        x.showInDialog = v.contains(k("showInDialog")) ? v.value(k("showInDialog")).toBool() : true;
        x.highlightBlendMode = v.value(k("hglM")).toString();
        x.highlightColor = colorOf(v.value(k("hglC")));
        x.highlightOpacity = whole(v.value(k("hglO")));
        x.shadowBlendMode = v.value(k("sdwM")).toString();
        x.shadowColor = colorOf(v.value(k("sdwC")));
        x.shadowOpacity = whole(v.value(k("sdwO")));
        x.technique = indexOf(v.value(k("bvlT")).toString(), kTechniques, 0);
        x.style = indexOf(v.value(k("bvlS")).toString(), kBevelStyles, 1);
        x.useGlobalLight = v.value(k("uglg")).toBool();
        x.angle = whole(v.value(k("lagl")));
        x.altitude = whole(v.value(k("Lald")));
        x.depth = whole(v.value(k("srgR")));
        x.size = whole(v.value(k("blur")));
        x.direction = indexOf(v.value(k("bvlD")).toString(), kDirections, 0);
        x.contour = contourOf(v.value(k("TrnS")));
        x.antiAliased = v.value(k("antialiasGloss")).toBool();
        x.soften = whole(v.value(k("Sftn")));
        x.useShape = v.value(k("useShape")).toBool();
        x.useTexture = v.value(k("useTexture")).toBool();
        x.invertTexture = v.value(k("InvT")).toBool();
        x.range = v.contains(k("Inpr")) ? whole(v.value(k("Inpr"))) : 50;
        e.bevels << x;
    }
    for (const PsdValue &v : entries(d, "ChFX", "satinMulti")) {
        psd_layer_effects_satin x;
        readBase(v, x);
        x.antiAliased = v.value(k("AntA")).toBool();
        x.invert = v.value(k("Invr")).toBool();
        x.angle = whole(v.value(k("lagl")));
        x.distance = whole(v.value(k("Dstn")));
        x.size = whole(v.value(k("blur")));
        x.contour = contourOf(v.value(k("MpgS")));
        e.satins << x;
    }
    return true;
}

QByteArray PsdLayerEffectsCodec::writeSingle(const PSDLayerEffects &e)
{
    PsdValue d = header(e);
    putFirst(d, "DrSh", e.dropShadows, dropShadowValue);
    putFirst(d, "IrSh", e.innerShadows, innerShadowValue);
    putFirst(d, "OrGl", e.outerGlows, [](const psd_layer_effects_outer_glow &x) { return glowValue("OrGl", x); });
    putFirst(d, "IrGl", e.innerGlows, innerGlowValue);
    putFirst(d, "ebbl", e.bevels, bevelValue);
    putFirst(d, "ChFX", e.satins, satinValue);
    putFirst(d, "SoFi", e.colorOverlays, [](const psd_layer_effects_color_overlay &x) { return baseValue("SoFi", x, true); });
    putFirst(d, "GrFl", e.gradientOverlays, gradientOverlayValue);
    putFirst(d, "patternFill", e.patternOverlays, patternOverlayValue);
    putFirst(d, "FrFX", e.strokes, strokeValue);
    return block(d);
}

QByteArray PsdLayerEffectsCodec::writeMulti(const PSDLayerEffects &e)
{
    PsdValue d = header(e);
    putList(d, "dropShadowMulti", e.dropShadows, dropShadowValue);
    putList(d, "innerShadowMulti", e.innerShadows, innerShadowValue);
    putFirst(d, "OrGl", e.outerGlows, [](const psd_layer_effects_outer_glow &x) { return glowValue("OrGl", x); });
    putList(d, "solidFillMulti", e.colorOverlays, [](const psd_layer_effects_color_overlay &x) { return baseValue("SoFi", x, true); });
    putList(d, "gradientFillMulti", e.gradientOverlays, gradientOverlayValue);
    putFirst(d, "patternFill", e.patternOverlays, patternOverlayValue);
    putList(d, "frameFXMulti", e.strokes, strokeValue);
    putFirst(d, "IrGl", e.innerGlows, innerGlowValue);
    putFirst(d, "ebbl", e.bevels, bevelValue);
    putFirst(d, "ChFX", e.satins, satinValue);
    return block(d);
}

namespace {

// The effects after the block's two versions.
constexpr int kEffectsDescriptorAt = 8;

// Where `needle` lies once in block between from and to; -1 when not once.
int foundOnce(const QByteArray &block, const QByteArray &needle, int from, int to)
{
    const int at = block.indexOf(needle, from);
    if (at < 0 || at + needle.size() > to)
        return -1;
    const int again = block.indexOf(needle, at + 1);
    return again >= 0 && again + needle.size() <= to ? -1 : at;
}

// The end of the descriptor starting at `at`; -1 when it cannot be read.
int descriptorEnd(const QByteArray &block, int at)
{
    PsdStream stream(reinterpret_cast<const uchar *>(block.constData()) + at, block.size() - at);
    PsdDescriptor::read(stream);
    return stream.ok() ? at + int(stream.pos()) : -1;
}

// The number behind `key` in the point between from and to moved by `by`, in place.
bool moveNumber(QByteArray &block, const QString &key, double by, int from, int to)
{
    const QByteArray id = PsdDescriptor::id(key);
    int at = foundOnce(block, id + "doub", from, to);
    int size = id.size() + 4;
    // A unit as well: some writers give a stroke's origin in percent, which reads as pixels.
    for (const char *unit : {"UntF#Pxl", "UntF#Prc"})
        if (at < 0) {
            at = foundOnce(block, id + unit, from, to);
            size = id.size() + 8;
        }
    const int number = at + size;
    if (at < 0 || number + int(sizeof(double)) > to)
        return false;
    const double moved = qFromBigEndian<double>(block.constData() + number) + by;
    QByteArray stored;
    PsdBytes::putDouble(stored, moved);
    block.replace(number, stored.size(), stored);
    return true;
}

// The origin of the pattern overlay whose descriptor lies between from and to, moved.
bool moveOrigin(QByteArray &block, const QPointF &by, int from, int to)
{
    const QByteArray phase = PsdDescriptor::id(QStringLiteral("phase")) + "Objc";
    const int at = foundOnce(block, phase, from, to);
    const int end = at < 0 ? -1 : descriptorEnd(block, at + phase.size());
    return end > 0 && end <= to && moveNumber(block, QStringLiteral("Hrzn"), by.x(), at, end)
           && moveNumber(block, QStringLiteral("Vrtc"), by.y(), at, end);
}

} // namespace

bool PsdLayerEffectsCodec::movePatterns(QByteArray &block, const QPointF &by)
{
    PSDLayerEffects asRead;
    PsdStream stream(reinterpret_cast<const uchar *>(block.constData()), block.size());
    if (!read(stream, asRead) || !std::isfinite(by.x()) || !std::isfinite(by.y()))
        return false;
    // Only a pattern linked to its layer goes with it; one placed on the page stays, and an
    // effect the style does not hold places nothing.
    QVector<bool> overlays, strokes;
    for (const psd_layer_effects_pattern_overlay &e : qAsConst(asRead.patternOverlays))
        overlays << (e.present && e.alignWithLayer);
    for (const psd_layer_effects_stroke &e : qAsConst(asRead.strokes))
        strokes << (e.present && e.fillType == psd_fill_pattern && e.alignWithLayer);
    if (by.isNull() || (!overlays.contains(true) && !strokes.contains(true)))
        return true;
    // Writers spell keys either way and order them as they like: the numbers move in place
    // rather than the descriptor written anew.
    QByteArray moved = block;
    const auto moveEach = [&moved, &by](const char *multiKey, const char *singleKey, const QVector<bool> &follows) {
        const QByteArray multi = PsdDescriptor::id(QString::fromLatin1(multiKey)) + "VlLs";
        const QByteArray single = PsdDescriptor::id(QString::fromLatin1(singleKey)) + "Objc";
        int at = foundOnce(moved, multi, kEffectsDescriptorAt, moved.size());
        if (at >= 0) {
            const int countAt = at + multi.size();
            PsdStream list(reinterpret_cast<const uchar *>(moved.constData()) + countAt, moved.size() - countAt);
            const quint32 count = list.u32();
            int item = countAt + int(sizeof(quint32));
            for (quint32 i = 0; list.ok() && i < count; ++i) {
                if (moved.mid(item, 4) != "Objc")
                    return false;
                const int end = descriptorEnd(moved, item + 4);
                if (end < 0 || (follows.value(int(i)) && !moveOrigin(moved, by, item + 4, end)))
                    return false;
                item = end;
            }
            return true;
        }
        if (!follows.contains(true))
            return true;
        at = foundOnce(moved, single, kEffectsDescriptorAt, moved.size());
        const int end = at < 0 ? -1 : descriptorEnd(moved, at + single.size());
        return end >= 0 && moveOrigin(moved, by, at + single.size(), end);
    };
    if (!moveEach("patternFillMulti", "patternFill", overlays) || !moveEach("frameFXMulti", "FrFX", strokes))
        return false;
    // Read again, the block must say what was read but for the origins.
    PSDLayerEffects expected = asRead;
    for (int i = 0; i < expected.patternOverlays.size(); ++i)
        if (overlays.at(i))
            expected.patternOverlays[i].phase += by;
    for (int i = 0; i < expected.strokes.size(); ++i)
        if (strokes.at(i))
            expected.strokes[i].patternPhase += by;
    PSDLayerEffects again;
    PsdStream check(reinterpret_cast<const uchar *>(moved.constData()), moved.size());
    if (!read(check, again) || writeMulti(again) != writeMulti(expected))
        return false;
    block = moved;
    return true;
}
