#include "FxGradient.h"

#include "FxTone.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Fx {

namespace {

constexpr int kSteps = 1024;
constexpr double kDegreesPerTurn = 360.0;
constexpr double kHalfMix = 0.5;
// A midpoint at the very end would divide by nothing: it stays this near.
constexpr double kMidpointReach = 0.01;
// A point in parts of the box; a document may say anything, so it stays this many boxes near.
constexpr double kMaxBoxReach = 1000.0;
// Ordered dithering: a 4 × 4 threshold matrix of sixteen levels.
constexpr int kDitherSide = 4;
constexpr int kDitherLevels = kDitherSide * kDitherSide;
constexpr int kDitherMatrix[kDitherLevels] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};

const QString kPosition = QStringLiteral("position");
const QString kColour = QStringLiteral("color");
const QString kMidpoint = QStringLiteral("midpoint");

double bounded(double v, double low, double high, double fallback)
{
    return std::isfinite(v) ? std::clamp(v, low, high) : fallback;
}

// The colour in the space the ramp mixes in, straight alpha last.
struct Mixed
{
    double c[4];
};

double cubeRoot(double v) { return std::cbrt(v); }

Mixed toSpace(const QColor &colour, GradientMix mix)
{
    const double r = colour.redF(), g = colour.greenF(), b = colour.blueF(), a = colour.alphaF();
    if (mix == GradientMix::Classic)
        return {{r, g, b, a}};
    const double lr = linearOfSrgb(r), lg = linearOfSrgb(g), lb = linearOfSrgb(b);
    if (mix == GradientMix::LinearLight)
        return {{lr, lg, lb, a}};
    // Oklab, from linear sRGB.
    const double l = cubeRoot(0.4122214708 * lr + 0.5363325363 * lg + 0.0514459929 * lb);
    const double m = cubeRoot(0.2119034982 * lr + 0.6806995451 * lg + 0.1073969566 * lb);
    const double s = cubeRoot(0.0883024619 * lr + 0.2817188376 * lg + 0.6299787005 * lb);
    return {{0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
             1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
             0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s, a}};
}

// Back to straight sRGB in 0..255.
void fromSpace(const Mixed &v, GradientMix mix, float out[4])
{
    double r = v.c[0], g = v.c[1], b = v.c[2];
    if (mix == GradientMix::Perceptual) {
        const double l = std::pow(v.c[0] + 0.3963377774 * v.c[1] + 0.2158037573 * v.c[2], 3.0);
        const double m = std::pow(v.c[0] - 0.1055613458 * v.c[1] - 0.0638541728 * v.c[2], 3.0);
        const double s = std::pow(v.c[0] - 0.0894841775 * v.c[1] - 1.2914855480 * v.c[2], 3.0);
        r = 4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s;
        g = -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s;
        b = -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s;
    }
    if (mix != GradientMix::Classic) {
        r = srgbOfLinear(std::clamp(r, 0.0, 1.0));
        g = srgbOfLinear(std::clamp(g, 0.0, 1.0));
        b = srgbOfLinear(std::clamp(b, 0.0, 1.0));
    }
    const double channels[4] = {r, g, b, v.c[3]};
    for (int i = 0; i < 4; ++i)
        out[i] = float(std::clamp(channels[i], 0.0, 1.0) * 255.0);
}

// How far from one stop to the next (0..1) the colours have mixed at u of the way.
double mixedShare(double u, double midpoint, double smoothness)
{
    const double m = std::clamp(midpoint, kMidpointReach, 1.0 - kMidpointReach);
    const double w = u < m ? kHalfMix * u / m : kHalfMix + kHalfMix * (u - m) / (1.0 - m);
    const double eased = w * w * (3.0 - 2.0 * w);
    // Full smoothness goes half way from the straight line to the eased curve.
    return w + smoothness * kHalfMix * (eased - w);
}

bool plain(const GradientRamp &ramp)
{
    return ramp.mix == GradientMix::Classic && ramp.smoothness <= 0 && !ramp.dither
           && std::all_of(ramp.stops.cbegin(), ramp.stops.cend(),
                          [](const GradientStop &s) { return s.midpoint == kHalfMix; });
}

// Straight runs between stops, as the painter's own gradients draw them.
QVector<QRgb> plainColours(const QVector<GradientStop> &stops)
{
    QLinearGradient ramp(0, 0, kSteps, 0);
    // Colour and opacity mix apart, as files mix them and as the exact runs do.
    ramp.setInterpolationMode(QGradient::ComponentInterpolation);
    // Each stop goes in before those at its place, so those given last go in first.
    for (auto s = stops.crbegin(); s != stops.crend(); ++s)
        ramp.setColorAt(s->position, s->colour);
    QImage line(kSteps, 1, QImage::Format_ARGB32);
    line.fill(Qt::transparent);
    QPainter(&line).fillRect(line.rect(), ramp);
    const QRgb *pixels = reinterpret_cast<const QRgb *>(line.constScanLine(0));
    return QVector<QRgb>(pixels, pixels + kSteps);
}

QVector<float> exactColours(const GradientRamp &ramp)
{
    const QVector<GradientStop> &stops = ramp.stops;
    QVector<Mixed> spaced;
    for (const GradientStop &s : stops)
        spaced << toSpace(s.colour, ramp.mix);
    const double smoothness = bounded(ramp.smoothness, 0.0, 1.0, 0.0);
    QVector<float> out(kSteps * 4);
    int next = 0;
    for (int i = 0; i < kSteps; ++i) {
        const double t = (i + kHalfMix) / kSteps;
        while (next < stops.size() && stops.at(next).position <= t)
            ++next;
        Mixed v;
        if (next == 0) {
            v = spaced.first();
        } else if (next == stops.size()) {
            v = spaced.last();
        } else {
            const GradientStop &from = stops.at(next - 1), &to = stops.at(next);
            const double u = (t - from.position) / (to.position - from.position);
            const double f = mixedShare(u, from.midpoint, smoothness);
            for (int c = 0; c < 4; ++c)
                v.c[c] = spaced.at(next - 1).c[c] + (spaced.at(next).c[c] - spaced.at(next - 1).c[c]) * f;
        }
        fromSpace(v, ramp.mix, out.data() + i * 4);
    }
    return out;
}

// Places along a shape's stops, its angle worked out once.
class Placer
{
public:
    explicit Placer(const GradientShape &shape)
        : m_style(shape.style), m_centre(shape.centre)
    {
        const double radians = (std::isfinite(shape.angle) ? shape.angle : 0.0) * M_PI / 180.0;
        m_cos = std::cos(radians);
        m_sin = std::sin(radians);
        m_half = 0.5 * lineAcross(shape.box.size()) * (std::isfinite(shape.scale) ? shape.scale : 1.0);
    }

    // False when the shape reaches nowhere (no length, or no number).
    bool reaches() const { return m_half > 0 && std::isfinite(m_half); }

    double at(const QPointF &point) const
    {
        if (!reaches())
            return 0.0;
        const QPointF v = (point - m_centre) / m_half;
        // Along the angle (y grows downwards) and a quarter turn to its left.
        const double along = v.x() * m_cos - v.y() * m_sin;
        const double across = -v.x() * m_sin - v.y() * m_cos;
        switch (m_style) {
        case GradientStyle::Radial: return std::hypot(along, across);
        case GradientStyle::Angle: {
            // A clockwise sweep on the page from the angle's direction, as writers draw it.
            const double turned = std::atan2(-across, along) * kDegreesPerTurn / (2 * M_PI);
            return std::fmod(turned + kDegreesPerTurn, kDegreesPerTurn) / kDegreesPerTurn;
        }
        case GradientStyle::Reflected: return std::abs(along);
        case GradientStyle::Diamond: return std::abs(along) + std::abs(across);
        default: return (along + 1.0) / 2.0;
        }
    }

private:
    // How long the line through the box's middle along the angle runs inside the box: the
    // gradient's full length, as files draw it whatever the angle.
    double lineAcross(const QSizeF &box) const
    {
        const double c = std::abs(m_cos), s = std::abs(m_sin);
        const double acrossWidth = c > kStraight ? box.width() / c : std::numeric_limits<double>::infinity();
        const double acrossHeight = s > kStraight ? box.height() / s : std::numeric_limits<double>::infinity();
        return std::min(acrossWidth, acrossHeight);
    }

    // Below this a cosine or sine is taken for none: the line runs along the other side.
    static constexpr double kStraight = 1e-9;

    GradientStyle m_style;
    QPointF m_centre;
    double m_cos = 1, m_sin = 0, m_half = 0;
};

} // namespace

GradientStyle gradientStyleOf(int number)
{
    return number >= int(GradientStyle::Linear) && number <= int(GradientStyle::Diamond) ? GradientStyle(number)
                                                                                         : GradientStyle::Linear;
}

GradientMix gradientMixOf(int number)
{
    return number >= int(GradientMix::Classic) && number <= int(GradientMix::Perceptual) ? GradientMix(number)
                                                                                         : GradientMix::Classic;
}

QVector<GradientStop> readGradientStops(const QString &text)
{
    QVector<GradientStop> stops;
    for (const QJsonValue &v : QJsonDocument::fromJson(text.toUtf8()).array()) {
        const QJsonObject o = v.toObject();
        GradientStop stop;
        stop.colour = QColor(o.value(kColour).toString());
        if (!stop.colour.isValid())
            continue;
        stop.position = bounded(o.value(kPosition).toDouble(), 0.0, 1.0, 0.0);
        stop.midpoint = bounded(o.value(kMidpoint).toDouble(kHalfMix), 0.0, 1.0, kHalfMix);
        stops << stop;
    }
    std::stable_sort(stops.begin(), stops.end(),
                     [](const GradientStop &l, const GradientStop &r) { return l.position < r.position; });
    return stops;
}

QString gradientStopText(const QVector<GradientStop> &stops)
{
    QJsonArray list;
    for (const GradientStop &s : stops) {
        QJsonObject o{{kPosition, s.position}, {kColour, s.colour.name(QColor::HexArgb)}};
        // The even midpoint is left out: the text stays what it was before midpoints were kept.
        if (s.midpoint != kHalfMix)
            o.insert(kMidpoint, s.midpoint);
        list << o;
    }
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

GradientTable::GradientTable(const GradientRamp &ramp)
{
    if (ramp.stops.isEmpty())
        return;
    if (plain(ramp)) {
        m_colours = plainColours(ramp.stops);
        return;
    }
    const QVector<float> exact = exactColours(ramp);
    m_colours.resize(kSteps);
    for (int i = 0; i < kSteps; ++i) {
        const float *c = exact.constData() + i * 4;
        m_colours[i] = qRgba(int(std::lround(c[0])), int(std::lround(c[1])), int(std::lround(c[2])),
                             int(std::lround(c[3])));
    }
    if (ramp.dither)
        m_exact = exact;
}

int GradientTable::indexOf(double t) const
{
    if (!(t > 0.0))
        return 0;
    if (!(t < 1.0))
        return kSteps - 1;
    return std::min(kSteps - 1, int(t * kSteps));
}

QRgb GradientTable::at(double t, int x, int y) const
{
    const int i = indexOf(t);
    if (m_exact.isEmpty())
        return m_colours.at(i);
    const double threshold = (kDitherMatrix[(y & (kDitherSide - 1)) * kDitherSide + (x & (kDitherSide - 1))] + kHalfMix)
                             / kDitherLevels;
    const float *c = m_exact.constData() + i * 4;
    auto level = [threshold](float v) { return std::clamp(int(std::floor(v + threshold)), 0, 255); };
    return qRgba(level(c[0]), level(c[1]), level(c[2]), level(c[3]));
}

double gradientPlace(const GradientShape &shape, const QPointF &at) { return Placer(shape).at(at); }

void paintGradient(QImage &picture, const GradientTable &table, const GradientShape &shape,
                   const QTransform &pageToPicture, const QRectF &area)
{
    picture.fill(Qt::transparent);
    if (table.isEmpty() || area.isEmpty())
        return;
    bool invertible = false;
    const QTransform pictureToPage = pageToPicture.inverted(&invertible);
    if (!invertible)
        return;
    const bool premultiplied = picture.format() == QImage::Format_ARGB32_Premultiplied;
    const Placer placer(shape);
    if (!placer.reaches())
        return;
    const QRect inPicture = pageToPicture.mapRect(area).toAlignedRect().intersected(picture.rect());
    for (int y = inPicture.top(); y <= inPicture.bottom(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = inPicture.left(); x <= inPicture.right(); ++x) {
            const QPointF at = pictureToPage.map(QPointF(x + 0.5, y + 0.5));
            if (!area.contains(at))
                continue;
            const QRgb colour = table.at(placer.at(at), x, y);
            row[x] = premultiplied ? qPremultiply(colour) : colour;
        }
    }
}

QPointF gradientCentreInBox(GradientStyle style, const QString &begin, const QString &end)
{
    const QPointF middle(kHalfMix, kHalfMix);
    const QPointF from = gradientBoxPoint(begin, middle), to = gradientBoxPoint(end, middle);
    return style == GradientStyle::Radial || style == GradientStyle::Angle ? from : (from + to) / 2;
}

QPointF gradientBoxPoint(const QString &text, const QPointF &fallback)
{
    const QStringList parts = text.split(QLatin1Char(','));
    bool okX = false, okY = false;
    const double x = parts.value(0).toDouble(&okX), y = parts.value(1).toDouble(&okY);
    if (parts.size() != 2 || !okX || !okY || !std::isfinite(x) || !std::isfinite(y))
        return fallback;
    return QPointF(std::clamp(x, -kMaxBoxReach, kMaxBoxReach), std::clamp(y, -kMaxBoxReach, kMaxBoxReach));
}

} // namespace Fx
