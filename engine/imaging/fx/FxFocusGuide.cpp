/*
 * Packs a focus region and its outline into a fixed little-endian record and takes them out again.
 * Writing works out eight points in whole object units, turns them about the centre and stores
 * them beside the scaled region values. Reading rebuilds the region from those values alone, while
 * the points are fetched one at a time. Both directions share the offsets below.
 */
#include "FxFocusGuide.h"

#include <QPoint>
#include <QTransform>
#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace Fx::FocusGuide {

namespace {

constexpr char kTag = 100;
// 32767 marks a missing point, so a real one stops just short of it.
constexpr int kPointLimit = 32766;
// Eight points of four bytes each fill bytes 2 to 33; bytes 34 to 49 stay zero.
constexpr int kPointsAt = 2;
constexpr int kShapeAt = 50;
constexpr int kValuesAt = 52;
constexpr int kRotationAt = 64;
constexpr double kValueScale = 5000.0;

void putInt16(QByteArray &record, int at, int value)
{
    // Only the low 16 bits survive, so callers bring the value into range first.
    const quint16 v = quint16(qint16(value));
    record[at] = char(v & 0xff);
    record[at + 1] = char(v >> 8);
}

qint16 int16At(const QByteArray &record, int at) { return qFromLittleEndian<qint16>(record.constData() + at); }

// trunc() as an int; the dialog's values are not checked, so out of range stays in range.
int truncInt(double v, double limit = 1e9)
{
    // The clamp comes before the cast because converting an out-of-range double to int is
    // undefined.
    return std::isfinite(v) ? int(std::clamp(std::trunc(v), -limit, limit)) : 0;
}

} // namespace

QByteArray write(const FocusRegion &r, const QSizeF &objectSize)
{
    QByteArray record(kBytes, '\0');
    record[0] = record[1] = kTag;
    const int w = truncInt(objectSize.width()), h = truncInt(objectSize.height());
    const double aspect = r.aspectRatio;
    // Both extents derive from the width: w 200, radius 0.5 and aspect 0.2 give 100 across and 80
    // down, so outer halves of 50 and 40.
    const int vertical = aspect >= 0 ? truncInt(w * r.radius * (1 - aspect)) : truncInt(w * r.radius);
    const int horizontal = aspect >= 0 ? truncInt(w * r.radius) : truncInt(w * r.radius * (1 + aspect));
    const int oa = vertical / 2, ob = horizontal / 2;
    const int ia = truncInt(vertical * r.softness) / 2, ib = truncInt(horizontal * r.softness) / 2;
    const int cx = truncInt(w * r.x), cy = truncInt(h * r.y);
    // The last call applies to a point first: it moves to the origin, turns, then moves back.
    QTransform turn;
    turn.translate(cx, cy);
    turn.rotate(std::isfinite(r.rotation) ? r.rotation : 0.0);
    turn.translate(-cx, -cy);
    // The order must match the Point enum; even indexes are also taken as top or bottom below.
    const QPoint points[kPointCount] = {{cx, cy - ia}, {cx - ib, cy}, {cx, cy + ia}, {cx + ib, cy},
                                        {cx, cy - oa}, {cx - ob, cy}, {cx, cy + oa}, {cx + ob, cy}};
    for (int i = 0; i < kPointCount; ++i) {
        const bool topOrBottom = i % 2 == 0;
        const bool excluded = (r.shape == FocusRegion::VerticalBand && topOrBottom)
                              || (r.shape == FocusRegion::HorizontalBand && !topOrBottom);
        const QPointF mapped = turn.map(QPointF(points[i]));
        // The inner clamp keeps qRound within int, the outer one keeps a real point off the
        // kNoPoint mark.
        const int px = excluded ? kNoPoint : std::clamp(qRound(std::clamp(mapped.x(), -1e6, 1e6)), -kPointLimit, kPointLimit);
        const int py = excluded ? kNoPoint : std::clamp(qRound(std::clamp(mapped.y(), -1e6, 1e6)), -kPointLimit, kPointLimit);
        putInt16(record, kPointsAt + 4 * i, px);
        putInt16(record, kPointsAt + 4 * i + 2, py);
    }
    record[kShapeAt] = char(r.shape & 0xff);
    const double values[6] = {r.x, r.y, r.radius, r.softness, r.midpoint, aspect};
    for (int i = 0; i < 6; ++i)
        putInt16(record, kValuesAt + 2 * i, truncInt(values[i] * kValueScale, 32767));
    putInt16(record, kRotationAt, truncInt(r.rotation, 32767));
    return record;
}

std::optional<FocusRegion> read(const QByteArray &record)
{
    if (record.size() < kBytes || record[0] != kTag || record[1] != kTag)
        return std::nullopt;
    FocusRegion r;
    r.shape = std::clamp(int(uchar(record[kShapeAt])), 0, int(FocusRegion::VerticalBand));
    double *values[6] = {&r.x, &r.y, &r.radius, &r.softness, &r.midpoint, &r.aspectRatio};
    // Read at the middle of the stored step, so that writing the region again keeps it.
    for (int i = 0; i < 6; ++i) {
        // Zero stays zero because truncation maps both sides of it there. A stored 5000 reads as
        // 1.0001, which sanitized() brings back to 1.
        const int stored = int16At(record, kValuesAt + 2 * i);
        *values[i] = stored == 0 ? 0.0 : (stored + (stored > 0 ? 0.5 : -0.5)) / kValueScale;
    }
    r.rotation = int16At(record, kRotationAt);
    r.blurRadius = 0;
    return r;
}

std::optional<QPointF> point(const QByteArray &record, Point which)
{
    if (record.size() < kBytes)
        return std::nullopt;
    const qint16 x = int16At(record, kPointsAt + 4 * which), y = int16At(record, kPointsAt + 4 * which + 2);
    if (x == kNoPoint && y == kNoPoint)
        return std::nullopt;
    return QPointF(x, y);
}

} // namespace Fx::FocusGuide
