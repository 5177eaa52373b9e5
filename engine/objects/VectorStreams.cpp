/*
 * Reads and writes numbers, points and rectangles on data streams, and decodes the defaults the
 * framework stores as bytes. The larger readers are built on readDouble, which marks the stream
 * corrupt on a bad value, so one failure stays visible in the status for whatever is read next.
 * The point, rectangle and list readers change their output only after a full success.
 */
#include "VectorStreams.h"

#include "Framework.h"
#include "IFramework.h"

#include <QIODevice>
#include <cmath>

namespace VectorStreams {

namespace {

// Two coordinates of eight bytes each, at the stream's default double precision.
constexpr int kPointBytes = 16;

bool defaultBytes(int objType, int code, QByteArray &bytes)
{
    IFramework *framework = GetFramework();
    return framework && framework->getDefaultSpecialProperty(objType, code, bytes);
}

// One or two int32 values.
bool readDefault(int objType, int code, int &first, int &second, bool pair)
{
    QByteArray bytes;
    if (!defaultBytes(objType, code, bytes))
        return false;
    QDataStream in(bytes);
    qint32 a = 0, b = 0;
    in >> a;
    // With pair set, a stored value that holds a single number runs out of data and counts as no
    // default.
    if (pair)
        in >> b;
    if (in.status() != QDataStream::Ok)
        return false;
    first = a;
    if (pair)
        second = b;
    return true;
}

} // namespace

bool validCoordinate(double v) { return std::isfinite(v) && std::abs(v) <= kMaxCoordinate; }
bool validPoint(const QPointF &p) { return validCoordinate(p.x()) && validCoordinate(p.y()); }

qint64 bytesLeft(const QDataStream &stream)
{
    const QIODevice *device = stream.device();
    // A stream without a device reports 0, so readPoints then refuses any count above zero.
    return device ? device->bytesAvailable() : 0;
}

// The layout is an int32 count followed by x and y of each point, as readPoints expects.
// Coordinates are not checked here, but readPoints refuses those beyond the limit.
void writePoints(QDataStream &stream, const QVector<QPointF> &points)
{
    stream << qint32(points.size());
    for (const QPointF &p : points)
        stream << p.x() << p.y();
}

bool readDouble(QDataStream &stream, double &value)
{
    stream >> value;
    if (stream.status() != QDataStream::Ok || !validCoordinate(value)) {
        // setStatus keeps an error that is already set, so reading past the end is not relabelled
        // as corrupt. The value itself may have been overwritten by then.
        stream.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    return true;
}

bool readPoint(QDataStream &stream, QPointF &point)
{
    double x = 0.0, y = 0.0;
    if (!readDouble(stream, x) || !readDouble(stream, y))
        return false;
    point = QPointF(x, y);
    return true;
}

bool readRect(QDataStream &stream, QRectF &rect)
{
    QPointF topLeft, size;
    // The second pair is a size, not a corner. A zero size is accepted, and the far edge can reach
    // twice the coordinate limit.
    if (!readPoint(stream, topLeft) || !readPoint(stream, size) || size.x() < 0 || size.y() < 0) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    rect = QRectF(topLeft, QSizeF(size.x(), size.y()));
    return true;
}

bool readPoints(QDataStream &stream, QVector<QPointF> &points)
{
    qint32 count = 0;
    stream >> count;
    // The count is tested before memory is reserved for it: with 40 bytes left, 40 / 16 allows at
    // most 2 points.
    if (stream.status() != QDataStream::Ok || count < 0 || count > bytesLeft(stream) / kPointBytes) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    QVector<QPointF> read;
    read.reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        QPointF p;
        if (!readPoint(stream, p))
            return false;
        read.append(p);
    }
    points = read;
    return true;
}

bool defaultInt(int objType, int code, int &value)
{
    int unused = 0;
    return readDefault(objType, code, value, unused, false);
}

bool defaultColor(int objType, int code, QColor &value)
{
    QByteArray bytes;
    if (!defaultBytes(objType, code, bytes))
        return false;
    QDataStream in(bytes);
    QColor c;
    in >> c;
    // A stored colour that is invalid is treated like a missing default.
    if (in.status() != QDataStream::Ok || !c.isValid())
        return false;
    value = c;
    return true;
}

bool defaultIntPair(int objType, int code, int &first, int &second)
{
    return readDefault(objType, code, first, second, true);
}

} // namespace VectorStreams
