/*
 * Draws one effect layer onto an image in place. apply picks a routine by the type in the JSON;
 * most routines parse the text into the matching params object, bring its values into range and
 * hand them to an Fx function, a lookup table or a loop over the pixels. Fills instead replace the
 * image and need to know where the page lies in it. Where this code itself returns false, the
 * image has not been touched yet. The light tables and the cache of colour lookup tables are
 * shared between calls.
 */
#include "CEffectLayerAdjuster.h"
#include "EffectLimits.h"

#include "CCubicSplineData.h"
#include "CELBlackWhiteParams.h"
#include "CELBrightContrastParams.h"
#include "CELChannelMixerParams.h"
#include "CELColorLookupParams.h"
#include "CELColorBalanceParams.h"
#include "CELCurveParams.h"
#include "CELExposureParams.h"
#include "CELGradiantColorParams.h"
#include "CELGradientMapParams.h"
#include "CELHslAdjustParams.h"
#include "CELLevelParams.h"
#include "CELPatternParams.h"
#include "CELPhotoFilterParams.h"
#include "CELPosterizeParams.h"
#include "CELPureColorParams.h"
#include "CELSaturationParams.h"
#include "CELSelectiveColorParams.h"
#include "CELThresholdParams.h"
#include "QImageEx.h"
#include "fx/FxGradient.h"
#include "fx/FxTone.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCache>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>

#include <array>
#include <cmath>
#include <vector>

namespace {
using EffectLimits::kLevelMax;
using EffectLimits::kSliderRange;

constexpr int kMaxBalance = 100;
constexpr int kMaxDegrees = 360;
// Divides percentages into fractions, so 25 becomes 0.25.
constexpr double kFullScale = 100.0;

bool levels(const QString &json, QImage &image)
{
    // Only the first four of the five channel entries are drawn. Levels are scaled to fractions of
    // kLevelMax while gamma stays as it is, and a missing entry becomes neutral: low 0, gamma 1,
    // high 1.
    CELLevelParams p;
    p.fromJson(json);
    Fx::LevelGroup groups[4];
    for (int i = 0; i < 4; ++i)
        groups[i] = {p.lowInput.value(i) / kLevelMax, p.gamma.value(i, 1.0), p.highInput.value(i, kLevelMax) / kLevelMax,
                     p.lowOutput.value(i) / kLevelMax, p.highOutput.value(i, kLevelMax) / kLevelMax};
    return Fx::levels(image, groups[0], groups[1], groups[2], groups[3], nullptr);
}

// The old formula of files: contrast a straight line through the middle grey, steeper until
// at 100 it is a step. Raised, it works on the brightened values; lowered, it works first and
// the brightness is added after, so a lowered contrast never shrinks the brightness.
void legacyBrightnessTable(double bright, double contrast, uchar table[256])
{
    constexpr double kMiddle = 128.0, kFull = 100.0;
    const double c = std::clamp(contrast, -kFull, kFull);
    for (int i = 0; i < 256; ++i) {
        double v;
        // Contrast 100 needs its own branch, because the raising formula below divides by kFull -
        // c. At contrast 50 without brightness, level 160 becomes 32 * 100 / 50 + 128 = 192; at
        // contrast -50 with brightness 20, level 228 becomes 100 * 50 / 100 + 128 + 20 = 198.
        if (c >= kFull)
            v = i + bright >= kMiddle ? 255.0 : 0.0;
        else if (c < 0)
            v = (i - kMiddle) * (kFull + c) / kFull + kMiddle + bright;
        else
            v = (i + bright - kMiddle) * kFull / (kFull - c) + kMiddle;
        // Clamped before the cast, since a uchar would wrap 256 round to 0.
        table[i] = uchar(std::clamp(std::lround(v), 0L, 255L));
    }
}

// A natural cubic spline through knots whose x rises from 0 to 1: the curves the newer
// brightness and contrast of files bend the tones along.
class ToneSpline
{
public:
    // Needs at least two knots with strictly rising x, because the gaps between them are divisors.
    // For (0, 0), (0.4, 0.6), (1, 1) the slope change at the middle is 0.667 - 1.5 = -0.833,
    // giving a diagonal of 2, a right side of -5 and a bend of -2.5.
    explicit ToneSpline(std::vector<QPointF> knots)
        : m_knots(std::move(knots))
        , m_bend(m_knots.size(), 0.0)
    {
        // Second derivatives, zero at both ends, by one sweep down and one back.
        const size_t n = m_knots.size();
        std::vector<double> diagonal(n, 1.0), rhs(n, 0.0);
        // Each inner knot ties its bend to those of its two neighbours; subtracting a multiple of
        // the row before removes the left neighbour, so only the right one is left for the sweep
        // back.
        for (size_t i = 1; i + 1 < n; ++i) {
            const double left = m_knots[i].x() - m_knots[i - 1].x(), right = m_knots[i + 1].x() - m_knots[i].x();
            const double slope = (m_knots[i + 1].y() - m_knots[i].y()) / right - (m_knots[i].y() - m_knots[i - 1].y()) / left;
            // The first inner row has nothing to remove, as the bend at the end knot is 0.
            const double carried = i > 1 ? left / diagonal[i - 1] : 0.0;
            diagonal[i] = 2.0 * (left + right) - carried * left;
            rhs[i] = 6.0 * slope - carried * rhs[i - 1];
        }
        // Runs from n - 2 down to 1: the test comes before the decrement, so the unsigned index
        // stays in range, and with two knots the body does not run. The end bends keep their 0.
        for (size_t i = n - 1; i-- > 1;) {
            const double right = m_knots[i + 1].x() - m_knots[i].x();
            m_bend[i] = (rhs[i] - right * m_bend[i + 1]) / diagonal[i];
        }
    }

    // Finds the segment holding x, then adds the bend to the straight line between its knots. With
    // the three knots above, x = 0.2 lies halfway along the first segment: 0.3 from the line plus
    // 0.025 from the bend gives 0.325. An x outside the knots extends the first or last segment.
    double at(double x) const
    {
        size_t i = 1;
        while (i + 1 < m_knots.size() && x > m_knots[i].x())
            ++i;
        const QPointF &a = m_knots[i - 1], &b = m_knots[i];
        const double h = b.x() - a.x(), t = (x - a.x()) / h, u = 1.0 - t;
        return u * a.y() + t * b.y() + h * h / 6.0 * ((u * u * u - u) * m_bend[i - 1] + (t * t * t - t) * m_bend[i]);
    }

private:
    // Must stay declared before m_bend, whose initialiser reads the size of this member after the
    // knots have been moved in.
    std::vector<QPointF> m_knots;
    std::vector<double> m_bend;
};

// The newer formula of files keeps black and white: brightness lifts or drops one point of a
// curve off the diagonal, contrast pulls the quarter tones out along theirs (lowered, in, the
// light ones further than the dark), and the contrast curve works on the brightened tones.
void currentBrightnessTable(double bright, double contrast, uchar table[256])
{
    constexpr double kMiddle = 128.0 / 255.0, kQuarter = 64.0 / 255.0, kThreeQuarters = 192.0 / 255.0;
    // How far along the diagonal one step moves each point.
    constexpr double kRaise = 0.385, kLower = 0.27, kSteeper = 0.29, kFlatterDark = 0.36, kFlatterLight = 0.805;
    // Brightness 100 moves the middle point by 38.5 levels, so 89.5 comes out as 166.5 before
    // contrast. The limits on both sliders also keep the knots below in rising order, as
    // ToneSpline requires.
    const double b = std::clamp(bright, -150.0, 150.0) / 255.0 * (bright >= 0.0 ? kRaise : kLower);
    const double c = std::clamp(contrast, -50.0, 100.0) / 255.0;
    // Contrast 100 gives 29 levels on both sides: 93 goes to 64 and 163 to 192. Contrast -50 gives
    // -18 and -40.25, so 46 goes to 64 and 232.25 to 192.
    const double dark = c * (c >= 0.0 ? kSteeper : kFlatterDark), light = c * (c >= 0.0 ? kSteeper : kFlatterLight);
    const ToneSpline brighten({{0.0, 0.0}, {kMiddle - b, kMiddle + b}, {1.0, 1.0}});
    const ToneSpline steepen({{0.0, 0.0}, {kQuarter + dark, kQuarter}, {kThreeQuarters - light, kThreeQuarters}, {1.0, 1.0}});
    for (int i = 0; i < 256; ++i) {
        // A spline can swing past its knots, so the brightened tone is brought back to 0..1 before
        // the contrast curve reads it.
        const double v = steepen.at(std::clamp(brighten.at(i / 255.0), 0.0, 1.0));
        table[i] = uchar(std::clamp(std::lround(v * 255.0), 0L, 255L));
    }
}

// Settings that came from a file go through a 256-entry table by the old or the newer formula, the
// same table for all three colours; the program's own formula goes to Fx as an offset and a
// factor.
bool brightContrast(const QString &json, QImage &image)
{
    CELBrightContrastParams p;
    p.fromJson(json);
    if (p.formula != CELBrightContrastParams::OwnFormula) {
        uchar table[256];
        // NaN would pass through std::clamp and has no defined result in lround, so anything not
        // finite becomes 0 before a table is built.
        const double bright = std::isfinite(p.bright) ? p.bright : 0.0;
        const double contrast = std::isfinite(p.contrast) ? p.contrast : 0.0;
        if (p.formula == CELBrightContrastParams::FileLegacyFormula)
            legacyBrightnessTable(bright, contrast, table);
        else
            currentBrightnessTable(bright, contrast, table);
        return Fx::applyLuts(image, table, table, table, nullptr);
    }
    const int bright = CEffectLayerParams::boundedInt(p.bright, -kSliderRange, kSliderRange, 0);
    // A double copy, because std::clamp needs its arguments in one type and the factor below must
    // keep its fraction. That factor is 0 at -range, 1 at contrast 0 and 2 at +range.
    const double range = kSliderRange;
    const double contrast = std::isfinite(p.contrast) ? std::clamp(p.contrast, -range, range) : 0.0;
    return Fx::brightnessContrast(image, bright, (range + contrast) / range, nullptr);
}

bool colorBalance(const QString &json, QImage &image)
{
    CELColorBalanceParams p;
    p.fromJson(json);
    // Rounds no further than the balance limits allow: each slider reaches Fx as a whole number
    // within -100..100, with 0 as the fallback.
    auto level = [](double v) { return CEffectLayerParams::boundedInt(v, -kMaxBalance, kMaxBalance, 0); };
    Fx::ToneBalance b;
    // In each array index 0 is shadows, 1 midtones and 2 highlights.
    b.cyanRed[0] = level(p.cyanShadows);
    b.cyanRed[1] = level(p.cyanMidtones);
    b.cyanRed[2] = level(p.cyanHighlights);
    b.magentaGreen[0] = level(p.magentaShadows);
    b.magentaGreen[1] = level(p.magentaMidtones);
    b.magentaGreen[2] = level(p.magentaHighlights);
    b.yellowBlue[0] = level(p.yellowShadows);
    b.yellowBlue[1] = level(p.yellowMidtones);
    b.yellowBlue[2] = level(p.yellowHighlights);
    b.preserveLuminosity = p.preserveLuminosity;
    return Fx::colorBalance(image, b, nullptr);
}

bool curve(const QString &json, QImage &image)
{
    CELCurveParams p;
    p.fromJson(json);
    uchar tables[4][256];
    // One table per curve, each from a fresh spline so that no nodes carry over from the curve
    // before.
    for (int c = 0; c < 4; ++c) {
        CCubicSplineData spline;
        spline.setNatural(p.natural);
        spline.setKeyNodesForModel(p.points.value(c));
        QMap<int, int> map;
        spline.getColorMap(map);
        // A level the map lacks stays itself, and results are clamped before the cast so they
        // cannot wrap.
        for (int i = 0; i < 256; ++i)
            tables[c][i] = uchar(std::clamp(map.value(i, i), 0, 255));
    }
    return Fx::curves(image, tables[0], tables[1], tables[2], tables[3], nullptr);
}

bool hsl(const QString &json, QImage &image)
{
    CELHslAdjustParams p;
    p.fromJson(json);
    // Turns a seven-number record into a HueRange by position, so the order of the record and of
    // the struct's fields must agree. Missing numbers count as 0.
    auto range = [](const QVector<double> &v) {
        auto at = [&](int i) { return CEffectLayerParams::boundedInt(v.value(i), -kMaxDegrees, kMaxDegrees, 0); };
        return Fx::HueRange{at(0), at(1), at(2), at(3), at(4), at(5), at(6)};
    };
    QVector<Fx::HueRange> ranges;
    // Colorize replaces the whole list of ranges with its single record; otherwise the records go
    // over in their stored order, master first.
    if (p.colorize) {
        ranges.append(range(p.paramDataColorize));
    } else {
        // qAsConst keeps the loop from detaching, and so copying, the vector.
        for (const QVector<double> &row : qAsConst(p.paramData))
            ranges.append(range(row));
    }
    return Fx::hslRanges(image, ranges, p.colorize, nullptr);
}

// Where a fill goes: the page's pixels as the picture shows them, and the fill's rectangle.
struct FillPlace
{
    QTransform pageToPicture;
    QRectF rect;
    // The box an unaligned gradient is laid out in; when empty, the fill's rectangle serves
    // instead.
    QRectF page;
};

// The fills replace what lies below: their own pixels inside their rectangle, nothing outside.
void fillWith(QImage &image, const QBrush &brush, const FillPlace &place)
{
    // Wipes what lay below, alpha included, so the brush lands on empty pixels and everything
    // outside the rectangle stays transparent.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setTransform(place.pageToPicture);
    painter.fillRect(place.rect, brush);
}

// A params' gradient: its stops and how they mix.
Fx::GradientRamp rampOf(const QString &stops, int method, double smoothness, bool dither)
{
    // Smoothness comes as a percentage and leaves as a fraction.
    return {Fx::readGradientStops(stops), Fx::gradientMixOf(method), smoothness / kFullScale, dither};
}

// A gradient fill: its style about a centre (the box's, moved by the offset its points
// give) along its angle, its half length half the line across the rectangle along that
// angle times its scale.
bool gradient(const QString &json, QImage &image, const FillPlace &place)
{
    CELGradiantColorParams p;
    p.fromJson(json);
    Fx::GradientShape shape;
    shape.style = Fx::gradientStyleOf(p.type);
    shape.angle = std::isfinite(p.angle) ? p.angle : 0.0;
    // A scale that is zero, negative or not finite counts as 100 percent, so the shape does not
    // collapse; 50 gives 0.5.
    shape.scale = (std::isfinite(p.scale) && p.scale > 0 ? p.scale : kFullScale) / kFullScale;
    const QPointF centreInBox = Fx::gradientCentreInBox(shape.style, p.beginPos, p.endPos);
    // Unaligned, the gradient spans the page box and the rectangle shows only its part of it;
    // aligned, it spans the rectangle itself.
    const QRectF &r = p.align || place.page.isEmpty() ? place.rect : place.page;
    // The centre is a fraction of the box: 0.5 in a box starting at 10 and 200 wide lands at 110.
    shape.centre = QPointF(r.left() + centreInBox.x() * r.width(), r.top() + centreInBox.y() * r.height());
    shape.box = r;
    // A deeper document shows no dither.
    Fx::GradientRamp ramp = rampOf(p.stops, p.method, p.smoothness,
                                   p.dither && p.depth <= CELGradiantColorParams::kByteDepth);
    // A document of light holds its stops as light and mixes them so, whatever the method.
    if (p.depth >= CELGradiantColorParams::kLightDepth) {
        // The stops must be converted before the GradientTable is built from the ramp below.
        for (Fx::GradientStop &stop : ramp.stops)
            stop.colour = CEffectLayerParams::shownColour(stop.colour, p.depth);
        ramp.mix = Fx::GradientMix::LinearLight;
    }
    Fx::paintGradient(image, Fx::GradientTable(ramp), shape, place.pageToPicture, place.rect);
    return true;
}

bool pattern(const QString &json, QImage &image, const FillPlace &place)
{
    CELPatternParams p;
    p.fromJson(json);
    // The document names the file: read within the picture limits.
    QImageEx tile;
    // Checked before the fill wipes the image, so a missing or unreadable texture leaves it as it
    // was.
    if (p.texturefile.isEmpty() || !tile.load(p.texturefile))
        return false;
    // Held within 1 to 1000 percent, so 250 draws the tile at 2.5 times its size; a scale that is
    // not positive and finite draws it at its own size.
    const double scale = std::isfinite(p.scale) && p.scale > 0 ? std::clamp(p.scale, 1.0, 1000.0) / 100.0 : 1.0;
    QBrush brush(tile);
    // The painter's page transform applies on top of the brush's, so tiles follow the page's zoom
    // and start from the page origin, not the rectangle's corner.
    brush.setTransform(QTransform::fromScale(scale, scale).rotate(std::isfinite(p.angle) ? p.angle : 0.0));
    fillWith(image, brush, place);
    return true;
}

// Parses the JSON into a fresh params object, letting callers keep the result const.
template <typename Params>
Params paramsOf(const QString &json)
{
    Params p;
    p.fromJson(json);
    return p;
}

bool selectiveColor(const QString &json, QImage &image)
{
    const auto p = paramsOf<CELSelectiveColorParams>(json);
    Fx::CmykShift families[CELSelectiveColorParams::FamilyCount];
    for (int i = 0; i < CELSelectiveColorParams::FamilyCount; ++i) {
        // Shifts go over in the order of the Family enum, and a family without an entry gets a
        // zero shift.
        const CELSelectiveColorParams::Cmyk c = p.colors.value(i);
        families[i] = {c.c, c.m, c.y, c.k};
    }
    return Fx::selectiveColor(image, families, p.method == 0, nullptr);
}

bool blackWhite(const QString &json, QImage &image)
{
    const auto p = paramsOf<CELBlackWhiteParams>(json);
    // Order matters: the array carries the six hue weights by position only. With tint off, an
    // invalid colour is passed in place of the tint.
    const double weights[6] = {p.reds, p.yellows, p.greens, p.cyans, p.blues, p.magentas};
    return Fx::blackWhite(image, weights, p.tint ? p.tintColor : QColor(), nullptr);
}

// Each pixel's colour through f(r, g, b) in 0..1; transparency kept.
template<class F>
void eachColour(QImage &image, F f)
{
    // Rows are read as QRgb, so the image must be Format_ARGB32, which apply checks. f rewrites
    // the three values in place and may overshoot, as they are clamped before rounding: 0.5
    // becomes 127.5 and then 128.
    for (int y = 0; y < image.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            double c[3] = {qRed(row[x]) / 255.0, qGreen(row[x]) / 255.0, qBlue(row[x]) / 255.0};
            f(c);
            auto byte = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
            row[x] = qRgba(byte(c[0]), byte(c[1]), byte(c[2]), qAlpha(row[x]));
        }
    }
}

// The luminosity blend's lightness, as the compositing formulas define it.
double lum(const double c[3]) { return 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2]; }

// Light levels of the 256 encoded ones, and the encoded level nearest each of kLightSteps + 1
// evenly spaced light levels: finer than a level even in the darkest tones.
constexpr int kLightSteps = 65535;

const std::array<float, 256> &lightOfLevel()
{
    // Built once on first use; C++ makes the initialisation of a local static wait for the first
    // thread.
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = float(Fx::linearOfSrgb(i / 255.0));
        return t;
    }();
    return table;
}

const std::vector<uchar> &levelOfLight()
{
    static const std::vector<uchar> table = [] {
        // One entry more than there are steps, so that light 1.0 has index 65535. By the sRGB
        // curve level 1 is about 0.0003 of full light, near index 20, which keeps the darkest
        // levels apart.
        std::vector<uchar> t(kLightSteps + 1);
        for (int i = 0; i <= kLightSteps; ++i)
            t[size_t(i)] = uchar(std::lround(std::clamp(Fx::srgbOfLinear(double(i) / kLightSteps), 0.0, 1.0) * 255.0));
        return t;
    }();
    return table;
}

// The filter's colour multiplied into the light at its density, as a glass filter darkens
// what passes; where asked, the light is scaled back to its luminance, keeping the tint.
bool photoFilter(const QString &json, QImage &image)
{
    const auto p = paramsOf<CELPhotoFilterParams>(json);
    if (!p.color.isValid())
        return false;
    const double density = std::clamp(std::isfinite(p.density) ? p.density : 0.0, 0.0, kFullScale) / kFullScale;
    // Slides from 1, which lets all light through, towards the filter's own light: a channel of
    // light 0.2 at density 25 passes 1 - 0.8 * 0.25 = 0.8.
    const double pass[3] = {1.0 + (Fx::linearOfSrgb(p.color.redF()) - 1.0) * density,
                            1.0 + (Fx::linearOfSrgb(p.color.greenF()) - 1.0) * density,
                            1.0 + (Fx::linearOfSrgb(p.color.blueF()) - 1.0) * density};
    // Luminance weights for linear light; they differ from those in lum, which serve the blend
    // formula.
    constexpr double kRed = 0.2126, kGreen = 0.7152, kBlue = 0.0722;
    const std::array<float, 256> &light = lightOfLevel();
    const std::vector<uchar> &level = levelOfLight();
    // Clamps first, so light scaled past 1 becomes level 255 and the index stays inside the table.
    const auto encoded = [&](double v) { return level[size_t(std::lround(std::clamp(v, 0.0, 1.0) * kLightSteps))]; };
    for (int y = 0; y < image.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double r = light[size_t(qRed(row[x]))], g = light[size_t(qGreen(row[x]))], b = light[size_t(qBlue(row[x]))];
            double out[3] = {r * pass[0], g * pass[1], b * pass[2]};
            if (p.preserveLuminosity) {
                const double after = kRed * out[0] + kGreen * out[1] + kBlue * out[2];
                // Black has no luminance to restore, and the test avoids dividing by 0. A grey of
                // light 0.5 through passes of 1, 0.8 and 0.5 drops to a luminance of 0.41, so all
                // channels are scaled by about 1.22.
                const double scale = after > 0.0 ? (kRed * r + kGreen * g + kBlue * b) / after : 1.0;
                for (double &v : out)
                    v *= scale;
            }
            row[x] = qRgba(encoded(out[0]), encoded(out[1]), encoded(out[2]), qAlpha(row[x]));
        }
    }
    return true;
}

bool channelMixer(const QString &json, QImage &image)
{
    const auto p = paramsOf<CELChannelMixerParams>(json);
    constexpr int kSize = CELChannelMixerParams::RowSize;
    eachColour(image, [&](double c[3]) {
        double out[3];
        for (int o = 0; o < 3; ++o) {
            // In monochrome all three outputs use the first row, which makes them equal and the
            // pixel grey.
            const int row = (p.monochrome ? 0 : o) * kSize;
            // Three weights and a constant, all in percent: weights 50, 50, 0 and constant 10 turn
            // red 0.4 and green 0.8 into (20 + 40 + 10) / 100 = 0.7.
            out[o] = (c[0] * p.matrix[row] + c[1] * p.matrix[row + 1] + c[2] * p.matrix[row + 2] + p.matrix[row + 3])
                     / kFullScale;
        }
        // Copied only after the loop, as each output needs all three original inputs.
        std::copy(out, out + 3, c);
    });
    return true;
}

bool gradientMap(const QString &json, QImage &image)
{
    const auto p = paramsOf<CELGradientMapParams>(json);
    // A map uses only the stops; mixing is fixed to Classic, with no smoothness or dither.
    const Fx::GradientTable table(rampOf(p.stops, int(Fx::GradientMix::Classic), 0, false));
    if (table.isEmpty())
        return false;
    eachColour(image, [&](double c[3]) {
        double lightness = lum(c);
        // Linear light weighs the channels after decoding, which gives the mid tones a lower
        // position on the gradient than their encoded values would.
        if (p.linearLight) {
            const double linear[3] = {Fx::linearOfSrgb(c[0]), Fx::linearOfSrgb(c[1]), Fx::linearOfSrgb(c[2])};
            lightness = lum(linear);
        }
        // Reverse swaps the ends, so white reads position 0 instead of 1.
        const double t = std::clamp(p.reverse ? 1.0 - lightness : lightness, 0.0, 1.0);
        // Only the colour is taken; the pixel keeps its own alpha through eachColour.
        const QRgb colour = table.at(t);
        c[0] = qRed(colour) / 255.0;
        c[1] = qGreen(colour) / 255.0;
        c[2] = qBlue(colour) / 255.0;
    });
    return true;
}

// A three-dimensional table of the cube text form: size³ entries, red running fastest.
struct CubeTable {
    // 0 marks a table that could not be read.
    int size = 0;
    // Three floats per entry, so a table of size 33 holds 35937 entries and 107811 floats.
    QVector<float> entries;
};
// Tables larger than this many entries a side are not drawn.
constexpr int kMaxCubeSide = 65;

// Parses line by line and gives an empty table for anything it cannot take, never a partly filled
// one.
CubeTable cubeOf(const QByteArray &text)
{
    CubeTable cube;
    double low[3] = {0, 0, 0}, high[3] = {1, 1, 1};
    for (const QByteArray &raw : text.split('\n')) {
        // Also drops the carriage return of Windows line ends.
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith("TITLE"))
            continue;
        // simplified() turns runs of blanks and tabs into single spaces, so the split gives no
        // empty parts.
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.first() == "LUT_3D_SIZE") {
            // Text that is not a number reads as 0 and fails the lower limit. At least 2 a side
            // are needed, as colorLookup blends between neighbours. The upper limit also keeps the
            // products of sizes well within an int.
            cube.size = parts.value(1).toInt();
            if (cube.size < 2 || cube.size > kMaxCubeSide)
                return {};
            cube.entries.reserve(cube.size * cube.size * cube.size * 3);
            continue;
        }
        if (parts.first() == "DOMAIN_MIN" || parts.first() == "DOMAIN_MAX") {
            double *to = parts.first() == "DOMAIN_MIN" ? low : high;
            for (int i = 0; i < 3; ++i)
                to[i] = parts.value(i + 1).toDouble();
            continue;
        }
        // An entry needs exactly three finite numbers and must come after the size line; ok stops
        // the inner loop at the first bad one.
        bool ok = parts.size() == 3 && cube.size > 0;
        for (int i = 0; ok && i < 3; ++i) {
            const double v = parts.at(i).toDouble(&ok);
            ok = ok && std::isfinite(v);
            if (ok)
                cube.entries << float((v - low[i]) / (high[i] > low[i] ? high[i] - low[i] : 1.0));
        }
        // Anything else (a one-dimensional table, another form) is not this table.
        if (!ok || cube.entries.size() > cube.size * cube.size * cube.size * 3)
            return {};
    }
    // Surplus entries are refused while reading, so what is caught here is a missing size or a
    // table that ends early.
    if (cube.size == 0 || cube.entries.size() != cube.size * cube.size * cube.size * 3)
        return {};
    return cube;
}

bool colorLookup(const QString &json, QImage &image)
{
    // Redrawing a page reads the same large table again and again.
    static QMutex mutex;
    // With the default cost of 1 per insert, the cache holds four tables.
    static QCache<uint, CubeTable> tables(4);
    std::shared_ptr<CubeTable> cube;
    {
        const uint key = qHash(json);
        // Held through the parsing too, so two threads asking for the same new table do not both
        // read it; the pixel work runs after it is released.
        QMutexLocker lock(&mutex);
        if (CubeTable *kept = tables.object(key)) {
            // The cache owns its object and may delete it on a later insert, so each call takes
            // its own copy. The copy is cheap, because QVector shares its data until written to.
            cube = std::make_shared<CubeTable>(*kept);
        } else {
            cube = std::make_shared<CubeTable>(cubeOf(paramsOf<CELColorLookupParams>(json).table));
            // A table that failed to parse is kept as well, so its text is not parsed again while
            // it stays in the cache.
            tables.insert(key, new CubeTable(*cube));
        }
    }
    if (cube->size == 0)
        return false;
    const int n = cube->size;
    const float *e = cube->entries.constData();
    eachColour(image, [&](double c[3]) {
        int at[3], next[3];
        double f[3];
        for (int i = 0; i < 3; ++i) {
            // Places the channel on the grid: at size 33, 0.5 gives 16.
            const double v = std::clamp(c[i], 0.0, 1.0) * (n - 1);
            // Stops at n - 2 so the next neighbour exists: at size 33, full white gives position
            // 32, cell 31 and fraction 1, which takes the upper neighbour entirely.
            at[i] = std::min(n - 2, int(v));
            next[i] = at[i] + 1;
            f[i] = v - at[i];
        }
        double out[3] = {0, 0, 0};
        // Blends the eight corners of the cell; bits 1, 2 and 4 of corner choose the upper
        // neighbour in red, green and blue.
        for (int corner = 0; corner < 8; ++corner) {
            const int r = corner & 1 ? next[0] : at[0], g = corner & 2 ? next[1] : at[1], b = corner & 4 ? next[2] : at[2];
            // The eight weights add up to 1. With fractions 0.25, 0.5 and 0, corner 3 (upper red
            // and green) weighs 0.25 * 0.5 * 1 = 0.125.
            const double w = (corner & 1 ? f[0] : 1 - f[0]) * (corner & 2 ? f[1] : 1 - f[1]) * (corner & 4 ? f[2] : 1 - f[2]);
            // Red runs fastest, then green, then blue, matching the order in which cubeOf stored
            // the entries.
            const float *entry = e + (qint64(b) * n * n + qint64(g) * n + r) * 3;
            for (int i = 0; i < 3; ++i)
                out[i] += w * entry[i];
        }
        std::copy(out, out + 3, c);
    });
    return true;
}

} // namespace

bool CEffectLayerAdjuster::keepsAlpha(const QString &json) { return keepsAlphaOfType(CEffectLayerParams::typeOf(json)); }

// Fills put their own pixels in place of what lies below, so the old alpha does not survive them;
// a new kind of fill has to be listed here as well as in apply.
bool CEffectLayerAdjuster::keepsAlphaOfType(int type)
{
    switch (type) {
    case CEffectLayerParams::EL_PureColor:
    case CEffectLayerParams::EL_GradiantColor:
    case CEffectLayerParams::EL_Pattern:
        return false;
    // Types that apply does not draw land here too, fitting since they leave the image alone.
    default:
        return true;
    }
}

bool CEffectLayerAdjuster::apply(const QString &json, QImage &below)
{
    // Without a placement, page units equal picture pixels and a fill covers the whole image.
    return apply(json, below, QTransform(), below.rect());
}

bool CEffectLayerAdjuster::apply(const QString &json, QImage &below, const QTransform &pageToPicture,
                                 const QRectF &fillRect, const QRectF &page)
{
    const FillPlace place{pageToPicture, fillRect, page};
    // The pixel loops read rows as QRgb with colour not multiplied by alpha, which is this format,
    // so other formats are turned away before anything is drawn.
    if (below.format() != QImage::Format_ARGB32)
        return false;
    // Text that is not an object has no type.
    switch (CEffectLayerParams::typeOf(json)) {
    case CEffectLayerParams::EL_Level: return levels(json, below);
    case CEffectLayerParams::EL_BrightContrast: return brightContrast(json, below);
    case CEffectLayerParams::EL_ColorBalance: return colorBalance(json, below);
    case CEffectLayerParams::EL_Curve: return curve(json, below);
    case CEffectLayerParams::EL_PureColor: {
        CELPureColorParams p;
        p.fromJson(json);
        // shownColor takes the depth into account, so a colour stored as light is painted as the
        // page shows it.
        fillWith(below, p.shownColor(), place);
        return true;
    }
    case CEffectLayerParams::EL_GradiantColor: return gradient(json, below, place);
    case CEffectLayerParams::EL_HslAdjust: return hsl(json, below);
    // Inverting has no settings, so the JSON is not parsed again.
    case CEffectLayerParams::EL_Reverse: return Fx::invert(below, nullptr);
    case CEffectLayerParams::EL_Pattern: return pattern(json, below, place);
    case CEffectLayerParams::EL_Posterize: {
        const auto p = paramsOf<CELPosterizeParams>(json);
        // The last argument is true for kDeepDepth alone; other depths use the ordinary path.
        return Fx::posterize(below, p.levels, nullptr, p.depth == CEffectLayerParams::kDeepDepth);
    }
    case CEffectLayerParams::EL_Threshold:
        return Fx::threshold(below, paramsOf<CELThresholdParams>(json).level, nullptr);
    case CEffectLayerParams::EL_Saturation: {
        const auto p = paramsOf<CELSaturationParams>(json);
        return Fx::vibrance(below, p.vibrance, p.saturation, nullptr);
    }
    case CEffectLayerParams::EL_Exposure: {
        const auto p = paramsOf<CELExposureParams>(json);
        return Fx::exposure(below, p.exposure, p.offset, p.gamma, nullptr);
    }
    case CEffectLayerParams::EL_SelectiveColor: return selectiveColor(json, below);
    case CEffectLayerParams::EL_BlackWhite: return blackWhite(json, below);
    case CEffectLayerParams::EL_PhotoFilter: return photoFilter(json, below);
    case CEffectLayerParams::EL_ChannelMixer: return channelMixer(json, below);
    case CEffectLayerParams::EL_GradientMap: return gradientMap(json, below);
    case CEffectLayerParams::EL_ColorLookup: return colorLookup(json, below);
    // A type without a routine leaves the image as it is and reports false.
    default:
        return false;
    }
}
