/*
 * Converts QVariant values to JSON and back without losing their type, and derives names from the
 * content of pictures and files. Strings, bools and finite doubles are written bare, while other
 * valid values become an object with a kind tag that the reader uses to choose the type to
 * rebuild. Containers recurse through the same pair of methods. Byte arrays and images go either
 * into a ResourceStore, leaving only a name in the JSON, or inline as base64 when no store is
 * given, so a reader needs a store that knows those names. A kind added to the writer needs its
 * branch in the reader too.
 */
#include "CJsonUtil.h"

#include "BoundedRead.h"
#include "ImageUtil.h"

#include <QColor>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QUrl>
#include <QtDebug>

#include <cmath>
#include <limits>

namespace {

// Keys of a tagged value: the kind and its payload. Maps are wrapped as well, with their entries
// under "v", so a user's own entry called "t" is not mistaken for a tag.
const QString kT = QStringLiteral("t");
const QString kV = QStringLiteral("v");

QJsonObject typed(const QString &kind, const QJsonValue &value)
{
    return QJsonObject{{kT, kind}, {kV, value}};
}

// Only for values that are not finite: anything above zero comes out as "inf", so 1.5 would too.
// Callers test isfinite first.
QString doubleText(double d)
{
    if (std::isnan(d))
        return QStringLiteral("nan");
    return d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
}

// Accepts a JSON number or text, since JSON has no notation for NaN or infinity and doubleText
// writes those as words. Other text is parsed as a number and gives 0 when that fails.
double readDouble(const QJsonValue &v)
{
    if (v.isDouble())
        return v.toDouble();
    const QString s = v.toString();
    if (s == QLatin1String("nan"))
        return std::numeric_limits<double>::quiet_NaN();
    if (s == QLatin1String("inf"))
        return std::numeric_limits<double>::infinity();
    if (s == QLatin1String("-inf"))
        return -std::numeric_limits<double>::infinity();
    return s.toDouble();
}

// A missing key or a value that is not a number reads as 0.
double num(const QJsonObject &o, const char *key)
{
    return o.value(QLatin1String(key)).toDouble();
}

// A whole-number point ("pti"), size ("szi") or rectangle ("recti") whose numbers all lie
// within page coordinates; anything farther is dropped, as its far edge, or one computed
// from it later, would leave int's range. The forms of doubles are checked by their users.
QVariant wholeGeometry(const QJsonObject &o, const QString &t)
{
    const bool rect = t == QLatin1String("recti");
    const bool size = t == QLatin1String("szi");
    int v[4] = {};
    // A point or rectangle starts with x and y, a size with w and h. So "szi" reads w and h into
    // v[0] and v[1], and only "recti" goes on to the last two.
    const char *const keys[4] = {size ? "w" : "x", size ? "h" : "y", "w", "h"};
    for (int i = 0; i < (rect ? 4 : 2); ++i) {
        const double d = num(o, keys[i]);
        // Tested while still a double, because casting a double outside int's range is undefined.
        // One bad number drops the whole value, so no half-read rectangle gets out.
        if (!BoundedRead::inRange(d)) {
            qWarning() << "CJsonUtil: dropped an out-of-range value of type" << t;
            return QVariant();
        }
        // The cast cuts off any fraction, so 10.9 becomes 10.
        v[i] = int(d);
    }
    if (rect)
        return QRect(v[0], v[1], v[2], v[3]);
    return size ? QVariant(QSize(v[0], v[1])) : QVariant(QPoint(v[0], v[1]));
}



// Pictures arrive only in the "image" form, whose size is checked before
// decoding; the stream form would decode them unchecked.
bool carriesPixels(int type)
{
    switch (type) {
    case QMetaType::QImage:
    case QMetaType::QPixmap:
    case QMetaType::QBitmap:
    case QMetaType::QIcon:
    case QMetaType::QCursor:
        return true;
    default:
        return false;
    }
}

QString metaTypeName(int type)
{
    const char *name = QMetaType::typeName(type);
    return name ? QString::fromLatin1(name) : QString();
}

} // namespace

// For callers that need an object even for values written bare: 1.5 becomes a "f64" object with
// 1.5 as its payload. The value method yields no bare arrays, since lists are tagged, so the
// default branch is left with null.
QJsonObject CJsonUtil::variantToJson(const QVariant &value, ResourceStore *store) const
{
    const QJsonValue v = variantToJsonValue(value, store);
    switch (v.type()) {
    case QJsonValue::Object: return v.toObject();
    case QJsonValue::String: return typed(QStringLiteral("str"), v);
    case QJsonValue::Double: return typed(QStringLiteral("f64"), v);
    case QJsonValue::Bool: return typed(QStringLiteral("bool"), v);
    default: return QJsonObject{{kT, QStringLiteral("null")}};
    }
}

QVariant CJsonUtil::jsonToVariant(const QJsonObject &json, ResourceStore *store) const
{
    return jsonValueToVariant(json, store);
}

// Writes bare only what JSON can give back with the same type. The rest carries a tag, because a
// bare number always returns as a double. An invalid QVariant becomes JSON null.
QJsonValue CJsonUtil::variantToJsonValue(const QVariant &value, ResourceStore *store) const
{
    if (!value.isValid())
        return QJsonValue(QJsonValue::Null);
    const int type = value.userType();
    switch (type) {
    case QMetaType::QString: return value.toString();
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (std::isfinite(d))
            return d;
        return typed(QStringLiteral("f64"), doubleText(d));
    }
    // Tagged even when finite; written bare, it would come back as a double.
    case QMetaType::Float: {
        const double d = value.toFloat();
        return typed(QStringLiteral("f32"), std::isfinite(d) ? QJsonValue(d) : QJsonValue(doubleText(d)));
    }
    // Whole numbers travel as text, because a JSON number read as a double is exact only up to
    // 2^53: 9007199254740993 would come back as 9007199254740992. The 32-bit kinds would fit but
    // use the same form.
    case QMetaType::Int: return typed(QStringLiteral("i32"), QString::number(value.toInt()));
    case QMetaType::UInt: return typed(QStringLiteral("u32"), QString::number(value.toUInt()));
    case QMetaType::LongLong: return typed(QStringLiteral("i64"), QString::number(value.toLongLong()));
    case QMetaType::ULongLong: return typed(QStringLiteral("u64"), QString::number(value.toULongLong()));
    case QMetaType::QColor: {
        const QColor c = value.value<QColor>();
        // An invalid colour is written as empty text. Its name() would be that of opaque black,
        // and it would come back as a valid colour.
        return typed(QStringLiteral("color"), c.isValid() ? c.name(QColor::HexArgb) : QString());
    }
    case QMetaType::QPointF: {
        const QPointF p = value.toPointF();
        return QJsonObject{{kT, QStringLiteral("pt")}, {QStringLiteral("x"), p.x()}, {QStringLiteral("y"), p.y()}};
    }
    case QMetaType::QPoint: {
        const QPoint p = value.toPoint();
        return QJsonObject{{kT, QStringLiteral("pti")}, {QStringLiteral("x"), p.x()}, {QStringLiteral("y"), p.y()}};
    }
    case QMetaType::QSizeF: {
        const QSizeF s = value.toSizeF();
        return QJsonObject{
            {kT, QStringLiteral("sz")}, {QStringLiteral("w"), s.width()}, {QStringLiteral("h"), s.height()}};
    }
    case QMetaType::QSize: {
        const QSize s = value.toSize();
        return QJsonObject{
            {kT, QStringLiteral("szi")}, {QStringLiteral("w"), s.width()}, {QStringLiteral("h"), s.height()}};
    }
    case QMetaType::QRectF: {
        const QRectF r = value.toRectF();
        return QJsonObject{{kT, QStringLiteral("rect")}, {QStringLiteral("x"), r.x()}, {QStringLiteral("y"), r.y()},
                           {QStringLiteral("w"), r.width()}, {QStringLiteral("h"), r.height()}};
    }
    case QMetaType::QRect: {
        const QRect r = value.toRect();
        return QJsonObject{{kT, QStringLiteral("recti")}, {QStringLiteral("x"), r.x()}, {QStringLiteral("y"), r.y()},
                           {QStringLiteral("w"), r.width()}, {QStringLiteral("h"), r.height()}};
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // With a store the JSON holds only the name that putBytes returns, so the store has to be
        // kept along with the JSON for the bytes to be found again.
        if (store)
            return QJsonObject{{kT, QStringLiteral("bytes")}, {QStringLiteral("res"), store->putBytes(bytes)}};
        return QJsonObject{{kT, QStringLiteral("bytes")}, {QStringLiteral("b64"), QString::fromLatin1(bytes.toBase64())}};
    }
    case QMetaType::QImage: {
        const QImage image = value.value<QImage>();
        if (store)
            return QJsonObject{{kT, QStringLiteral("image")}, {QStringLiteral("res"), store->putImage(image)}};
        return QJsonObject{
            {kT, QStringLiteral("image")}, {QStringLiteral("b64"), QString::fromLatin1(encodePng(image).toBase64())}};
    }
    case QMetaType::QStringList: return typed(QStringLiteral("strlist"), QJsonArray::fromStringList(value.toStringList()));
    case QMetaType::QVariantList: {
        QJsonArray arr;
        const QVariantList list = value.toList();
        for (const QVariant &item : list)
            arr.append(variantToJsonValue(item, store));
        return typed(QStringLiteral("list"), arr);
    }
    case QMetaType::QVariantMap: {
        QJsonObject obj;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            obj.insert(it.key(), variantToJsonValue(it.value(), store));
        return typed(QStringLiteral("map"), obj);
    }
    // Tagged apart from a map, though the JSON looks alike, so that the reader rebuilds a
    // QVariantHash and not a QVariantMap.
    case QMetaType::QVariantHash: {
        QJsonObject obj;
        const QVariantHash hash = value.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            obj.insert(it.key(), variantToJsonValue(it.value(), store));
        return typed(QStringLiteral("hash"), obj);
    }
    case QMetaType::QDateTime:
        return typed(QStringLiteral("datetime"), value.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QDate: return typed(QStringLiteral("date"), value.toDate().toString(Qt::ISODate));
    case QMetaType::QTime: return typed(QStringLiteral("time"), value.toTime().toString(Qt::ISODateWithMs));
    case QMetaType::QUrl: return typed(QStringLiteral("url"), value.toUrl().toString(QUrl::FullyEncoded));
    default: break;
    }
    // Anything else that has stream operators travels as its stream bytes.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The picture test comes first so that save is not even tried for those types. A type without
    // stream operators makes save return false. Either way a placeholder is written, which the
    // reader turns into an invalid QVariant.
    if (carriesPixels(type) || !QMetaType::save(out, type, value.constData())) {
        qWarning() << "CJsonUtil: cannot save a value of type" << metaTypeName(type);
        return QJsonObject{{kT, QStringLiteral("unsupported")}, {QStringLiteral("type"), metaTypeName(type)}};
    }
    return QJsonObject{{kT, QStringLiteral("stream")},
                       {QStringLiteral("type"), metaTypeName(type)},
                       {QStringLiteral("b64"), QString::fromLatin1(bytes.toBase64())}};
}

// Rebuilds what variantToJsonValue wrote, and also takes plain JSON. A null, an unknown tag or a
// whole number that cannot be parsed gives an invalid QVariant, so callers should test isValid().
QVariant CJsonUtil::jsonValueToVariant(const QJsonValue &json, ResourceStore *store) const
{
    switch (json.type()) {
    case QJsonValue::String: return json.toString();
    case QJsonValue::Bool: return json.toBool();
    case QJsonValue::Double: return json.toDouble();
    case QJsonValue::Array: {
        // Plain arrays come from hand-written or older files.
        QVariantList list;
        const QJsonArray arr = json.toArray();
        for (const QJsonValue &item : arr)
            list.append(jsonValueToVariant(item, store));
        return list;
    }
    case QJsonValue::Object: break;
    default: return QVariant();
    }

    const QJsonObject o = json.toObject();
    // Without a text tag this is an ordinary object and becomes a map: x 1 and y 2 give two
    // doubles, not a point.
    if (!o.value(kT).isString()) {
        QVariantMap map;
        for (auto it = o.begin(); it != o.end(); ++it)
            map.insert(it.key(), jsonValueToVariant(it.value(), store));
        return map;
    }
    const QString t = o.value(kT).toString();
    const QJsonValue v = o.value(kV);
    // Starts true because the branches that take a JSON number do no text parsing and so leave it
    // alone.
    bool ok = true;
    if (t == QLatin1String("null"))
        return QVariant();
    if (t == QLatin1String("str"))
        return v.toString();
    if (t == QLatin1String("bool"))
        return v.toBool();
    if (t == QLatin1String("f64"))
        return readDouble(v);
    if (t == QLatin1String("f32")) {
        const double d = readDouble(v);
        // Casting a finite double beyond float's range is undefined, so it is clamped first: 1e300
        // becomes the largest float, about 3.4e38. NaN and the infinities have float counterparts
        // and are cast as they are.
        return std::isfinite(d) ? float(qBound(double(std::numeric_limits<float>::lowest()), d,
                                               double(std::numeric_limits<float>::max())))
                                : float(d);
    }
    if (t == QLatin1String("i32")) {
        // Takes a JSON number as well as text. For a number, toInt() gives 0 when it is not whole,
        // so 1.5 reads as 0, while text that does not parse drops the value.
        const int n = v.isDouble() ? v.toInt() : v.toString().toInt(&ok);
        return ok ? QVariant(n) : QVariant();
    }
    if (t == QLatin1String("u32")) {
        // Text only: a bare JSON number has an empty toString(), which fails to parse and drops
        // the value.
        const uint n = v.toString().toUInt(&ok);
        return ok ? QVariant(n) : QVariant();
    }
    if (t == QLatin1String("i64")) {
        // Doubles at or past 2^63 do not fit: such a cast is undefined.
        constexpr double kLimit = 9223372036854775808.0;
        const double d = v.toDouble();
        ok = !v.isDouble() || (d > -kLimit && d < kLimit);
        // A JSON number is cast only when the range test passed. For text, toLongLong overwrites
        // ok with its own result, and the full 64-bit range is exact.
        const qlonglong n = v.isDouble() ? (ok ? qlonglong(d) : 0) : v.toString().toLongLong(&ok);
        return ok ? QVariant(n) : QVariant();
    }
    if (t == QLatin1String("u64")) {
        const qulonglong n = v.toString().toULongLong(&ok);
        return ok ? QVariant(n) : QVariant();
    }
    if (t == QLatin1String("color")) {
        const QString text = v.toString();
        // Empty text stands for an invalid colour. Otherwise alpha comes first: "#80ff0000" is red
        // at about half opacity.
        return QVariant::fromValue(text.isEmpty() ? QColor() : QColor(text));
    }
    if (t == QLatin1String("pt"))
        return QPointF(num(o, "x"), num(o, "y"));
    if (t == QLatin1String("sz"))
        return QSizeF(num(o, "w"), num(o, "h"));
    if (t == QLatin1String("rect"))
        return QRectF(num(o, "x"), num(o, "y"), num(o, "w"), num(o, "h"));
    if (t == QLatin1String("pti") || t == QLatin1String("szi") || t == QLatin1String("recti"))
        return wholeGeometry(o, t);
    if (t == QLatin1String("bytes")) {
        // A stored name takes precedence over inline data. If there is a name but no store, the
        // result is an empty array, still a valid QVariant, so isValid() does not reveal the loss.
        if (o.contains(QStringLiteral("res")))
            return store ? store->getBytes(o.value(QStringLiteral("res")).toString()) : QByteArray();
        return QByteArray::fromBase64(o.value(QStringLiteral("b64")).toString().toLatin1());
    }
    if (t == QLatin1String("image")) {
        if (o.contains(QStringLiteral("res")))
            return store ? store->getImage(o.value(QStringLiteral("res")).toString()) : QImage();
        return decodeImageBounded(QByteArray::fromBase64(o.value(QStringLiteral("b64")).toString().toLatin1()));
    }
    if (t == QLatin1String("strlist")) {
        QStringList list;
        const QJsonArray arr = v.toArray();
        for (const QJsonValue &item : arr)
            list.append(item.toString());
        return list;
    }
    if (t == QLatin1String("list")) {
        QVariantList list;
        const QJsonArray arr = v.toArray();
        for (const QJsonValue &item : arr)
            list.append(jsonValueToVariant(item, store));
        return list;
    }
    if (t == QLatin1String("map") || t == QLatin1String("hash")) {
        const QJsonObject obj = v.toObject();
        QVariantMap map;
        QVariantHash hash;
        // Only the container that matches the tag is filled, and the return below picks the same
        // one.
        for (auto it = obj.begin(); it != obj.end(); ++it) {
            if (t == QLatin1String("map"))
                map.insert(it.key(), jsonValueToVariant(it.value(), store));
            else
                hash.insert(it.key(), jsonValueToVariant(it.value(), store));
        }
        return t == QLatin1String("map") ? QVariant(map) : QVariant(hash);
    }
    // Text that cannot be read gives an invalid QDateTime inside a valid QVariant, unlike the
    // integer kinds above. Check the date itself, not only the variant; the date and time branches
    // behave alike.
    if (t == QLatin1String("datetime"))
        return QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    if (t == QLatin1String("date"))
        return QDate::fromString(v.toString(), Qt::ISODate);
    if (t == QLatin1String("time"))
        return QTime::fromString(v.toString(), Qt::ISODateWithMs);
    // The writer encodes the address fully, so strict parsing accepts it, while malformed text
    // gives an invalid QUrl instead of being repaired.
    if (t == QLatin1String("url"))
        return QUrl(v.toString(), QUrl::StrictMode);
    if (t == QLatin1String("stream")) {
        // Only the kinds the system writes so, through the bounded readers.
        const QByteArray name = o.value(QStringLiteral("type")).toString().toLatin1();
        const int type = QMetaType::type(name.constData());
        // The kind is checked before any bytes are decoded, so a type name in the JSON cannot by
        // itself choose which stream reader runs.
        if (!BoundedRead::isStreamKind(type)) {
            qWarning() << "CJsonUtil: dropped a stream value of type" << name;
            return QVariant();
        }
        const QVariant out =
            BoundedRead::valueFromStream(type, QByteArray::fromBase64(o.value(QStringLiteral("b64")).toString().toLatin1()));
        if (!out.isValid())
            qWarning() << "CJsonUtil: dropped an unreadable stream value of type" << name;
        return out;
    }
    return QVariant();
}

// Names a picture by its content, so equal pixels in the same format share a name. The same
// picture in another format gets a different one, as the format is hashed too. Null images have no
// lines to hash and share the name made from the header alone.
QString CJsonUtil::nameFromImage(const QImage &image) const
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QByteArray header;
    QDataStream out(&header, QIODevice::WriteOnly);
    // Size is part of the name because pixel bytes alone are ambiguous: 2 by 8 and 8 by 2 pixels
    // of one colour could hold the same bytes.
    out << qint32(image.format()) << qint32(image.width()) << qint32(image.height());
    const QVector<QRgb> table = image.colorTable();
    // Indexed pictures hold only indexes in their pixels, so two that differ just in their colours
    // are told apart by the table. Other formats have an empty table and add a 0 here.
    out << qint32(table.size());
    for (QRgb c : table)
        out << quint32(c);
    hash.addData(header);
    // Only the bytes that hold pixels: the padding at the end of each line
    // is not part of the picture.
    const int lineBytes = int((qint64(image.width()) * image.depth() + 7) / 8);
    for (int y = 0; y < image.height(); ++y)
        hash.addData(reinterpret_cast<const char *>(image.constScanLine(y)), lineBytes);
    return QString::fromLatin1(hash.result().toHex());
}

// Depends on the content alone, so a renamed or moved file keeps its name. An empty result means
// the file could not be read.
QString CJsonUtil::nameFromFile(const QString &path) const
{
    return fileMd5(path);
}

// Returns the digest as lowercase hex, or a null string for an empty path, a directory, or a file
// that cannot be opened. A file of zero bytes still has a digest, so it is not confused with a
// failure.
QString CJsonUtil::fileMd5(const QString &path) const
{
    if (path.isEmpty() || QFileInfo(path).isDir())
        return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    // Reads the file from the device to its end without loading it whole. A read error returns
    // false, and the digest of the part read so far is thrown away.
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

CJsonUtil *GetJsonUtil()
{
    // Built on the first call, which C++11 makes safe when several threads arrive at once, and
    // shared by all callers. It has static storage, so the returned pointer must not be deleted.
    static CJsonUtil util;
    return &util;
}
