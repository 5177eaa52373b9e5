/*
 * Reads colours, pens, brushes, paths, strings, variants and pictures from a data stream, most of
 * it in two passes. readWalked first sends a Walker over the bytes, which consumes them by layout
 * and checks counts, ranges and enum values without building anything. It then seeks back, lets
 * Qt's own operator build the value, and demands that both passes end at the same position.
 * Pictures take another route, through a size check and PictureRead. valueFromStream and
 * pathFromBytes also demand that the value use up its byte array exactly.
 */
#include "BoundedRead.h"

#include <QBrush>
#include <QColor>
#include "ImageUtil.h"
#include "PictureRead.h"
#include "QImageEx.h"

#include <QDataStream>
#include <QIODevice>
#include <QImage>
#include <QImageReader>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRegion>
#include <QTransform>

#include <cmath>
#include <limits>

namespace BoundedRead {

namespace {

// Qt's layouts of the values below (stream version 5.0 and later).
constexpr qint32 kRegionRectsForm = 10;
// Four 32-bit integers per rectangle, 4 * 4 = 16.
constexpr qint64 kRectBytes = 16;
// A 32-bit element type and two doubles, 4 + 8 + 8 = 20.
constexpr qint64 kPathElementBytes = 20;
// A variant with no payload still has its 32-bit type id and one-byte null flag, 4 + 1 = 5.
constexpr qint64 kMinVariantBytes = 5;
// Even an empty or null string has its 32-bit length.
constexpr qint64 kMinStringBytes = 4;
// Qt writes this length for a null string or byte array and puts no bytes after it, so it must not
// be taken as a size.
constexpr quint32 kNullLength = 0xffffffff;
// The pen's style word packs three fields: line style in the low four bits, cap in the next two,
// join in the three above.
constexpr quint16 kPenStyleMask = 0x0f;
constexpr quint16 kPenCapMask = 0x30;
constexpr quint16 kPenJoinMask = 0x1c0;

// Qt's join values are already shifted to their place in the style word, so the masked bits
// compare directly. They are not consecutive (0, 0x40, 0x80, 0x100), so a range check would let
// 0xc0 through.
bool validJoin(int join)
{
    return join == Qt::MiterJoin || join == Qt::BevelJoin || join == Qt::RoundJoin || join == Qt::SvgMiterJoin;
}

// Walks one value in Qt's stream layout without building it.
class Walker
{
public:
    explicit Walker(QDataStream &stream) : m_s(stream) {}

    // Consumes the payload of one value of the given type id and returns false at the first thing
    // it refuses. `depth` counts the containers around the value; only lists and maps look at it.
    bool value(int type, int depth)
    {
        switch (type) {
        // From stream version 5.0 on, an invalid variant stores nothing after its header.
        case QMetaType::UnknownType: return true;
        case QMetaType::Bool: return skip(1);
        case QMetaType::QChar: return skip(2);
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::QTime: return skip(4);
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::QDate: return skip(8);
        // Read rather than skipped, because the stream's floating-point precision decides how many
        // bytes a double takes. A plain number is no coordinate, so no range applies.
        case QMetaType::Double: {
            double d = 0;
            return get(d);
        }
        case QMetaType::Float: {
            // Stored as a double by default; one past a float's range must not be narrowed.
            if (m_s.floatingPointPrecision() == QDataStream::DoublePrecision) {
                double d = 0;
                // Infinity and NaN pass, since a float can hold them. 1e39 is finite but above the
                // float maximum of about 3.4e38, so it is refused.
                return get(d) && !(std::abs(d) > std::numeric_limits<float>::max() && std::isfinite(d));
            }
            float f = 0;
            return get(f);
        }
        case QMetaType::QString: return string();
        // Qt stores a URL as its encoded byte array, so both share one layout.
        case QMetaType::QByteArray:
        case QMetaType::QUrl: return bytes();
        case QMetaType::QStringList: return stringList();
        case QMetaType::QDateTime: return dateTime();
        case QMetaType::QVariantList: return list(depth);
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash: return map(depth);
        case QMetaType::QPoint:
        case QMetaType::QSize: return wholeCoords(2);
        case QMetaType::QRect:
        case QMetaType::QLine: return wholeCoords(4);
        case QMetaType::QPointF:
        case QMetaType::QSizeF: return coords(2);
        case QMetaType::QRectF:
        case QMetaType::QLineF: return coords(4);
        case QMetaType::QColor: return color();
        // A point here is two 32-bit integers, 2 * 4 = 8 bytes.
        case QMetaType::QPolygon: return counted(8);
        case QMetaType::QPolygonF: return polygonF();
        case QMetaType::QRegion: return region();
        case QMetaType::QTransform: return transform();
        case QMetaType::QPen: return pen();
        case QMetaType::QBrush: return brush();
        // The length of a type without a case here is unknown, so the walk cannot go on past it.
        default: return false;
        }
    }

    // The null flag is consumed but changes nothing: the payload follows it either way. `depth` is
    // 0 for a variant that stands alone.
    bool variant(int depth)
    {
        quint32 type = 0;
        qint8 isNull = 0;
        if (!get(type) || !get(isNull))
            return false;
        // Types known only by name (and any id at or past it) are never read.
        return type < QMetaType::User && value(int(type), depth);
    }

    // A count of 1000 needs at least 4000 remaining bytes before the loop starts, so a false count
    // cannot make it run long.
    bool stringList()
    {
        quint32 count = 0;
        if (!get(count) || !fits(count, kMinStringBytes))
            return false;
        for (quint32 i = 0; i < count; ++i)
            if (!string())
                return false;
        return true;
    }

    // One byte of spec and five 16-bit parts, 11 bytes in all. The parts may hold any value; only
    // the spec is checked, once everything is consumed.
    bool color()
    {
        qint8 spec = 0;
        quint16 parts[5] = {};
        if (!get(spec))
            return false;
        for (quint16 &part : parts)
            if (!get(part))
                return false;
        return spec >= QColor::Invalid && spec <= QColor::ExtendedRgb;
    }

    // The stored order is style, colour, the gradient for gradient styles alone, then the
    // transform.
    bool brush()
    {
        quint8 style = 0;
        if (!get(style) || !color())
            return false;
        // Pictures come only in their own checked form.
        if (style > Qt::ConicalGradientPattern)
            return false;
        // The gradient styles are 15 to 17, so after the upper bound above this one comparison
        // picks them out. A texture brush is 24 and has already been refused.
        if (style >= Qt::LinearGradientPattern && !gradient())
            return false;
        return transform();
    }

    // The order of the reads is Qt's pen layout: style word, cosmetic flag, width, brush, miter
    // limit, dashes, dash offset, default-width flag.
    bool pen()
    {
        quint16 style = 0;
        bool cosmetic = false, defaultWidth = false;
        double width = 0, miterLimit = 0, dashOffset = 0;
        if (!get(style) || !get(cosmetic) || !get(width) || !brush() || !get(miterLimit))
            return false;
        // A bit outside the three masks means a corrupt word. Caps are stored shifted as well (0,
        // 0x10, 0x20), so the spare pattern 0x30 lies above RoundCap and fails.
        if ((style & ~(kPenStyleMask | kPenCapMask | kPenJoinMask)) || (style & kPenStyleMask) > Qt::CustomDashLine
            || (style & kPenCapMask) > Qt::RoundCap || !validJoin(style & kPenJoinMask) || !inRange(width)
            || width < 0 || !std::isfinite(miterLimit))
            return false;
        // Each dash is a double of 8 bytes; the count must pass both the fixed limit and the bytes
        // that remain.
        quint32 dashes = 0;
        if (!get(dashes) || dashes > quint32(kMaxDashes) || !fits(dashes, 8))
            return false;
        for (quint32 i = 0; i < dashes; ++i) {
            double dash = 0;
            if (!get(dash) || !inRange(dash) || dash < 0)
                return false;
        }
        return get(dashOffset) && inRange(dashOffset) && get(defaultWidth);
    }

    bool path()
    {
        qint32 count = 0;
        if (!get(count) || count < 0 || !fits(quint32(count), kPathElementBytes))
            return false;
        // Qt writes an empty path as its count alone, with no start index or fill rule after it.
        if (count == 0)
            return true;
        // The element types are kept because the start index, which must name a move element, is
        // only read after the loop.
        QByteArray types(count, 0);
        // Counts the data elements still owed to a curve. The types 0, 2, 3, 3 (move, curve, data,
        // data) leave it at 0, 2, 1, 0; without the last element it ends at 1 and the path is
        // refused.
        int curveData = 0;
        for (qint32 i = 0; i < count; ++i) {
            qint32 type = 0;
            if (!get(type) || !coords(2))
                return false;
            // A curve is its end element and two data elements; a path starts with a move.
            const bool ok = curveData > 0 ? type == QPainterPath::CurveToDataElement
                                          : (i == 0 ? type == QPainterPath::MoveToElement
                                                    : type >= QPainterPath::MoveToElement
                                                          && type <= QPainterPath::CurveToElement);
            if (!ok)
                return false;
            curveData = type == QPainterPath::CurveToElement ? 2 : qMax(0, curveData - 1);
            types[i] = char(type);
        }
        qint32 start = 0, fillRule = 0;
        return curveData == 0 && get(start) && get(fillRule) && start >= 0 && start < count
            && types.at(start) == QPainterPath::MoveToElement
            && (fillRule == Qt::OddEvenFill || fillRule == Qt::WindingFill);
    }

    bool atEnd() const { return left() == 0; }

private:
    template<class T>
    bool get(T &v)
    {
        m_s >> v;
        return m_s.status() == QDataStream::Ok;
    }
    qint64 left() const { return m_s.device() ? m_s.device()->bytesAvailable() : 0; }
    // Divides the remaining bytes instead of multiplying the count, rounding down: with 39 bytes
    // left, 39 / 20 = 1 path element fits.
    bool fits(quint32 count, qint64 each) const { return qint64(count) <= left() / each; }
    bool skip(qint64 n)
    {
        // The status is set by hand here, because no stream operator has run that would set it.
        if (n > left()) {
            m_s.setStatus(QDataStream::ReadPastEnd);
            return false;
        }
        return m_s.skipRawData(int(n)) == n;
    }
    bool coords(int n)
    {
        for (int i = 0; i < n; ++i) {
            double d = 0;
            if (!get(d) || !inRange(d))
                return false;
        }
        return true;
    }
    // Checks the integers as they are stored; for a QRect these are its four edges, not a width
    // and height.
    bool wholeCoords(int n)
    {
        for (int i = 0; i < n; ++i) {
            qint32 v = 0;
            if (!get(v) || !inRange(double(v)))
                return false;
        }
        return true;
    }
    bool bytes()
    {
        quint32 length = 0;
        return get(length) && (length == kNullLength || skip(length));
    }
    // The length counts bytes of UTF-16, two per unit, so 6 is three units and an odd 7 is
    // corrupt.
    bool string()
    {
        quint32 length = 0;
        return get(length) && (length == kNullLength || (length % 2 == 0 && skip(length)));
    }
    bool counted(qint64 each)
    {
        quint32 count = 0;
        return get(count) && fits(count, each) && skip(qint64(count) * each);
    }
    // Two doubles per point make 16 bytes. Unlike `counted`, this reads each coordinate to check
    // its range.
    bool polygonF()
    {
        quint32 count = 0;
        if (!get(count) || !fits(count, 16))
            return false;
        return coords(int(count) * 2);
    }
    bool dateTime()
    {
        qint8 spec = 0;
        // An 8-byte date and a 4-byte time come before the time spec; a fixed UTC offset adds 4
        // more bytes.
        if (!skip(12) || !get(spec))
            return false;
        // Zones by name are not read from outside bytes.
        if (spec == Qt::OffsetFromUTC)
            return skip(4);
        return spec == Qt::LocalTime || spec == Qt::UTC;
    }
    // `list` and `variant` call each other, so the depth limit bounds the recursion. The outermost
    // container is at depth 0, so with a limit of 16 the depths 0 to 15 pass and a seventeenth
    // level is refused.
    bool list(int depth)
    {
        quint32 count = 0;
        if (depth >= kMaxDepth || !get(count) || !fits(count, kMinVariantBytes))
            return false;
        for (quint32 i = 0; i < count; ++i)
            if (!variant(depth + 1))
                return false;
        return true;
    }
    // Each entry is a key and a variant, at least 4 + 5 = 9 bytes. A hash is stored the same way.
    bool map(int depth)
    {
        quint32 count = 0;
        if (depth >= kMaxDepth || !get(count) || !fits(count, kMinStringBytes + kMinVariantBytes))
            return false;
        for (quint32 i = 0; i < count; ++i)
            if (!string() || !variant(depth + 1))
                return false;
        return true;
    }
    bool region()
    {
        quint32 length = 0, count = 0;
        qint32 form = 0;
        if (!get(length))
            return false;
        // Qt stores an empty region as a zero length and nothing else.
        if (length == 0)
            return true;
        if (qint64(length) > left() || !get(form) || !get(count))
            return false;
        // The length must agree with the count: 8 bytes for form and count plus 16 for each
        // rectangle, so three rectangles need exactly 56.
        return form == kRegionRectsForm && count <= quint32(kMaxRegionRects)
            && qint64(length) == 8 + kRectBytes * count && skip(kRectBytes * count);
    }
    // Nine matrix entries, which only have to be finite; the coordinate limit is not applied to
    // them.
    bool transform()
    {
        for (int i = 0; i < 9; ++i) {
            double d = 0;
            if (!get(d) || !std::isfinite(d))
                return false;
        }
        return true;
    }
    bool gradient()
    {
        qint32 type = 0, spread = 0, mode = 0, interpolation = 0;
        quint32 stops = 0;
        if (!get(type) || !get(spread) || !get(mode) || !get(interpolation) || !get(stops))
            return false;
        // A stop is an 8-byte position and an 11-byte colour, hence 8 + 11.
        if (type < QGradient::LinearGradient || type > QGradient::ConicalGradient || spread < QGradient::PadSpread
            || spread > QGradient::RepeatSpread || mode < QGradient::LogicalMode || mode > QGradient::ObjectMode
            || interpolation < QGradient::ColorInterpolation || interpolation > QGradient::ComponentInterpolation
            || stops > quint32(kMaxGradientStops) || !fits(stops, 8 + 11))
            return false;
        for (quint32 i = 0; i < stops; ++i) {
            double at = 0;
            // Written as a negated range so that NaN, which fails both comparisons, is refused
            // too.
            if (!get(at) || !(at >= 0.0 && at <= 1.0) || !color())
                return false;
        }
        // What follows depends on the kind: start and end point for linear; centre, focal point
        // and radius for radial; centre and angle for conical. The type was checked above, so the
        // default can only be conical.
        switch (type) {
        case QGradient::LinearGradient: return coords(4);
        case QGradient::RadialGradient: {
            double radius = 0;
            return coords(4) && get(radius) && inRange(radius) && radius >= 0;
        }
        default: {
            double angle = 0;
            return coords(2) && get(angle) && std::isfinite(angle);
        }
        }
    }

    QDataStream &m_s;
};

// Keeps an earlier status such as ReadPastEnd and marks corruption only where none is set yet.
void fail(QDataStream &stream)
{
    if (stream.status() == QDataStream::Ok)
        stream.setStatus(QDataStream::ReadCorruptData);
}

// Walks the value, then lets Qt build it from the same bytes, which must end where the walk did.
template<class T, class Walk>
bool readWalked(QDataStream &stream, T &out, Walk walk)
{
    QIODevice *device = stream.device();
    // The walk knows the layouts of stream version 5.0 and later, and must seek back.
    if (!device || device->isSequential() || stream.status() != QDataStream::Ok
        || stream.version() < QDataStream::Qt_5_0) {
        fail(stream);
        return false;
    }
    const qint64 start = device->pos();
    Walker walker(stream);
    if (!walk(walker) || stream.status() != QDataStream::Ok) {
        fail(stream);
        return false;
    }
    const qint64 end = device->pos();
    device->seek(start);
    // Built aside, so that `out` changes only after both passes agree.
    T value;
    stream >> value;
    // Another end position means Qt read the bytes by a different layout from the one checked. The
    // value is dropped and the device left where the walk ended.
    if (stream.status() != QDataStream::Ok || device->pos() != end) {
        device->seek(end);
        fail(stream);
        return false;
    }
    out = value;
    return true;
}

} // namespace

bool inRange(double value) { return std::isfinite(value) && std::abs(value) <= kMaxCoordinate; }
bool inRange(const QPointF &point) { return inRange(point.x()) && inRange(point.y()); }
bool inRange(const QSizeF &size) { return inRange(size.width()) && inRange(size.height()); }
// Checks the corner and the extent apart, so a right edge may reach 2e7: a corner at 1e7 plus a
// width of 1e7.
bool inRange(const QRectF &rect) { return inRange(rect.topLeft()) && inRange(rect.size()); }

bool readColor(QDataStream &stream, QColor &out)
{
    return readWalked(stream, out, [](Walker &w) { return w.color(); });
}

bool readPen(QDataStream &stream, QPen &out)
{
    return readWalked(stream, out, [](Walker &w) { return w.pen(); });
}

bool readBrush(QDataStream &stream, QBrush &out)
{
    return readWalked(stream, out, [](Walker &w) { return w.brush(); });
}

bool readPainterPath(QDataStream &stream, QPainterPath &out)
{
    return readWalked(stream, out, [](Walker &w) { return w.path(); });
}

bool readStringList(QDataStream &stream, QStringList &out)
{
    return readWalked(stream, out, [](Walker &w) { return w.stringList(); });
}

bool readVariant(QDataStream &stream, QVariant &out)
{
    return readWalked(stream, out, [](Walker &w) { return w.variant(0); });
}

bool readVariantMap(QDataStream &stream, QVariantMap &out)
{
    // A bare map has no type header, so the walk enters at `value` with a fixed type and not at
    // `variant`.
    return readWalked(stream, out, [](Walker &w) { return w.value(QMetaType::QVariantMap, 0); });
}

bool readVariantList(QDataStream &stream, QVariantList &out)
{
    return readWalked(stream, out, [](Walker &w) { return w.value(QMetaType::QVariantList, 0); });
}

bool readImage(QDataStream &stream, QImage &out)
{
    qint32 marker = 0;
    stream >> marker;
    if (stream.status() != QDataStream::Ok)
        return false;
    // Marker 0 stands for a null picture and no PNG follows; this is a success.
    if (marker == 0) {
        out = QImage();
        return true;
    }
    QIODevice *device = stream.device();
    if (!device || device->isSequential()) {
        fail(stream);
        return false;
    }
    // Taken before the reader touches the device, as the size check may move its position.
    const qint64 start = device->pos();
    QImageReader reader(device, "png");
    if (!declaredSizeAllowed(reader, QStringLiteral("a stored picture"))) {
        fail(stream);
        return false;
    }
    const PictureRead read = PictureRead::read(reader, start);
    // A picture that decodes only in part is refused like a corrupt one.
    if (read.state != PictureRead::Whole) {
        fail(stream);
        return false;
    }
    out = read.image;
    return true;
}

// A kind added here also needs a case in Walker::value, or valueFromStream will refuse it.
bool isStreamKind(int type)
{
    switch (type) {
    case QMetaType::QPolygon:
    case QMetaType::QPolygonF:
    case QMetaType::QRegion:
    case QMetaType::QLine:
    case QMetaType::QLineF:
    case QMetaType::QTransform:
    case QMetaType::QPen:
    case QMetaType::QBrush:
        return true;
    default:
        return false;
    }
}

QVariant valueFromStream(int type, const QByteArray &bytes)
{
    if (!isStreamKind(type))
        return QVariant();
    QDataStream stream(bytes);
    QIODevice *device = stream.device();
    Walker walker(stream);
    // Bytes left over after the value are refused, here and again after Qt's own read.
    if (!walker.value(type, 0) || stream.status() != QDataStream::Ok || !walker.atEnd())
        return QVariant();
    device->seek(0);
    // Makes a default value of the type, whose storage QMetaType::load then fills in place.
    QVariant out(type, nullptr);
    if (!QMetaType::load(stream, type, out.data()) || stream.status() != QDataStream::Ok || !device->atEnd())
        return QVariant();
    return out;
}

bool pathFromBytes(const QByteArray &bytes, QPainterPath &out)
{
    QDataStream stream(bytes);
    QPainterPath path;
    if (!readPainterPath(stream, path) || !stream.atEnd())
        return false;
    out = path;
    return true;
}

} // namespace BoundedRead
