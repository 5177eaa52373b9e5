#pragma once

#include <QByteArray>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QVariant>

class QBrush;
class QColor;
class QDataStream;
class QImage;
class QPainterPath;
class QPen;

// Readers of the compound values our formats store, for bytes that come from outside.
// Qt 5's own readers trust every count and nested record they meet; these walk the
// bytes first and check each count against the bytes that remain, each nesting against
// a depth limit and each number for its range. Only a value that passed the walk is
// handed to Qt's reader, from the same bytes, so written values read back unchanged.
// On failure the stream's status is no longer Ok and the output is left untouched.
// The stream's device must be seekable (a buffer or a file).
namespace BoundedRead {

// Page units: any coordinate, radius or extent a file may carry.
constexpr double kMaxCoordinate = 1e7;
constexpr int kMaxGradientStops = 4096;
constexpr int kMaxDashes = 1024;
constexpr int kMaxRegionRects = 10000;
constexpr int kMaxDepth = 16;

// Finite and within ±kMaxCoordinate.
bool inRange(double value);
bool inRange(const QPointF &point);
bool inRange(const QSizeF &size);
bool inRange(const QRectF &rect);

bool readColor(QDataStream &stream, QColor &out);
bool readPen(QDataStream &stream, QPen &out);
bool readBrush(QDataStream &stream, QBrush &out);
bool readPainterPath(QDataStream &stream, QPainterPath &out);
bool readStringList(QDataStream &stream, QStringList &out);
bool readVariant(QDataStream &stream, QVariant &out);
bool readVariantMap(QDataStream &stream, QVariantMap &out);
bool readVariantList(QDataStream &stream, QVariantList &out);
// A picture in Qt's stream form (a marker, then PNG bytes), its size checked before decoding.
bool readImage(QDataStream &stream, QImage &out);

// The kinds a document may carry as raw stream bytes: those the system writes so.
bool isStreamKind(int type);
// One value of such a kind filling `bytes` exactly; invalid for anything else.
QVariant valueFromStream(int type, const QByteArray &bytes);
// A path in its stream form filling `bytes` exactly.
bool pathFromBytes(const QByteArray &bytes, QPainterPath &out);

} // namespace BoundedRead
