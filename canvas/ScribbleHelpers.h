#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QVector>

class CBaseObject;
class CVDRootObject;
class QDataStream;
class QJsonObject;

// Shared pieces of the application's stroke objects: point lists, a random order,
// bounded reads of stored lists and image storage through the object's document.
namespace ScribbleHelpers {

// The object's rectangle grown by half its pen, or by its border margin for an art-pen
// stroke: what the stamp stroke and the crop frame paint outside their rectangle.
QRectF strokeBoundingRect(const CBaseObject &object);

QPolygonF pointListToPolygon(const QVector<QPoint> &points);
QVector<QPointF> toPointF(const QVector<QPoint> &points);

// count distinct indices 0 .. count-1 in a random order.
QList<int> makeRandomOrder(int count);

// Bytes left to read on the stream's device (0 without one).
qint64 bytesLeft(const QDataStream &stream);

// Stored points become integers: each must be finite and in the page's range.
bool pointsInRange(const QVector<QPointF> &points);

// Reads a qint32 count and that many points, never more than the bytes left hold;
// reading stops at the first error, keeping the points read so far. A point out of
// range is an error.
bool readPoints(QDataStream &stream, QVector<QPointF> &points);

// Reads a list of images in the stream's list form. On any error the list ends up
// empty, as the stream's own list reader leaves it.
bool readImageList(QDataStream &stream, QList<QImage> &images);
void writeImageList(QDataStream &stream, const QList<QImage> &images);


} // namespace ScribbleHelpers
