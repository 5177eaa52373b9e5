/*
 * Gives stroke objects their painted bounds, converts point lists, shuffles indices and reads
 * stored lists. The list readers compare the stored count with the bytes left on the device before
 * allocating, so a damaged count cannot cause a huge reservation. Failures are reported through
 * the return value and, for a bad count or point, also through the stream status, which stops
 * later reads from that stream.
 */
#include "ScribbleHelpers.h"

#include "CBaseObject.h"

#include "BoundedRead.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"

#include <QDataStream>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>

#include <algorithm>

namespace ScribbleHelpers {

QRectF strokeBoundingRect(const CBaseObject &object)
{
    double mx = object.getMyPen().widthF() / 2.0;
    double my = mx;
    if (object.GetSubType() == ToolCode::ArtPen) {
        int h = 0;
        int v = 0;
        object.getBorderMargin(h, v);
        mx = h;
        my = v;
    }
    // The qualified name calls the base version without virtual dispatch, so an override in the
    // object's own class is not entered.
    return object.CBaseObject::boundingRect().adjusted(-mx, -my, mx, my);
}

namespace {

// A stored point is two doubles; a stored image at least its null marker.
constexpr qint64 kPointBytes = 16;
constexpr qint64 kMinImageBytes = 4;
} // namespace

QPolygonF pointListToPolygon(const QVector<QPoint> &points)
{
    QPolygonF polygon;
    polygon.reserve(points.size());
    for (const QPoint &p : points)
        polygon.append(QPointF(p));
    return polygon;
}

QVector<QPointF> toPointF(const QVector<QPoint> &points)
{
    QVector<QPointF> list;
    list.reserve(points.size());
    for (const QPoint &p : points)
        list.append(QPointF(p));
    return list;
}

// Draws from a shrinking list, so no index can come up twice; a count of zero or less gives an
// empty list. With 3, drawing position 1 takes index 1 and leaves 0 and 2 for the next draw.
QList<int> makeRandomOrder(int count)
{
    QList<int> remaining;
    for (int i = 0; i < count; ++i)
        remaining.append(i);
    QList<int> order;
    while (!remaining.isEmpty()) {
        const int at = int(QRandomGenerator::global()->generate() % quint32(remaining.size()));
        order.append(remaining.takeAt(at));
    }
    return order;
}

qint64 bytesLeft(const QDataStream &stream)
{
    QIODevice *device = stream.device();
    return device ? device->bytesAvailable() : 0;
}

bool pointsInRange(const QVector<QPointF> &points)
{
    return std::all_of(points.cbegin(), points.cend(), [](const QPointF &p) { return BoundedRead::inRange(p); });
}

bool readPoints(QDataStream &stream, QVector<QPointF> &points)
{
    points.clear();
    qint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok)
        return false;
    if (count < 0) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    // Never more points than the bytes left can hold.
    const qint32 readable = qint32(qMin<qint64>(count, bytesLeft(stream) / kPointBytes));
    // With a count of 1000 and 160 bytes left, room is reserved for 10 points. Those are read and
    // kept, and the check after the loop then reports ReadPastEnd.
    points.reserve(readable);
    for (qint32 i = 0; i < readable; ++i) {
        QPointF p;
        stream >> p;
        if (stream.status() != QDataStream::Ok)
            return false;
        if (!BoundedRead::inRange(p)) {
            stream.setStatus(QDataStream::ReadCorruptData);
            return false;
        }
        points.append(p);
    }
    if (readable < count) {
        stream.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    return true;
}

bool readImageList(QDataStream &stream, QList<QImage> &images)
{
    images.clear();
    quint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok)
        return false;
    // Each image takes at least 4 bytes, so a count of 100 with 200 bytes left is refused before
    // any image is read.
    if (qint64(count) > bytesLeft(stream) / kMinImageBytes) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    // Images collect in a local list, so a failure halfway leaves the caller's list empty instead
    // of partly filled.
    QList<QImage> read;
    for (quint32 i = 0; i < count; ++i) {
        QImage image;
        if (!BoundedRead::readImage(stream, image))
            return false;
        read.append(image);
    }
    images = read;
    return true;
}

void writeImageList(QDataStream &stream, const QList<QImage> &images) { stream << images; }

} // namespace ScribbleHelpers
