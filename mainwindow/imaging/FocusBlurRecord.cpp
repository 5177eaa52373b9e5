#include "FocusBlurRecord.h"

#include "CImageCommandBlock.h"

#include <QPoint>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

constexpr char Tag = 100;
constexpr qint16 NoPoint = 32767;
// 32767 marks a missing point, so a real one stops just short of it.
constexpr int PointLimit = 32766;
constexpr int ShapeAt = 50;
constexpr int ValuesAt = 52;
constexpr double ValueScale = 5000.0;
enum Shape { HorizontalBand = 3, VerticalBand = 4 };

double number(const QVariantMap& map, const char* key) { return map.value(QLatin1String(key)).toDouble(); }

void putInt16(QByteArray& record, int at, int value)
{
    const quint16 v = quint16(qint16(value));
    record[at] = char(v & 0xff);
    record[at + 1] = char(v >> 8);
}

int clampPoint(int v) { return std::clamp(v, -PointLimit, PointLimit); }

// trunc() as an int; values from the page are not checked, so out of range stays in range.
int truncInt(double v, double limit = 1e9)
{
    return std::isfinite(v) ? int(std::clamp(std::trunc(v), -limit, limit)) : 0;
}

} // namespace

namespace FocusBlurRecord {

QByteArray block(const QVariantMap& p, const QString& action)
{
    CImageCommandBlock out(Code, QStringLiteral("focus_blur"), action);
    out << qint32(p.value(QStringLiteral("shape_type")).toInt()) << number(p, "blur_radius") << number(p, "x")
        << number(p, "y") << number(p, "radius") << number(p, "softness") << number(p, "midpoint")
        << number(p, "aspect_ratio") << number(p, "rotation");
    return out.bytes();
}

QByteArray guide(const QVariantMap& p, const QSizeF& objectSize)
{
    QByteArray record(GuideBytes, '\0');
    record[0] = record[1] = Tag;
    const int shape = p.value(QStringLiteral("shape_type")).toInt();
    const double x = number(p, "x"), y = number(p, "y"), radius = number(p, "radius");
    const double softness = number(p, "softness"), aspect = number(p, "aspect_ratio");
    const double rotation = number(p, "rotation");
    const int w = truncInt(objectSize.width()), h = truncInt(objectSize.height());
    const int vertical = aspect >= 0 ? truncInt(w * radius * (1 - aspect)) : truncInt(w * radius);
    const int horizontal = aspect >= 0 ? truncInt(w * radius) : truncInt(w * radius * (1 + aspect));
    const int oa = vertical / 2, ob = horizontal / 2;
    const int ia = truncInt(vertical * softness) / 2, ib = truncInt(horizontal * softness) / 2;
    const int cx = truncInt(w * x), cy = truncInt(h * y);
    QTransform turn;
    turn.translate(cx, cy);
    turn.rotate(std::isfinite(rotation) ? rotation : 0.0);
    turn.translate(-cx, -cy);
    const QPoint points[8] = {{cx, cy - ia}, {cx - ib, cy}, {cx, cy + ia}, {cx + ib, cy},
                              {cx, cy - oa}, {cx - ob, cy}, {cx, cy + oa}, {cx + ob, cy}};
    for (int i = 0; i < 8; ++i) {
        const bool topOrBottom = i % 2 == 0;
        const bool excluded = (shape == VerticalBand && topOrBottom) || (shape == HorizontalBand && !topOrBottom);
        const QPointF mapped = turn.map(QPointF(points[i]));
        const int px = excluded ? NoPoint : clampPoint(qRound(std::clamp(mapped.x(), -1e6, 1e6)));
        const int py = excluded ? NoPoint : clampPoint(qRound(std::clamp(mapped.y(), -1e6, 1e6)));
        putInt16(record, 2 + 4 * i, px);
        putInt16(record, 2 + 4 * i + 2, py);
    }
    record[ShapeAt] = char(shape & 0xff);
    const double values[6] = {x, y, radius, softness, number(p, "midpoint"), aspect};
    for (int i = 0; i < 6; ++i)
        putInt16(record, ValuesAt + 2 * i, truncInt(values[i] * ValueScale, 32767));
    putInt16(record, ValuesAt + 12, truncInt(rotation, 32767));
    return record;
}

} // namespace FocusBlurRecord
