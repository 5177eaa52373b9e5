/*
 * Converts the settings of adjustment and fill layers between the bytes of their blocks and
 * PSDAdjustmentData. read() chooses a branch from the block's key through kindOf, and write()
 * chooses the matching branch from the layer kind, so the two must list the same fields in the
 * same order. Blocks take one of three shapes: plain binary fields, a versioned descriptor that
 * passes through descriptorBlock and readDescriptorBlock, or a kept block whose bytes go back
 * unchanged while a decoded copy serves drawing. Colours and gradients of the various blocks come
 * together in colorOf and gradientOf. Read errors collect in the PsdStream, and read() reports
 * them at its end.
 */
#include "PsdAdjustmentCodec.h"
#include "PsdFormat.h"
#include "PsdBytes.h"

#include "PsdDescriptor.h"
#include "PsdStream.h"

#include <QHash>
#include <QRandomGenerator>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

using PsdFormat::kDescriptorVersion;
constexpr int kLevelsVersion = 2;
constexpr int kCurvesVersion = 1;
constexpr int kExtraCurvesVersion = 4;
constexpr int kExposureVersion = 1;
constexpr int kHueVersion = 2;
constexpr int kSelectiveVersion = 1;
constexpr int kSelectiveRecords = 10;
// One record of four inks per colour; in the block they follow a reserved record of the same size.
constexpr int kSelectiveColours = 9;
constexpr int kHueRanges = 6;
// The channel bitmap has 32 bits, so a channel must stay below 32 for 1u << channel to be a valid
// shift.
constexpr int kMaxCurveChannels = 32;
constexpr int kMaxCurvePoints = 256;
// Gamma is stored in hundredths, so 1.25 is written as 125.
constexpr double kGammaScale = 100.0;
// Stop locations run from 0 to 1 in memory and from 0 to 4096 in the file, so 0.25 is 1024.
// Gradient smoothness uses the same scale for its percentage.
constexpr double kLocationScale = 4096.0;
using PsdFormat::kPercent;

using PsdBytes::put8;
using PsdBytes::put16;
using PsdBytes::put32;
using PsdBytes::putFloat;

// Takes the 32 bits as an integer and copies them into a float with memcpy, since a pointer cast
// would break the aliasing rules.
float readFloat(PsdStream &s)
{
    const quint32 bits = s.u32();
    float v;
    memcpy(&v, &bits, sizeof v);
    // A NaN or infinity would spread through any arithmetic done with the setting, so it fails the
    // stream and the caller gets 0.
    if (!std::isfinite(v)) {
        s.fail(QStringLiteral("Adjustment number is not finite"));
        return 0.0f;
    }
    return v;
}

// Puts the version word before the descriptor, where readDescriptorBlock expects it.
QByteArray descriptorBlock(const PsdValue &d)
{
    QByteArray b;
    put32(b, kDescriptorVersion);
    return b + PsdDescriptor::write(d);
}

// Another version fails the stream and yields an empty value. Callers go on with their lookups,
// and the failure shows when read() returns s.ok().
PsdValue readDescriptorBlock(PsdStream &s)
{
    if (s.u32() != kDescriptorVersion) {
        s.fail(QStringLiteral("Adjustment descriptor version is not 16"));
        return PsdValue();
    }
    return PsdDescriptor::read(s);
}

using PsdValueKeys::k;
using PsdValueKeys::unit;

// With a unit the coordinates become unit values, as for gradient offsets in "#Prc"; with a null
// unit they are plain numbers, as for the pattern phase.
PsdValue point(double x, double y, const char *u)
{
    PsdValue p = PsdValue::object(k("Pnt "));
    p.set(k("Hrzn"), u ? unit(u, x) : PsdValue::number(x));
    p.set(k("Vrtc"), u ? unit(u, y) : PsdValue::number(y));
    return p;
}

// Each curve is its point count and then its points, output before input: a point (64, 80) is
// written as 80, 64. With withIndex the channel number comes first, which the "Crv " list needs
// because it has no bitmap to name its channels.
void writeCurves(QByteArray &b, const QVector<PSDCurve> &curves, bool withIndex)
{
    for (const PSDCurve &c : curves) {
        if (withIndex)
            put16(b, c.channel);
        put16(b, c.points.size());
        for (const QPoint &p : c.points) {
            put16(b, p.y());
            put16(b, p.x());
        }
    }
}

// Reads the point count and the points; where the list stores a channel number, the caller must
// have read it already. Callers append the curve only on success, so a half-read one never reaches
// the settings.
bool readCurve(PsdStream &s, PSDCurve &c)
{
    c.pointCount = s.u16();
    // A point takes two 16-bit values, so 3 points need 12 bytes. The count is checked before the
    // loop, so a damaged one cannot make it run on past the block.
    if (c.pointCount > kMaxCurvePoints || !s.need(qint64(c.pointCount) * 4, QStringLiteral("Curve points")))
        return s.fail(QStringLiteral("Curve of %1 points").arg(c.pointCount));
    for (int i = 0; i < c.pointCount; ++i) {
        const int output = s.u16();
        const int input = s.u16();
        c.points << QPoint(input, output);
    }
    return s.ok();
}


// The format's colour structure: a colour space, then four 16-bit components.
enum ColourSpace { SpaceRgb = 0, SpaceHsb = 1, SpaceCmyk = 2, SpaceLab = 7, SpaceGrey = 8 };
constexpr double kComponentFull = 65535.0;
// Lab components are stored in hundredths: 5000 is a lightness of 50.
constexpr double kLabScale = 100.0;
constexpr double kGreyFull = 10000.0;
constexpr double kOpacityFull = 255.0;
// The stop count is a 16-bit number; this bound keeps a damaged one from filling the gradient with
// tens of thousands of stops.
constexpr int kMaxGradientStops = 1024;

// Always consumes ten bytes, the space and four components, even where the space uses fewer. The
// fields that follow therefore stay in step, also after an unknown space, which gives an invalid
// colour.
QColor spaceColour(PsdStream &s)
{
    const int space = s.u16();
    quint16 c[4];
    for (quint16 &v : c)
        v = s.u16();
    auto part = [](quint16 v) { return v / kComponentFull; };
    switch (space) {
    case SpaceRgb: return QColor::fromRgbF(part(c[0]), part(c[1]), part(c[2]));
    case SpaceHsb: return QColor::fromHsvF(part(c[0]), part(c[1]), part(c[2])).toRgb();
    case SpaceCmyk:
        // The components are what is left of white: 0 is full ink.
        return QColor::fromCmykF(1.0 - part(c[0]), 1.0 - part(c[1]), 1.0 - part(c[2]), 1.0 - part(c[3])).toRgb();
    // The components are put into the descriptor form of a Lab colour so that colorOf holds the
    // only Lab conversion to a QColor. The a and b components are signed: 0xF060 reads as -4000,
    // which is -40.
    case SpaceLab: {
        PsdValue lab = PsdValue::object(k("LbCl"));
        lab.set(k("Lmnc"), PsdValue::number(c[0] / kLabScale));
        lab.set(k("A   "), PsdValue::number(qint16(c[1]) / kLabScale));
        lab.set(k("B   "), PsdValue::number(qint16(c[2]) / kLabScale));
        return PsdAdjustmentCodec::colorOf(lab);
    }
    // Values above the full 10000 count as black. A stored 2500 gives (1 - 0.25) * 255 = 191.25,
    // so a grey of 191.
    case SpaceGrey: {
        // The grey is the ink's share: 0 is white.
        const int grey = qBound(0, int(std::lround((1.0 - std::min(1.0, c[0] / kGreyFull)) * 255.0)), 255);
        return QColor(grey, grey, grey);
    }
    default: return QColor();
    }
}

// An invalid filterColor is the sign that the filter cannot be drawn; the block itself stays in
// keptBlock either way.
void readPhotoFilter(PsdStream &s, PSDAdjustmentData &a)
{
    constexpr int kSpaceVersion = 2;
    if (s.u16() != kSpaceVersion) {
        // The newer form's colour is not read: the layer is kept, not drawn.
        a.filterColor = QColor();
        return;
    }
    a.filterColor = spaceColour(s);
    // The bound is applied while the value is still unsigned, so a huge stored number becomes 100
    // and not a negative int.
    a.filterDensity = int(qMin<quint32>(s.u32(), quint32(kPercent)));
    a.filterPreserveLuminosity = s.u8();
    // In a block that ends early the colour may come from components that were not there, so it is
    // withdrawn.
    if (!s.ok())
        a.filterColor = QColor();
}

void readMixer(PsdStream &s, PSDAdjustmentData &a)
{
    s.u16();
    a.mixerMonochrome = s.u16();
    for (auto &row : a.mixer) {
        // The size of a row in memory stands for its size in the file, so the row's values must
        // remain plain 16-bit ones. A short block ends the loop at a row boundary, and the
        // remaining rows keep the values they had.
        if (s.left() < qint64(sizeof row))
            break;
        for (qint16 &v : row)
            v = s.i16();
    }
}

// The stops are gathered in a local gradient and handed over only after both counts have passed
// their checks. On false, readKept puts an empty gradient in place, so a partly read ramp is not
// drawn.
bool readGradientMap(PsdStream &s, PSDAdjustmentData &a)
{
    constexpr int kMethodVersion = 3;
    constexpr int kColourStopBytes = 20;
    constexpr int kOpacityStopBytes = 10;
    const int version = s.u16();
    const bool reverse = s.u8();
    const bool dither = s.u8();
    // Bit 0 is reverse and bit 1 is dither, the same packing the gradient fill uses in read() and
    // write().
    a.gradientFlags = quint16((reverse ? 1 : 0) | (dither ? 2 : 0));
    // The method key is present only from version 3 on. Reading it in an older block would swallow
    // the first bytes of the name.
    if (version >= kMethodVersion)
        a.gradientMethod = s.key();
    PSDGradient g;
    g.name = s.unicode();
    const int colours = s.u16();
    // The stops' bytes must all be there before the loop starts: 1024 stops at 20 bytes each need
    // 20480.
    if (colours > kMaxGradientStops || !s.need(qint64(colours) * kColourStopBytes, QStringLiteral("Gradient map stops")))
        return false;
    for (int i = 0; i < colours; ++i) {
        PSDColorStop stop;
        stop.location = s.u32() / kLocationScale;
        stop.midpoint = s.u32();
        stop.color = spaceColour(s);
        // These two bytes complete the 20 of a stop, after 4 for the location, 4 for the midpoint
        // and 10 for the colour. Without the skip the next stop would start too early.
        s.skip(2);
        g.colorStops << stop;
    }
    const int opacities = s.u16();
    if (opacities > kMaxGradientStops || !s.need(qint64(opacities) * kOpacityStopBytes, QStringLiteral("Gradient map opacities")))
        return false;
    for (int i = 0; i < opacities; ++i) {
        PSDTransparencyStop stop;
        stop.location = s.u32() / kLocationScale;
        stop.midpoint = s.u32();
        // Opacity is stored as 0 to 255 and held as a percentage: 128 becomes about 50.2.
        stop.opacity = s.u16() * kPercent / kOpacityFull;
        g.transparencyStops << stop;
    }
    a.gradient = g;
    return s.ok();
}

// A version word of the block's own comes before the descriptor's and is passed over unchecked.
// The table is taken as raw bytes; nothing here interprets it.
void readColourLookup(PsdStream &s, PSDAdjustmentData &a)
{
    s.u16();
    const PsdValue d = readDescriptorBlock(s);
    a.lookupTable = d.value(k("LUT3DFileData")).bytes();
    a.lookupFile = d.value(k("LUT3DFileName")).toString();
}

// Decodes a kept block for drawing; what does not decode is not drawn, the block still kept.
void readKept(const QByteArray &key, PSDAdjustmentData &a)
{
    // The decoding has a stream of its own, so its errors do not reach the stream given to read().
    // A kept block that cannot be decoded thus still counts as read.
    PsdStream s(reinterpret_cast<const uchar *>(a.keptBlock.constData()), a.keptBlock.size());
    switch (PsdAdjustmentCodec::kindOf(key)) {
    case psd_layer_type_photo_filter: readPhotoFilter(s, a); break;
    case psd_layer_type_channel_mixer: readMixer(s, a); break;
    case psd_layer_type_gradient_map:
        if (!readGradientMap(s, a))
            a.gradient = PSDGradient();
        break;
    case psd_layer_type_color_lookup: readColourLookup(s, a); break;
    default: break;
    }
}
} // namespace

namespace PsdAdjustmentCodec {

// The match is exact, including the trailing space of "hue ". "brit" and "CgEd" share one kind, so
// read() has to look at the key again to tell them apart. An unknown key gives the normal kind,
// for which read() consumes nothing.
psd_layer_type kindOf(const QByteArray &key)
{
    static const QHash<QByteArray, psd_layer_type> kinds = {
        {"SoCo", psd_layer_type_solid_color},   {"GdFl", psd_layer_type_gradient_fill},
        {"PtFl", psd_layer_type_pattern_fill},  {"brit", psd_layer_type_brightness_contrast},
        {"CgEd", psd_layer_type_brightness_contrast},
        {"levl", psd_layer_type_levels},        {"curv", psd_layer_type_curves},
        {"expA", psd_layer_type_exposure},      {"vibA", psd_layer_type_vibrance},
        {"hue2", psd_layer_type_hue_saturation}, {"hue ", psd_layer_type_hue_saturation_old},
        {"blnc", psd_layer_type_color_balance}, {"blwh", psd_layer_type_black_white},
        {"nvrt", psd_layer_type_invert},        {"post", psd_layer_type_posterize},
        {"thrs", psd_layer_type_threshold},     {"selc", psd_layer_type_selective_color},
        {"phfl", psd_layer_type_photo_filter},  {"mixr", psd_layer_type_channel_mixer},
        {"clrL", psd_layer_type_color_lookup},  {"grdm", psd_layer_type_gradient_map},
    };
    return kinds.value(key, psd_layer_type_normal);
}

// The reverse of kindOf, with "brit" standing for brightness and contrast; the settings for "CgEd"
// come from writeCurrentBrightness. A kind with no block gives an empty key. A new kind needs an
// entry in both functions as well as a branch in read() and write().
QByteArray keyOf(psd_layer_type kind)
{
    switch (kind) {
    case psd_layer_type_solid_color: return "SoCo";
    case psd_layer_type_gradient_fill: return "GdFl";
    case psd_layer_type_pattern_fill: return "PtFl";
    case psd_layer_type_brightness_contrast: return "brit";
    case psd_layer_type_levels: return "levl";
    case psd_layer_type_curves: return "curv";
    case psd_layer_type_exposure: return "expA";
    case psd_layer_type_vibrance: return "vibA";
    case psd_layer_type_hue_saturation: return "hue2";
    case psd_layer_type_color_balance: return "blnc";
    case psd_layer_type_black_white: return "blwh";
    case psd_layer_type_invert: return "nvrt";
    case psd_layer_type_posterize: return "post";
    case psd_layer_type_threshold: return "thrs";
    case psd_layer_type_selective_color: return "selc";
    case psd_layer_type_hue_saturation_old: return "hue ";
    case psd_layer_type_photo_filter: return "phfl";
    case psd_layer_type_channel_mixer: return "mixr";
    case psd_layer_type_color_lookup: return "clrL";
    case psd_layer_type_gradient_map: return "grdm";
    default: return QByteArray();
    }
}

namespace {

// CIE Lab (D50) to linear sRGB through the Bradford-adapted matrix; outside 0..1 where the
// colour lies outside sRGB.
std::array<double, 3> labToLinearSrgb(double lightness, double a, double b)
{
    // Lightness is held to 0..100, while a and b are left as they come. Lightness 100 gives fy =
    // 1, and lightness 0 gives 16/116 = 4/29, which the inverse below turns into 0.
    const double fy = (qBound(0.0, lightness, kPercent) + 16.0) / 116.0;
    const double fx = fy + a / 500.0;
    const double fz = fy - b / 200.0;
    // A cube above 6/29 and a straight line below it. The two meet there, both giving about
    // 0.00886, so dark colours show no step.
    auto inverse = [](double f) { return f > 6.0 / 29.0 ? f * f * f : 3.0 * 36.0 / 841.0 * (f - 4.0 / 29.0); };
    // 0.9642, 1 and 0.8249 are the D50 white, so lightness 100 with a and b at 0 comes out as red,
    // green and blue of about 1.
    const double x = 0.9642 * inverse(fx), y = inverse(fy), z = 0.8249 * inverse(fz);
    // The result is deliberately not bounded: noiseColour tells from values outside 0..1 that a
    // pick has no sRGB equivalent, and colorOf bounds them itself.
    return {3.1339 * x - 1.6169 * y - 0.4906 * z, -0.9788 * x + 1.9161 * y + 0.0335 * z,
            0.0719 * x - 0.2290 * y + 1.4052 * z};
}

} // namespace

// An invalid colour is written as black, and a colour in another model is converted first. The
// channels are numbers from 0 to 255.
PsdValue colorValue(const QColor &color)
{
    const QColor c = color.isValid() ? color.toRgb() : QColor(0, 0, 0);
    PsdValue v = PsdValue::object(k("RGBC"));
    v.set(k("Rd  "), PsdValue::number(c.red()));
    v.set(k("Grn "), PsdValue::number(c.green()));
    v.set(k("Bl  "), PsdValue::number(c.blue()));
    return v;
}

// The class id selects the colour model, and a class not listed is read as RGB. A value that is
// not an object gives an invalid colour, which callers can tell from black.
QColor colorOf(const PsdValue &value)
{
    if (value.type() != PsdValue::Object)
        return QColor();
    // A NaN or infinity counts as 0, because rounding it to an integer further down has no defined
    // result.
    auto number = [&](const char *key) {
        const double v = value.value(k(key)).toDouble();
        return std::isfinite(v) ? v : 0.0;
    };
    auto byte = [](double v) { return qBound(0, int(std::lround(v)), 255); };
    // Turns a percentage into a share and bounds it, so 130 counts as full.
    auto fraction = [&](const char *key) { return qBound(0.0, number(key) / kPercent, 1.0); };
    const QString model = value.classId();
    if (model == k("Grsc")) {
        // The grey is the ink's share: 0 is white.
        const int grey = byte((1.0 - fraction("Gry ")) * 255.0);
        return QColor(grey, grey, grey);
    }
    // Black scales what the other inks leave. With cyan 50 and black 20, red is 0.5 * 0.8 * 255 =
    // 102.
    if (model == k("CMYC")) {
        const double white = 1.0 - fraction("Blck");
        return QColor(byte((1.0 - fraction("Cyn ")) * white * 255.0), byte((1.0 - fraction("Mgnt")) * white * 255.0),
                      byte((1.0 - fraction("Ylw ")) * white * 255.0));
    }
    if (model == k("HSBC")) {
        // fmod keeps the sign of its argument, so 360 is added and the remainder taken again: -30
        // becomes 330 and 360 becomes 0. fromHsvF needs a hue within 0..1.
        const double hue = std::fmod(std::fmod(number("H   "), 360.0) + 360.0, 360.0);
        return QColor::fromHsvF(hue / 360.0, fraction("Strt"), fraction("Brgh")).toRgb();
    }
    if (model == k("LbCl")) {
        // CIE Lab (D50, as the format keeps it) to sRGB.
        const std::array<double, 3> linear = labToLinearSrgb(number("Lmnc"), number("A   "), number("B   "));
        const double r = linear[0], g = linear[1], b = linear[2];
        // Each channel is bounded before the sRGB curve is applied, so a colour outside sRGB lands
        // on its edge, and pow is not given a negative base. A linear 0.5 encodes to about 0.735,
        // so 188.
        auto encode = [&](double c) {
            c = qBound(0.0, c, 1.0);
            return byte((c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055) * 255.0);
        };
        return QColor(encode(r), encode(g), encode(b));
    }
    // Newer writers give the channels as fractions of full.
    if (value.contains(k("redFloat"))) {
        // These channels run from 0 to 1: 0.5 gives 127.5, which rounds to 128. They are looked
        // for before the 0 to 255 keys and win where both are present.
        auto level = [&](const char *key) { return byte(qBound(0.0, number(key), 1.0) * 255.0); };
        return QColor(level("redFloat"), level("greenFloat"), level("blueFloat"));
    }
    // Blue is written "Bl  " and, by some writers, "Blue".
    const int blue = byte(value.contains(k("Bl  ")) ? number("Bl  ") : number("Blue"));
    return QColor(byte(number("Rd  ")), byte(number("Grn ")), blue);
}

namespace {

// A noise ramp takes up to this many random colours, as its roughness asks: a few broad
// bands at middling roughness, as files show them.
constexpr int kMaxNoiseStops = 10;
// Channels 0 to 2 are the colour in the noise's model and channel 3 is the opacity.
constexpr int kNoiseChannels = 4;
constexpr double kNoiseRoughnessScale = 4096.0;

// A range's share (0..1) of the span picked at random between its ends.
double noiseIn(const PSDNoiseGradient &n, int channel, QRandomGenerator &random)
{
    // A missing minimum counts as 0 and a missing maximum as 100, so an empty range leaves the
    // channel its full span.
    const double lo = qBound(0, n.minimum.value(channel, 0), 100) / kPercent;
    const double hi = qBound(0, n.maximum.value(channel, 100), 100) / kPercent;
    // The smaller end is the base, so ends stored the wrong way round span the same range. With
    // ends at 20 and 60 and a draw of 0.5 the share is 0.4. Every call uses up one random number,
    // so the order of calls decides the colours.
    return std::min(lo, hi) + random.generateDouble() * std::abs(hi - lo);
}

// One colour of the ramp in the noise's model. Restricted Lab colours are picked again while
// they fall outside sRGB, as long as some pick might land inside.
QColor noiseColour(const PSDNoiseGradient &n, QRandomGenerator &random)
{
    // A share of 0 to 1 maps to -128..127 for the a and b components.
    constexpr double kLabSpan = 255.0, kLabZero = 128.0, kDegrees = 360.0;
    constexpr int kPicks = 16;
    double a = 0, b = 0, c = 0;
    // Ends after 16 picks at the latest, since the ranges may hold no colour inside sRGB. The last
    // pick is then used, and colorOf bounds its channels.
    for (int pick = 0; pick < kPicks; ++pick) {
        a = noiseIn(n, 0, random);
        b = noiseIn(n, 1, random);
        c = noiseIn(n, 2, random);
        // The other models cannot leave sRGB, so one pick is enough, as it is for an unrestricted
        // ramp. Repeated picks use up random numbers and so shift the colours of the later stops.
        if (!n.restricted || n.model != k("LbCl"))
            break;
        const std::array<double, 3> rgb = labToLinearSrgb(a * kPercent, b * kLabSpan - kLabZero, c * kLabSpan - kLabZero);
        if (std::all_of(rgb.cbegin(), rgb.cend(), [](double v) { return v >= 0.0 && v <= 1.0; }))
            break;
    }
    PsdValue v;
    // The noise names this model "HSBl", while a colour's class is "HSBC", so the id has to be
    // translated. "LbCl" serves for both, and any other model, an empty one included, is drawn as
    // RGB.
    if (n.model == k("HSBl")) {
        v = PsdValue::object(k("HSBC"));
        v.set(k("H   "), PsdValue::number(a * kDegrees));
        v.set(k("Strt"), PsdValue::number(b * kPercent));
        v.set(k("Brgh"), PsdValue::number(c * kPercent));
    } else if (n.model == k("LbCl")) {
        v = PsdValue::object(k("LbCl"));
        v.set(k("Lmnc"), PsdValue::number(a * kPercent));
        v.set(k("A   "), PsdValue::number(b * kLabSpan - kLabZero));
        v.set(k("B   "), PsdValue::number(c * kLabSpan - kLabZero));
    } else {
        v = PsdValue::object(k("RGBC"));
        v.set(k("Rd  "), PsdValue::number(a * 255.0));
        v.set(k("Grn "), PsdValue::number(b * 255.0));
        v.set(k("Bl  "), PsdValue::number(c * 255.0));
    }
    return PsdAdjustmentCodec::colorOf(v);
}

// The stops a noise gradient draws: colours (and, when it shows transparency, opacities)
// picked from its seed within its ranges, evenly along the ramp, more of them the rougher it is.
void drawNoiseStops(PSDGradient &g)
{
    const PSDNoiseGradient &n = g.noise;
    // Gives 2 to 10 stops: a roughness of 2048 is half the scale, so 2 + 0.5 * 8 = 6. The minimum
    // of 2 also keeps the division by count - 1 below from dividing by zero.
    const int count = 2 + int(std::lround(qBound(0.0, n.roughness / kNoiseRoughnessScale, 1.0) * (kMaxNoiseStops - 2)));
    // Seeding from the stored number makes the ramp repeatable: the same seed and settings give
    // the same stops on each read.
    QRandomGenerator random(n.seed);
    for (int i = 0; i < count; ++i) {
        // The first stop falls on 0 and the last on 1; six stops lie 0.2 apart.
        const double at = double(i) / (count - 1);
        PSDColorStop colour;
        colour.color = noiseColour(n, random);
        colour.location = at;
        g.colorStops << colour;
        PSDTransparencyStop opacity;
        // The opacity is drawn from the same random sequence, after the colour, so turning
        // transparency on also changes the colours from the second stop on.
        opacity.opacity = n.transparency ? noiseIn(n, 3, random) * kPercent : kPercent;
        opacity.location = at;
        g.transparencyStops << opacity;
    }
    // The colours run straight from one to the next.
    g.smoothness = 0;
}

// Values are bounded as 64-bit numbers before they are narrowed to int, so a huge one cannot wrap
// round into the range.
QVector<int> noiseRange(const PsdValue &list)
{
    QVector<int> out;
    for (const PsdValue &v : list.items())
        out << int(qBound<qint64>(0, v.toInteger(), 100));
    return out;
}

// Always writes four values; channels missing from the range get `whole`. The callers pass 0 for a
// minimum and 100 for a maximum, the same defaults noiseIn uses.
PsdValue noiseRangeValue(const QVector<int> &range, int whole)
{
    PsdValue out = PsdValue::list();
    for (int c = 0; c < kNoiseChannels; ++c)
        out.append(PsdValue::integer(range.value(c, whole)));
    return out;
}

} // namespace

// A non-zero flag means a gradient made of stops, zero a noise gradient. Of a noise gradient only
// the settings are written: its stops were drawn from the seed, and gradientOf draws them again.
PsdValue gradientValue(const PSDGradient &g)
{
    PsdValue v = PsdValue::object(k("Grdn"));
    v.set(k("Nm  "), PsdValue::text(g.name));
    v.set(k("GrdF"), PsdValue::enumerated(k("GrdF"), k(g.flag ? "CstS" : "ClNs")));
    if (!g.flag) {
        const PSDNoiseGradient &n = g.noise;
        v.set(k("ShTr"), PsdValue::boolean(n.transparency));
        v.set(k("VctC"), PsdValue::boolean(n.restricted));
        v.set(k("ClrS"), PsdValue::enumerated(k("ClrS"), n.model.isEmpty() ? k("RGBC") : n.model));
        // The descriptor integer is signed, so a large seed goes out negative: 4000000000 is
        // written as -294967296. The cast to quint32 in gradientOf brings it back.
        v.set(k("RndS"), PsdValue::integer(qint32(n.seed)));
        v.set(k("Smth"), PsdValue::integer(n.roughness));
        v.set(k("Mnm "), noiseRangeValue(n.minimum, 0));
        v.set(k("Mxm "), noiseRangeValue(n.maximum, 100));
        return v;
    }
    // Smoothness is a percentage in memory: 50 is written as 2048.
    v.set(k("Intr"), PsdValue::number(g.smoothness / kPercent * kLocationScale));
    PsdValue colours = PsdValue::list();
    for (const PSDColorStop &stop : g.colorStops) {
        PsdValue c = PsdValue::object(k("Clrt"));
        c.set(k("Clr "), colorValue(stop.color));
        c.set(k("Type"), PsdValue::enumerated(k("Clry"), k("UsrS")));
        c.set(k("Lctn"), PsdValue::integer(std::lround(stop.location * kLocationScale)));
        c.set(k("Mdpn"), PsdValue::integer(std::lround(stop.midpoint)));
        colours.append(c);
    }
    v.set(k("Clrs"), colours);
    PsdValue opacities = PsdValue::list();
    for (const PSDTransparencyStop &stop : g.transparencyStops) {
        PsdValue t = PsdValue::object(k("TrnS"));
        t.set(k("Opct"), unit("#Prc", stop.opacity));
        t.set(k("Lctn"), PsdValue::integer(std::lround(stop.location * kLocationScale)));
        t.set(k("Mdpn"), PsdValue::integer(std::lround(stop.midpoint)));
        opacities.append(t);
    }
    v.set(k("Trns"), opacities);
    return v;
}

// Reverses gradientValue. Whichever form was stored, the result carries colour and opacity stops,
// so drawing code can treat both alike.
PSDGradient gradientOf(const PsdValue &v)
{
    PSDGradient g;
    g.name = v.value(k("Nm  ")).toString();
    // Only "ClNs" makes a noise gradient; a missing or unknown form is read as one made of stops.
    g.flag = v.value(k("GrdF")).toString() == k("ClNs") ? 0 : 1;
    if (!g.flag) {
        PSDNoiseGradient &n = g.noise;
        n.transparency = v.value(k("ShTr")).toBool();
        n.restricted = v.value(k("VctC")).toBool();
        n.model = v.value(k("ClrS")).toString();
        n.seed = quint32(v.value(k("RndS")).toInteger());
        n.roughness = int(qBound<qint64>(0, v.value(k("Smth")).toInteger(), qint64(kNoiseRoughnessScale)));
        n.minimum = noiseRange(v.value(k("Mnm ")));
        n.maximum = noiseRange(v.value(k("Mxm ")));
        // Must follow the settings above, since the stops are drawn from the seed, ranges, model
        // and roughness.
        drawNoiseStops(g);
        return g;
    }
    // Without the key the gradient keeps its default smoothness; reading it regardless would
    // replace that default.
    if (v.contains(k("Intr")))
        g.smoothness = v.value(k("Intr")).toDouble() / kLocationScale * kPercent;
    // A named value keeps the list alive through the loop; a temporary inside the range expression
    // could be gone before the first pass.
    const PsdValue colours = v.value(k("Clrs"));
    for (const PsdValue &c : colours.items()) {
        PSDColorStop stop;
        stop.color = colorOf(c.value(k("Clr ")));
        stop.location = c.value(k("Lctn")).toDouble() / kLocationScale;
        stop.midpoint = c.value(k("Mdpn")).toDouble();
        g.colorStops << stop;
    }
    const PsdValue opacities = v.value(k("Trns"));
    for (const PsdValue &t : opacities.items()) {
        PSDTransparencyStop stop;
        stop.opacity = t.value(k("Opct")).toDouble();
        stop.location = t.value(k("Lctn")).toDouble() / kLocationScale;
        stop.midpoint = t.value(k("Mdpn")).toDouble();
        g.transparencyStops << stop;
    }
    return g;
}

// Holds only the name and identifier, not the pattern's picture, so the picture has to be found by
// them elsewhere.
PsdValue patternValue(const PE_Pattern &pattern)
{
    PsdValue v = PsdValue::object(k("Ptrn"));
    v.set(k("Nm  "), PsdValue::text(pattern.name));
    v.set(k("Idnt"), PsdValue::text(pattern.identifier));
    return v;
}

void readPattern(const PsdValue &value, PE_Pattern &pattern)
{
    pattern.name = value.value(k("Nm  ")).toString();
    pattern.identifier = value.value(k("Idnt")).toString();
}

// A type outside the table is written as its first entry, so the index never leaves the array.
QString gradientTypeValue(int type)
{
    static const char *const types[] = {"Lnr ", "Rdl ", "Angl", "Rflc", "Dmnd"};
    return k(types[type >= 0 && type < 5 ? type : 0]);
}

// Searches through gradientTypeValue, which keeps the order of types in one table. An unknown name
// gives 0, the same fallback as in writing.
int gradientTypeOf(const QString &value)
{
    for (int t = 0; t < 5; ++t) {
        if (gradientTypeValue(t) == value)
            return t;
    }
    return 0;
}

// Returns the block's contents alone, without key or length. An empty result is no sign of
// failure: the invert has no settings, and kinds without a block also end up here.
QByteArray write(psd_layer_type kind, const PSDAdjustmentData &a)
{
    QByteArray b;
    switch (kind) {
    case psd_layer_type_solid_color: {
        PsdValue d = PsdValue::object();
        d.set(k("Clr "), colorValue(a.fillColor));
        return descriptorBlock(d);
    }
    case psd_layer_type_gradient_fill: {
        PsdValue d = PsdValue::object();
        d.set(k("Grad"), gradientValue(a.gradient));
        d.set(k("Angl"), unit("#Ang", a.gradientAngle));
        d.set(k("Type"), PsdValue::enumerated(k("GrdT"), gradientTypeValue(a.gradientType)));
        d.set(k("Rvrs"), PsdValue::boolean(a.gradientFlags & 1));
        d.set(k("Dthr"), PsdValue::boolean(a.gradientFlags & 2));
        // The method goes out only when one is set, so a fill that was read without the key does
        // not gain it.
        if (!a.gradientMethod.isEmpty())
            d.set(k("gs99"), PsdValue::enumerated(k("gradientInterpolationMethodType"), QString::fromLatin1(a.gradientMethod)));
        d.set(k("Algn"), PsdValue::boolean(a.gradientAlign));
        d.set(k("Scl "), unit("#Prc", a.gradientScale));
        d.set(k("Ofst"), point(a.gradientOffsetX, a.gradientOffsetY, "#Prc"));
        return descriptorBlock(d);
    }
    case psd_layer_type_pattern_fill: {
        PsdValue d = PsdValue::object();
        d.set(k("Ptrn"), patternValue(a.pattern));
        d.set(k("Lnkd"), PsdValue::boolean(a.patternLinked));
        d.set(k("Scl "), unit("#Prc", a.patternScale));
        d.set(k("Angl"), unit("#Ang", a.patternAngle));
        d.set(k("phase"), point(a.patternPhaseX, a.patternPhaseY, nullptr));
        return descriptorBlock(d);
    }
    // This older form has no place for brightnessLegacy, which only the descriptor from
    // writeCurrentBrightness carries.
    case psd_layer_type_brightness_contrast:
        put16(b, a.brightness);
        put16(b, a.contrast);
        put16(b, a.mean);
        put8(b, a.labOnly);
        return b;
    case psd_layer_type_levels:
        put16(b, kLevelsVersion);
        for (int i = 0; i < PSDAdjustmentData::kLevelRecords; ++i) {
            // The block has a fixed number of records; value() supplies a default record where the
            // list is shorter.
            const PSDLevelRecord r = a.levels.value(i);
            put16(b, r.inputFloor);
            put16(b, r.inputCeiling);
            put16(b, r.outputFloor);
            put16(b, r.outputCeiling);
            put16(b, int(std::lround(r.gamma * kGammaScale)));
        }
        return b;
    case psd_layer_type_curves: {
        put8(b, 0);
        put16(b, kCurvesVersion);
        // One bit for each channel that has a curve: channels 0 and 2 give 5. Curves with a
        // channel outside 0..31 are left out of this first list.
        quint32 bitmap = 0;
        for (const PSDCurve &c : a.curves) {
            if (c.channel >= 0 && c.channel < kMaxCurveChannels)
                bitmap |= 1u << c.channel;
        }
        put32(b, bitmap);
        // The first list in channel order, one curve per bit.
        for (int ch = 0; ch < kMaxCurveChannels; ++ch) {
            // The reader assigns these curves by the set bits alone, so they must go out in rising
            // channel order with exactly one per bit. Where two curves share a channel the first
            // is written and the break drops the other.
            for (const PSDCurve &c : a.curves) {
                if (c.channel == ch) {
                    writeCurves(b, {c}, false);
                    break;
                }
            }
        }
        // The second list names the channel before each curve. Its count comes from the list
        // itself and not from extraCurveCount, so edits to the list are written correctly.
        b += "Crv ";
        put16(b, a.extraCurveVersion);
        put32(b, quint32(a.extraCurves.size()));
        writeCurves(b, a.extraCurves, true);
        return b;
    }
    case psd_layer_type_exposure:
        put16(b, kExposureVersion);
        putFloat(b, a.exposure);
        putFloat(b, a.exposureOffset);
        putFloat(b, a.exposureGamma);
        return b;
    case psd_layer_type_vibrance: {
        PsdValue d = PsdValue::object();
        d.set(k("vibrance"), PsdValue::integer(a.vibrance));
        d.set(k("Strt"), PsdValue::integer(a.saturation));
        return descriptorBlock(d);
    }
    case psd_layer_type_hue_saturation:
    case psd_layer_type_hue_saturation_old:
        put16(b, a.hueVersion);
        put8(b, a.colorize);
        put8(b, 0);
        for (qint16 v : a.colorization)
            put16(b, v);
        for (qint16 v : a.master)
            put16(b, v);
        for (const PSDHueRange &r : a.ranges) {
            for (qint16 v : r.values)
                put16(b, v);
        }
        return b;
    case psd_layer_type_color_balance:
        // The three groups are reached through pointers, which carry no length, hence the fixed
        // count of 3.
        for (const qint16 *group : {a.shadows, a.midtones, a.highlights}) {
            for (int i = 0; i < 3; ++i)
                put16(b, group[i]);
        }
        put8(b, a.preserveLuminosity);
        put8(b, 0);
        return b;
    case psd_layer_type_black_white: {
        PsdValue d = PsdValue::object();
        // The position of a key is its index in bwWeights. read() has the same table, and the two
        // must keep the same order or the weights change colour.
        static const char *const keys[] = {"Rd  ", "Yllw", "Grn ", "Cyn ", "Bl  ", "Mgnt"};
        for (int i = 0; i < 6; ++i)
            d.set(k(keys[i]), PsdValue::integer(a.bwWeights[i]));
        d.set(k("useTint"), PsdValue::boolean(a.useTint));
        d.set(k("tintColor"), colorValue(a.tintColor));
        d.set(k("bwPresetKind"), PsdValue::integer(a.bwPresetKind));
        d.set(k("blackAndWhitePresetFileName"), PsdValue::text(a.bwPresetFile));
        return descriptorBlock(d);
    }
    case psd_layer_type_invert:
        return b;
    case psd_layer_type_posterize:
        // The second word is a constant zero, and read() leaves it unread.
        put16(b, a.posterizeLevels);
        put16(b, 0);
        return b;
    case psd_layer_type_threshold:
        put16(b, a.thresholdLevel);
        put16(b, 0);
        return b;
    case psd_layer_type_selective_color:
        put16(b, a.selectiveVersion);
        put16(b, a.selectiveMethod);
        // The first record is reserved.
        for (int i = 0; i < 4; ++i)
            put16(b, 0);
        // value() gives 0 for a missing entry, so the block always has nine full records: 4 bytes
        // of header, 8 reserved and 9 * 8, 84 in all.
        for (int c = 0; c < kSelectiveColours; ++c) {
            put16(b, a.selectiveCyan.value(c));
            put16(b, a.selectiveMagenta.value(c));
            put16(b, a.selectiveYellow.value(c));
            put16(b, a.selectiveBlack.value(c));
        }
        return b;
    // These kinds go back as the bytes they were read from. A change to the decoded fields, such
    // as filterColor, mixer or gradient, does not reach the file unless keptBlock is changed too.
    case psd_layer_type_photo_filter:
    case psd_layer_type_channel_mixer:
    case psd_layer_type_color_lookup:
    case psd_layer_type_gradient_map:
        return a.keptBlock;
    default:
        return b;
    }
}

// Writes the same settings as the "brit" branch of write(), plus the legacy flag, as the
// descriptor that read() takes under "CgEd".
QByteArray writeCurrentBrightness(const PSDAdjustmentData &a)
{
    PsdValue d = PsdValue::object();
    d.set(k("Vrsn"), PsdValue::integer(1));
    d.set(k("Brgh"), PsdValue::integer(a.brightness));
    d.set(k("Cntr"), PsdValue::integer(a.contrast));
    d.set(k("means"), PsdValue::integer(a.mean));
    d.set(k("Lab "), PsdValue::boolean(a.labOnly));
    d.set(k("useLegacy"), PsdValue::boolean(a.brightnessLegacy));
    d.set(k("Auto"), PsdValue::boolean(false));
    return descriptorBlock(d);
}

// Fills `a` from the block and returns whether the stream is still good. Settings the block lacks
// may keep the value already in `a`, so the caller provides the defaults. On false some fields may
// already have been replaced.
bool read(const QByteArray &key, PsdStream &s, PSDAdjustmentData &a)
{
    const psd_layer_type kind = kindOf(key);
    switch (kind) {
    case psd_layer_type_solid_color: {
        const PsdValue d = readDescriptorBlock(s);
        a.fillColor = colorOf(d.value(k("Clr ")));
        break;
    }
    case psd_layer_type_gradient_fill: {
        const PsdValue d = readDescriptorBlock(s);
        a.gradient = gradientOf(d.value(k("Grad")));
        a.gradientAngle = PsdFormat::bounded(d.value(k("Angl")).toDouble(), PsdFormat::kMaxGradientAngle, 0);
        a.gradientType = gradientTypeOf(d.value(k("Type")).toString());
        // Packs the two switches as readGradientMap does, bit 0 for reverse and bit 1 for dither.
        a.gradientFlags = quint16((d.value(k("Rvrs")).toBool() ? 1 : 0) | (d.value(k("Dthr")).toBool() ? 2 : 0));
        // Newer writers spell the key out.
        if (d.contains(k("gs99")))
            a.gradientMethod = d.value(k("gs99")).toString().toLatin1();
        else if (d.contains(k("gradientsInterpolationMethod")))
            a.gradientMethod = d.value(k("gradientsInterpolationMethod")).toString().toLatin1();
        // A missing alignment key counts as on, and a missing scale leaves the one already in `a`.
        a.gradientAlign = d.contains(k("Algn")) ? d.value(k("Algn")).toBool() : 1;
        if (d.contains(k("Scl ")))
            a.gradientScale = PsdFormat::bounded(d.value(k("Scl ")).toDouble(), PsdFormat::kMaxGradientScale, a.gradientScale);
        a.gradientOffsetX = PsdFormat::bounded(d.at(k("Ofst/Hrzn")).toDouble(), PsdFormat::kMaxGradientOffset, 0);
        a.gradientOffsetY = PsdFormat::bounded(d.at(k("Ofst/Vrtc")).toDouble(), PsdFormat::kMaxGradientOffset, 0);
        break;
    }
    case psd_layer_type_pattern_fill: {
        const PsdValue d = readDescriptorBlock(s);
        readPattern(d.value(k("Ptrn")), a.pattern);
        // The link, like the gradient's alignment, is taken as on when its key is missing.
        a.patternLinked = d.contains(k("Lnkd")) ? d.value(k("Lnkd")).toBool() : 1;
        if (d.contains(k("Scl ")))
            a.patternScale = d.value(k("Scl ")).toDouble();
        a.patternAngle = d.value(k("Angl")).toDouble();
        a.patternPhaseX = d.at(k("phase/Hrzn")).toDouble();
        a.patternPhaseY = d.at(k("phase/Vrtc")).toDouble();
        break;
    }
    case psd_layer_type_brightness_contrast:
        if (key == "CgEd") {
            // The newer form, a descriptor beside (or instead of) the old block.
            const PsdValue d = readDescriptorBlock(s);
            // These are the same fields the older block fills, so when both blocks are read into
            // one `a` the later one decides.
            a.brightness = qint16(d.value(k("Brgh")).toInt());
            a.contrast = qint16(d.value(k("Cntr")).toInt());
            if (d.contains(k("means")))
                a.mean = qint16(d.value(k("means")).toInt());
            a.labOnly = d.value(k("Lab ")).toBool();
            // A descriptor without the key is taken as using the legacy method.
            a.brightnessLegacy = d.contains(k("useLegacy")) ? d.value(k("useLegacy")).toBool() : 1;
            break;
        }
        a.brightness = s.i16();
        a.contrast = s.i16();
        a.mean = s.i16();
        a.labOnly = s.u8();
        break;
    case psd_layer_type_levels: {
        s.u16();
        // Each record is five 16-bit values, ten bytes. The check covers all the records at once,
        // so a short block leaves the levels as they were.
        if (!s.need(qint64(PSDAdjustmentData::kLevelRecords) * 10, QStringLiteral("Levels")))
            return false;
        for (PSDLevelRecord &r : a.levels) {
            r.inputFloor = s.i16();
            r.inputCeiling = s.i16();
            r.outputFloor = s.i16();
            r.outputCeiling = s.i16();
            r.gamma = s.u16() / kGammaScale;
        }
        a.levelCount = PSDAdjustmentData::kLevelRecords;
        break;
    }
    case psd_layer_type_curves: {
        s.u8();
        a.curveVersion = s.u16();
        a.channelBitmap = s.u32();
        a.curves.clear();
        // The block gives no channel numbers here: each set bit, from the lowest up, owns the next
        // curve. A bitmap of 5 means that the first curve is for channel 0 and the second for
        // channel 2.
        for (int ch = 0; ch < kMaxCurveChannels && s.ok(); ++ch) {
            if (!(a.channelBitmap & (1u << ch)))
                continue;
            PSDCurve c;
            c.channel = ch;
            if (readCurve(s, c))
                a.curves << c;
        }
        a.extraCurves.clear();
        a.extraCurveCount = 0;
        // Ten bytes are the header of the second list: 4 for the key, 2 for the version and 4 for
        // the count. Fewer bytes, or another key, mean there is no such list, and that is not an
        // error.
        if (s.ok() && s.left() >= 10) {
            if (s.key() != "Crv ")
                break;
            a.extraCurveVersion = s.u16();
            const quint32 count = s.u32();
            // A curve takes at least four bytes, its channel and its point count, so a count that
            // needs more than what is left is refused before the loop.
            if (count > quint32(kMaxCurveChannels) || qint64(count) * 4 > s.left())
                return s.fail(QStringLiteral("Curves block of %1 curves").arg(count));
            a.extraCurveCount = int(count);
            for (quint32 i = 0; i < count && s.ok(); ++i) {
                PSDCurve c;
                c.channel = s.u16();
                if (readCurve(s, c))
                    a.extraCurves << c;
            }
        }
        break;
    }
    case psd_layer_type_exposure:
        s.u16();
        a.exposure = readFloat(s);
        a.exposureOffset = readFloat(s);
        a.exposureGamma = readFloat(s);
        break;
    case psd_layer_type_vibrance: {
        const PsdValue d = readDescriptorBlock(s);
        a.vibrance = qint16(d.value(k("vibrance")).toInt());
        a.saturation = qint16(d.value(k("Strt")).toInt());
        break;
    }
    case psd_layer_type_hue_saturation:
    case psd_layer_type_hue_saturation_old:
        a.hueVersion = s.u16();
        a.colorize = s.u8();
        s.u8();
        for (qint16 &v : a.colorization)
            v = s.i16();
        for (qint16 &v : a.master)
            v = s.i16();
        // Reads a fixed six ranges, so a.ranges must have room for that many.
        for (int r = 0; r < kHueRanges; ++r) {
            for (qint16 &v : a.ranges[r].values)
                v = s.i16();
        }
        break;
    case psd_layer_type_color_balance:
        for (qint16 *group : {a.shadows, a.midtones, a.highlights}) {
            for (int i = 0; i < 3; ++i)
                group[i] = s.i16();
        }
        a.preserveLuminosity = s.u8();
        break;
    case psd_layer_type_black_white: {
        const PsdValue d = readDescriptorBlock(s);
        // Must stay in the order of the table in write(), since only the position ties a key to
        // its weight.
        static const char *const keys[] = {"Rd  ", "Yllw", "Grn ", "Cyn ", "Bl  ", "Mgnt"};
        for (int i = 0; i < 6; ++i)
            a.bwWeights[i] = qint16(d.value(k(keys[i])).toInt());
        a.useTint = d.value(k("useTint")).toBool();
        a.tintColor = colorOf(d.value(k("tintColor")));
        a.bwPresetKind = d.value(k("bwPresetKind")).toInt();
        a.bwPresetFile = d.value(k("blackAndWhitePresetFileName")).toString();
        break;
    }
    case psd_layer_type_posterize:
        a.posterizeLevels = s.i16();
        break;
    case psd_layer_type_threshold:
        a.thresholdLevel = s.i16();
        break;
    case psd_layer_type_selective_color:
        a.selectiveVersion = s.u16();
        a.selectiveMethod = quint8(s.u16());
        // Passes over the reserved record of four 16-bit values that write() fills with zeros.
        s.skip(8);
        // The loop appends, so values from an earlier read have to go first; otherwise the new
        // ones would land beyond index 8 and never be written.
        a.selectiveCyan.clear();
        a.selectiveMagenta.clear();
        a.selectiveYellow.clear();
        a.selectiveBlack.clear();
        // Each record holds the four inks of one colour, so the lists grow together and the same
        // index in all four means the same colour.
        for (int c = 0; c < kSelectiveColours && s.ok(); ++c) {
            a.selectiveCyan << s.i16();
            a.selectiveMagenta << s.i16();
            a.selectiveYellow << s.i16();
            a.selectiveBlack << s.i16();
        }
        break;
    case psd_layer_type_photo_filter:
    case psd_layer_type_channel_mixer:
    case psd_layer_type_color_lookup:
    case psd_layer_type_gradient_map:
        // The rest of the block is taken before any decoding, so write() can return it whole,
        // including parts that readKept does not understand.
        a.keptBlock = s.bytes(s.left());
        readKept(key, a);
        break;
    default:
        // The plain invert has no settings.
        break;
    }
    Q_UNUSED(kSelectiveRecords)
    return s.ok();
}

} // namespace PsdAdjustmentCodec
