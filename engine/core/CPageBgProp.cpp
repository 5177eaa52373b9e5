/*
 * Holds how a page background is filled, turns that into a brush, and stores it as a binary stream
 * or as JSON. Both readers parse into local variables, check them and only then assign the
 * members, so a refused input leaves the property as it was. The owning page is in neither format,
 * and CopyData keeps it as well. Gradient points are stored as fractions of the target rectangle
 * and become real coordinates only in createBrushByProp. Pictures travel as PNG bytes, and their
 * scaled copy is a cache that is never stored.
 */
#include "CPageBgProp.h"

#include "BoundedRead.h"
#include "ImageUtil.h"

#include <QBuffer>
#include <QConicalGradient>
#include <QDataStream>
#include <QImageReader>
#include <QJsonArray>
#include <QLinearGradient>
#include <QRadialGradient>
#include <QtMath>

namespace {

// load accepts exactly this number, so a change to the field list in save needs a new value and a
// decision on how to read the old layout.
constexpr quint16 kVersion = 1;

// A null pixmap becomes an empty array, which the readers take as no picture.
QByteArray pixmapToPng(const QPixmap &pixmap)
{
    if (pixmap.isNull())
        return QByteArray();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pixmap.save(&buffer, "PNG");
    return bytes;
}

// Stops are maps of plain values; a stop of another kind is damage.
bool readStops(QDataStream &stream, QVariantList &stops)
{
    QVariantList read;
    if (!BoundedRead::readVariantList(stream, read))
        return false;
    for (const QVariant &stop : qAsConst(read))
        if (stop.userType() != QMetaType::QVariantMap)
            return false;
    // Handed over only after each stop has passed, so the caller's list is untouched on failure.
    stops = read;
    return true;
}

// Gradient geometry comes from files: stops within 0..1, points finite and in range,
// or the fill does not load (a clamp would hide the damage).
bool gradientSane(const QVariantList &stops, const QPointF &start, const QPointF &end)
{
    if (stops.size() > BoundedRead::kMaxGradientStops || !BoundedRead::inRange(start) || !BoundedRead::inRange(end))
        return false;
    for (const QVariant &v : stops) {
        const double at = v.toMap().value(QStringLiteral("position")).toDouble();
        // Written as a negated range test so that NaN is refused too: both comparisons are false
        // for it, while "at < 0 || at > 1" would let it through.
        if (!(at >= 0.0 && at <= 1.0))
            return false;
    }
    return true;
}

QPixmap pngToPixmap(const QByteArray &bytes)
{
    const QImage image = decodeImageBounded(bytes, "PNG");
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

// Whether the picture's declared size stays within limit (an invalid limit: any size the
// picture budget allows), read from its header before anything is decoded.
bool pictureWithin(const QByteArray &png, const QSize &limit)
{
    if (png.isEmpty() || !limit.isValid())
        return true;
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    const QSize declared = QImageReader(&buffer, "PNG").size();
    // With a limit set, a header that cannot be read gives an invalid size and fails as well.
    return declared.isValid() && declared.width() <= limit.width() && declared.height() <= limit.height();
}

QString colorText(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

} // namespace

CPageBgProp::CPageBgProp(IVdPage *page) : m_page(page) {}

void CPageBgProp::CopyData(const CPageBgProp *other)
{
    if (!other || other == this)
        return;
    // The assignment copies each member, the page pointer included, so this object's own page is
    // put aside and restored.
    IVdPage *keep = m_page;
    *this = *other;
    m_page = keep;
}

QBrush CPageBgProp::createBrushByProp(const QRectF &target, bool) const
{
    if (!m_enable || m_fillType == FillNone)
        return QBrush(Qt::NoBrush);
    QColor base = m_color;
    // The separate alpha replaces the one inside the colour. It is clamped because QColor takes 0
    // to 255 only: 300 becomes 255.
    base.setAlpha(qBound(0, m_alpha, 255));
    switch (m_fillType) {
    case FillColor:
        return QBrush(base);
    case FillGradient: {
        // Fractions of the target: with left 100, width 400 and x = 0.25, the point lies at 100 +
        // 0.25 * 400 = 200. The same fill therefore follows the page at any size.
        const QPointF start(target.left() + m_start.x() * target.width(), target.top() + m_start.y() * target.height());
        const QPointF end(target.left() + m_end.x() * target.width(), target.top() + m_end.y() * target.height());
        QGradientStops stops;
        for (const QVariant &v : m_stops) {
            const QVariantMap stop = v.toMap();
            // QGradient ignores a stop outside 0..1, so the position is clamped to keep the stop.
            stops.append({qBound(0.0, stop.value(QStringLiteral("position")).toDouble(), 1.0),
                          QColor(stop.value(QStringLiteral("color")).toString())});
        }
        if (m_kind == 1) {
            // The start point is the centre, and its distance to the end point is the radius.
            QRadialGradient gradient(start, QLineF(start, end).length());
            gradient.setStops(stops);
            return QBrush(gradient);
        }
        if (m_kind == 2) {
            // Qt counts conical angles counter-clockwise while y grows downwards, hence the minus.
            // With the end straight below the start, atan2 gives 90 degrees and the brush gets
            // -90, which points down on screen.
            QConicalGradient gradient(start, -qRadiansToDegrees(qAtan2(end.y() - start.y(), end.x() - start.x())));
            gradient.setStops(stops);
            return QBrush(gradient);
        }
        QLinearGradient gradient(start, end);
        gradient.setStops(stops);
        return QBrush(gradient);
    }
    case FillTexture:
        // Used at its own size, a pixmap brush repeats as tiles; the picture fills below stretch
        // it over the target instead.
        return m_picture.isNull() ? QBrush(Qt::NoBrush) : QBrush(m_picture);
    case FillPicture:
    case FillPictureAlt: {
        if (m_picture.isNull() || target.isEmpty())
            return QBrush(Qt::NoBrush);
        QBrush brush(scaledPicture(target.size().toSize()));
        // A brush pattern starts at the origin of the coordinates, not of the shape. Without the
        // shift, a target away from 0,0 would show the picture wrapped around.
        brush.setTransform(QTransform::fromTranslate(target.left(), target.top()));
        return brush;
    }
    default:
        return QBrush(Qt::NoBrush);
    }
}

QPixmap CPageBgProp::scaledPicture(const QSize &size) const
{
    if (m_picture.isNull() || size.isEmpty())
        return QPixmap();
    // Smooth scaling is slow, so the result is kept for one picture and one size. The cache key
    // changes when the pixmap does, so a new picture needs no explicit reset; switching between
    // two sizes scales anew each time.
    if (m_scaledFrom != m_picture.cacheKey() || m_scaled.size() != size) {
        m_scaled = m_picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_scaledFrom = m_picture.cacheKey();
    }
    return m_scaled;
}

void CPageBgProp::save(QDataStream &stream) const
{
    // load must read these fields in the same order and widths. The ints are written as qint32 to
    // fix their size in the stream.
    stream << kVersion << qint32(m_fillType) << m_enable << m_color << qint32(m_alpha) << m_stops << qint32(m_kind)
           << m_start << m_end << pixmapToPng(m_picture) << m_transparent << m_forPage << m_forPageBackground
           << m_scaleToFit << qint32(m_visible);
}

bool CPageBgProp::load(QDataStream &stream, const QSize &pictureLimit)
{
    quint16 version = 0;
    stream >> version;
    if (stream.status() != QDataStream::Ok || version != kVersion)
        return false;
    qint32 fillType = 0, alpha = 0, kind = 0, visible = 0;
    bool enable = false, transparent = false, forPage = false, forPageBackground = false, scaleToFit = false;
    QColor color;
    QVariantList stops;
    QPointF start, end;
    QByteArray png;
    // The colour and the stops go through BoundedRead, which is why the fields are read in pieces
    // rather than in one chain.
    stream >> fillType >> enable;
    if (!BoundedRead::readColor(stream, color))
        return false;
    stream >> alpha;
    if (!readStops(stream, stops))
        return false;
    stream >> kind >> start >> end >> png >> transparent >> forPage >> forPageBackground >> scaleToFit >> visible;
    // The stream status is tested first: after a failed read the remaining values are just
    // defaults and would tell nothing about the data.
    if (stream.status() != QDataStream::Ok || !gradientSane(stops, start, end) || !pictureWithin(png, pictureLimit))
        return false;
    m_fillType = fillType;
    m_enable = enable;
    m_color = color;
    m_alpha = alpha;
    m_stops = stops;
    m_kind = kind;
    m_start = start;
    m_end = end;
    // Decoding waits until the declared size has passed. Bytes that do not decode leave a null
    // picture, for which createBrushByProp gives an empty brush.
    m_picture = pngToPixmap(png);
    m_transparent = transparent;
    m_forPage = forPage;
    m_forPageBackground = forPageBackground;
    m_scaleToFit = scaleToFit;
    m_visible = visible;
    return true;
}

QByteArray CPageBgProp::toBytes() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    save(stream);
    return bytes;
}

bool CPageBgProp::fromBytes(const QByteArray &bytes, const QSize &pictureLimit)
{
    QDataStream stream(bytes);
    return load(stream, pictureLimit);
}

// The document argument is not used; the result depends on the members alone.
QJsonObject CPageBgProp::toJson(IDocument *) const
{
    QJsonArray stops;
    for (const QVariant &v : m_stops) {
        const QVariantMap stop = v.toMap();
        stops.append(QJsonObject{{QStringLiteral("position"), stop.value(QStringLiteral("position")).toDouble()},
                                 {QStringLiteral("color"), stop.value(QStringLiteral("color")).toString()}});
    }
    QJsonObject json{{QStringLiteral("fillType"), m_fillType},
                     {QStringLiteral("enable"), m_enable},
                     {QStringLiteral("color"), colorText(m_color)},
                     {QStringLiteral("alpha"), m_alpha},
                     {QStringLiteral("stops"), stops},
                     {QStringLiteral("kind"), m_kind},
                     {QStringLiteral("start"), QJsonArray{m_start.x(), m_start.y()}},
                     {QStringLiteral("end"), QJsonArray{m_end.x(), m_end.y()}},
                     {QStringLiteral("transparent"), m_transparent},
                     {QStringLiteral("forPage"), m_forPage},
                     {QStringLiteral("forPageBackground"), m_forPageBackground},
                     {QStringLiteral("scaleToFit"), m_scaleToFit},
                     {QStringLiteral("visible"), m_visible}};
    // The path is stored in JSON only; the binary form has no field for it.
    if (!m_picturePath.isEmpty())
        json.insert(QStringLiteral("picturePath"), m_picturePath);
    // No resource store outside a container write: the picture travels inline.
    const QByteArray png = pixmapToPng(m_picture);
    if (!png.isEmpty())
        json.insert(QStringLiteral("picture"), QString::fromLatin1(png.toBase64()));
    return json;
}

bool CPageBgProp::fromJson(const QJsonObject &json, IDocument *)
{
    // "fillType" is the one required key. Other missing values take a default: mostly zero, false
    // or empty, but 255 for alpha and 1 for visible.
    if (!json.contains(QStringLiteral("fillType")))
        return false;
    const QJsonArray stopArray = json.value(QStringLiteral("stops")).toArray();
    // The count is checked before the list is built, so an oversized array costs no conversion.
    if (stopArray.size() > BoundedRead::kMaxGradientStops)
        return false;
    QVariantList stops;
    for (const QJsonValue &v : stopArray) {
        const QJsonObject stop = v.toObject();
        stops.append(QVariantMap{{QStringLiteral("position"), stop.value(QStringLiteral("position")).toDouble()},
                                 {QStringLiteral("color"), stop.value(QStringLiteral("color")).toString()}});
    }
    const QJsonArray startArray = json.value(QStringLiteral("start")).toArray();
    const QJsonArray endArray = json.value(QStringLiteral("end")).toArray();
    // A missing or short array yields 0 for each absent number, so without "start" the point is
    // (0, 0).
    const QPointF start(startArray.at(0).toDouble(), startArray.at(1).toDouble());
    const QPointF end(endArray.at(0).toDouble(), endArray.at(1).toDouble());
    if (!gradientSane(stops, start, end))
        return false;
    m_fillType = json.value(QStringLiteral("fillType")).toInt();
    m_enable = json.value(QStringLiteral("enable")).toBool();
    m_color = QColor(json.value(QStringLiteral("color")).toString());
    m_alpha = json.value(QStringLiteral("alpha")).toInt(255);
    m_stops = stops;
    m_kind = json.value(QStringLiteral("kind")).toInt();
    m_start = start;
    m_end = end;
    m_transparent = json.value(QStringLiteral("transparent")).toBool();
    m_forPage = json.value(QStringLiteral("forPage")).toBool();
    m_forPageBackground = json.value(QStringLiteral("forPageBackground")).toBool();
    m_scaleToFit = json.value(QStringLiteral("scaleToFit")).toBool();
    m_visible = json.value(QStringLiteral("visible")).toInt(1);
    m_picturePath = json.value(QStringLiteral("picturePath")).toString();
    // A missing picture gives an empty string, then empty bytes, and clears a picture held before.
    m_picture = pngToPixmap(QByteArray::fromBase64(json.value(QStringLiteral("picture")).toString().toLatin1()));
    return true;
}

// Pictures are compared by their pixels, so two separately loaded copies are equal; this can be
// slow for large ones and is reached only when the fields before it match. The page, the picture
// path and the scaled cache take no part.
bool CPageBgProp::operator==(const CPageBgProp &other) const
{
    return m_fillType == other.m_fillType && m_enable == other.m_enable && m_color == other.m_color
        && m_alpha == other.m_alpha && m_stops == other.m_stops && m_kind == other.m_kind && m_start == other.m_start
        && m_end == other.m_end && m_picture.toImage() == other.m_picture.toImage()
        && m_transparent == other.m_transparent
        && m_forPage == other.m_forPage && m_forPageBackground == other.m_forPageBackground
        && m_scaleToFit == other.m_scaleToFit && m_visible == other.m_visible;
}

QDataStream &operator<<(QDataStream &stream, const CPageBgProp &prop)
{
    prop.save(stream);
    return stream;
}

QDataStream &operator>>(QDataStream &stream, CPageBgProp &prop)
{
    // An operator cannot return false, so a refusal is reported through the stream's status. This
    // matters for data that was read without a stream error but failed a check, such as a stop at
    // 1.5.
    if (!prop.load(stream))
        stream.setStatus(QDataStream::ReadCorruptData);
    return stream;
}
