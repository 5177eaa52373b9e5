#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <QVector>

// The one reader of gradient stops and the one painter of gradients, for gradient fills,
// gradient maps and the gradients of layer styles (overlay, stroke, glow).
namespace Fx {

// Gradient shapes, numbered as params and files number them.
enum class GradientStyle { Linear = 0, Radial = 1, Angle = 2, Reflected = 3, Diamond = 4 };
// Any number: what is not a shape is linear.
GradientStyle gradientStyleOf(int number);
// A stroke's gradient may run across its width instead, numbered after the shapes.
constexpr int kShapeBurstGradient = 5;

// How the colours between two stops mix: in the picture's own values, in linear light, or
// perceptually (in Oklab).
enum class GradientMix { Classic = 0, LinearLight = 1, Perceptual = 2 };
GradientMix gradientMixOf(int number);

struct GradientStop
{
    double position = 0;
    QColor colour;
    // Where between this stop and the next the colours are half mixed, 0..1 of the way.
    double midpoint = 0.5;
};

// The stop text of params: [{"position", "color" "#AARRGGBB", "midpoint" (optional)}].
// Entries that are no colour are left out; positions and midpoints are bounded; the stops
// come sorted by position.
QVector<GradientStop> readGradientStops(const QString &text);
QString gradientStopText(const QVector<GradientStop> &stops);

// Stops and how to mix between them.
struct GradientRamp
{
    QVector<GradientStop> stops;
    GradientMix mix = GradientMix::Classic;
    // 0..1: how far the mix between two stops eases in and out instead of running straight.
    double smoothness = 0;
    bool dither = false;
};

// A ramp as a table of colours along 0..1.
class GradientTable
{
public:
    GradientTable() = default;
    explicit GradientTable(const GradientRamp &ramp);

    bool isEmpty() const { return m_colours.isEmpty(); }
    // The colour (straight alpha) at a place along the ramp; places before it take its first
    // colour, after it its last, and a place that is no number its first.
    QRgb at(double t) const { return m_colours.at(indexOf(t)); }
    // The same, dithered by the pixel's place where the ramp asks for it.
    QRgb at(double t, int x, int y) const;

private:
    int indexOf(double t) const;

    QVector<QRgb> m_colours;
    // The colours before rounding, four channels an entry, where the ramp dithers.
    QVector<float> m_exact;
};

// Where a gradient lies: its shape about a centre along an angle (degrees anticlockwise from
// the right), reaching scale × half the box's extent along that angle.
struct GradientShape
{
    GradientStyle style = GradientStyle::Linear;
    double angle = 0;
    double scale = 1;
    QPointF centre;
    QRectF box;
};

// Where along the stops (0..1, beyond where the shape reaches past the ramp) a point lies.
double gradientPlace(const GradientShape &shape, const QPointF &at);

// Replaces the picture's pixels with the gradient inside `area` (page coordinates, as is the
// shape) and transparency elsewhere; pageToPicture maps the page onto the picture. The
// picture is Format_ARGB32 or Format_ARGB32_Premultiplied.
void paintGradient(QImage &picture, const GradientTable &table, const GradientShape &shape,
                   const QTransform &pageToPicture, const QRectF &area);

// Where in its box (in parts of it) a gradient given by two points is centred: radial and
// angle gradients about the first point, the others about the middle of the two.
QPointF gradientCentreInBox(GradientStyle style, const QString &begin, const QString &end);

// A place given as "x,y" in parts of a box; what is no such point gives the fallback, and a
// point stays this near the box.
QPointF gradientBoxPoint(const QString &text, const QPointF &fallback);

} // namespace Fx
