/*
 * Parses tagged binary items into a PsdValue tree and writes such a tree back in the same layout.
 * A Reader goes down from the root descriptor through nested objects and lists, taking each value
 * by its four-character type. Stream position and failure state are shared by the levels, so a
 * failure deep down ends the loops above it and leaves an empty result. Some types are kept as raw
 * bytes, which the writer copies out behind their type. In the other direction writeBody and
 * writeItem call each other down the tree.
 */
#include "PsdDescriptor.h"
#include "PsdBytes.h"

#include "PsdStream.h"

#include <QtEndian>

#include <cmath>

namespace {

constexpr int kShortId = 4;
constexpr qint64 kMinItemBytes = 8;     // a short key and a type
constexpr qint64 kMinListItemBytes = 4; // a type
constexpr qint64 kMaxIdLength = 1024;
// Effect and text descriptors hold hundreds of items; a million is a block built to exhaust memory.
constexpr int kMaxItems = 1 << 20;

using PsdBytes::put32;
using PsdBytes::put64;
using PsdBytes::putDouble;

void putUnicode(QByteArray &b, const QString &text)
{
    // Written with the closing zero unit the format's writers use.
    put32(b, quint32(text.size() + 1));
    // High byte first: "Hi" is a count of 3, then 00 48 00 69 and the closing 00 00.
    for (const QChar c : text) {
        b.append(char(c.unicode() >> 8));
        b.append(char(c.unicode() & 0xff));
    }
    b.append('\0').append('\0');
}

// One Reader serves one read, as its item counter covers the whole tree and not a single level.
// Its methods do not return success; callers must ask m_s.ok() before they use a value.
class Reader
{
public:
    explicit Reader(PsdStream &s) : m_s(s) {}

    QString readId()
    {
        const quint32 length = m_s.u32();
        if (!m_s.ok())
            return QString();
        // A zero length announces a plain four-character key, the form id() writes for such names.
        if (length == 0)
            return QString::fromLatin1(m_s.key());
        // The limit is tested first, so an oversized length is refused even if the stream holds
        // that many bytes.
        if (length > kMaxIdLength || !m_s.need(length, QStringLiteral("Descriptor key")))
            return m_s.fail(QStringLiteral("Descriptor key of %1 bytes").arg(length)), QString();
        return QString::fromLatin1(m_s.bytes(length));
    }

    PsdValue descriptor(int depth)
    {
        if (depth > PsdDescriptor::kMaxDepth) {
            m_s.fail(QStringLiteral("Descriptor nested deeper than %1").arg(PsdDescriptor::kMaxDepth));
            return PsdValue();
        }
        const QString className = m_s.unicode();
        const QString classId = readId();
        const quint32 count = m_s.u32();
        if (!m_s.ok())
            return PsdValue();
        // Even the shortest item takes more than 8 bytes, so a count that fails here cannot be
        // true: 100 items with 700 bytes left would need at least 800. The product is 64-bit, so a
        // count near 2^32 does not wrap.
        if (qint64(count) * kMinItemBytes > m_s.left()) {
            m_s.fail(QStringLiteral("Descriptor of %1 items in %2 bytes").arg(count).arg(m_s.left()));
            return PsdValue();
        }
        PsdValue object = PsdValue::object(classId, className);
        for (quint32 i = 0; i < count && m_s.ok(); ++i) {
            const QString key = readId();
            const QByteArray type = m_s.key();
            if (!m_s.ok())
                break;
            const PsdValue v = item(type, depth);
            if (!m_s.ok())
                break;
            object.set(key, v);
        }
        // A tree cut short by a failure is dropped whole.
        return m_s.ok() ? object : PsdValue();
    }

private:
    // Marks the stream as failed but still returns the number; the result built from it is dropped
    // when descriptor sees the failed stream.
    double finite(double v)
    {
        if (!std::isfinite(v))
            m_s.fail(QStringLiteral("Descriptor number is not finite"));
        return v;
    }

    // Finds where a reference ends by stepping over each form's fields, then goes back and returns
    // the whole stretch, count included, as raw bytes. The fields must be walked because no total
    // length precedes them.
    QByteArray reference()
    {
        const qint64 start = m_s.pos();
        const quint32 count = m_s.u32();
        if (qint64(count) * kMinListItemBytes > m_s.left()) {
            m_s.fail(QStringLiteral("Reference of %1 items in %2 bytes").arg(count).arg(m_s.left()));
            return QByteArray();
        }
        for (quint32 i = 0; i < count && m_s.ok(); ++i) {
            const QByteArray form = m_s.key();
            if (form == "prop") {
                m_s.unicode();
                readId();
                readId();
            } else if (form == "Clss") {
                m_s.unicode();
                readId();
            } else if (form == "Enmr") {
                m_s.unicode();
                readId();
                readId();
                readId();
            } else if (form == "rele") {
                m_s.unicode();
                readId();
                m_s.u32();
            } else if (form == "Idnt" || form == "indx") {
                m_s.u32();
            } else if (form == "name") {
                m_s.unicode();
                readId();
                m_s.unicode();
            } else {
                m_s.fail(QStringLiteral("Reference form '%1' is unknown").arg(QString::fromLatin1(form)));
            }
        }
        const qint64 end = m_s.pos();
        m_s.seek(start);
        return m_s.bytes(end - start);
    }

    // Reads the value that follows a type; a key, if there is one, has been read by the caller.
    // Each case must consume exactly its value's bytes, as the next key or type is read straight
    // after it.
    PsdValue item(const QByteArray &type, int depth)
    {
        if (++m_items > kMaxItems) {
            m_s.fail(QStringLiteral("Descriptor of more than %1 items").arg(kMaxItems));
            return PsdValue();
        }
        if (type == "Objc" || type == "GlbO")
            return descriptor(depth + 1);
        if (type == "VlLs") {
            // A list takes a level of its own: elements of a list in the root are read at depth 1,
            // and an object among them at depth 2.
            if (depth + 1 > PsdDescriptor::kMaxDepth) {
                m_s.fail(QStringLiteral("Descriptor nested deeper than %1").arg(PsdDescriptor::kMaxDepth));
                return PsdValue();
            }
            const quint32 count = m_s.u32();
            if (!m_s.ok() || qint64(count) * kMinListItemBytes > m_s.left()) {
                m_s.fail(QStringLiteral("List of %1 items in %2 bytes").arg(count).arg(m_s.left()));
                return PsdValue();
            }
            PsdValue list = PsdValue::list();
            for (quint32 i = 0; i < count && m_s.ok(); ++i) {
                const QByteArray itemType = m_s.key();
                if (!m_s.ok())
                    break;
                const PsdValue v = item(itemType, depth + 1);
                if (m_s.ok())
                    list.append(v);
            }
            return list;
        }
        if (type == "doub")
            return PsdValue::number(finite(m_s.f64()));
        if (type == "UntF") {
            const QString unit = QString::fromLatin1(m_s.key());
            return PsdValue::unitNumber(unit, finite(m_s.f64()));
        }
        if (type == "TEXT")
            return PsdValue::text(m_s.unicode());
        if (type == "enum") {
            // Read in a statement of its own, because C++ does not fix the order in which
            // arguments are evaluated and the type id comes first in the stream.
            const QString typeId = readId();
            return PsdValue::enumerated(typeId, readId());
        }
        if (type == "long")
            return PsdValue::integer(m_s.i32());
        if (type == "comp")
            return PsdValue::integer(qint64(m_s.u64()));
        if (type == "bool")
            return PsdValue::boolean(m_s.u8() != 0);
        if (type == "type" || type == "GlbC") {
            // The name comes first in the stream, though classRef takes it second.
            const QString name = m_s.unicode();
            return PsdValue::classRef(readId(), name);
        }
        if (type == "tdta" || type == "alis" || type == "Pth ") {
            const quint32 length = m_s.u32();
            if (!m_s.need(length, QStringLiteral("Descriptor data")))
                return PsdValue();
            // The type is kept with the bytes because writeItem has to put it, and a length, in
            // front of them.
            return PsdValue::raw(m_s.bytes(length), PsdValue::Raw, QString::fromLatin1(type));
        }
        if (type == "UnFl") {
            const QByteArray unit = m_s.key();
            const quint32 count = m_s.u32();
            if (!m_s.need(qint64(count) * 8, QStringLiteral("Unit number list")))
                return PsdValue();
            // Rebuilds the list as unit, count and numbers, so each number passes the finite check
            // on the way; two numbers give 4 + 4 + 16 = 24 bytes.
            QByteArray kept = unit;
            put32(kept, count);
            for (quint32 i = 0; i < count; ++i)
                putDouble(kept, finite(m_s.f64()));
            return PsdValue::raw(kept, PsdValue::Raw, QStringLiteral("UnFl"));
        }
        if (type == "obj ")
            return PsdValue::raw(reference(), PsdValue::Reference, QStringLiteral("obj "));
        if (type == "ObAr") {
            // Objects of one class by the number: their count, then a descriptor whose every
            // key lists each object's value. Kept as read.
            const qint64 start = m_s.pos();
            m_s.u32();
            if (!m_s.ok())
                return PsdValue();
            // The tree is thrown away; the call is made to check the contents and to move the
            // stream to their end.
            descriptor(depth + 1);
            if (!m_s.ok())
                return PsdValue();
            const qint64 end = m_s.pos();
            m_s.seek(start);
            return PsdValue::raw(m_s.bytes(end - start), PsdValue::Raw, QStringLiteral("ObAr"));
        }
        // An unknown type cannot be skipped, since nothing tells how long its value is.
        m_s.fail(QStringLiteral("Descriptor item type '%1' is unknown").arg(QString::fromLatin1(type)));
        return PsdValue();
    }

    PsdStream &m_s;
    int m_items = 0;
};

void writeBody(QByteArray &b, const PsdValue &object);

void writeItem(QByteArray &b, const PsdValue &v)
{
    switch (v.type()) {
    case PsdValue::Null:
        // Nothing stands for "no value"; an empty text keeps the item's place.
    case PsdValue::String:
    case PsdValue::Name:
        b += "TEXT";
        putUnicode(b, v.toString());
        break;
    case PsdValue::Bool:
        b += "bool";
        b.append(char(v.toBool() ? 1 : 0));
        break;
    case PsdValue::Integer:
        // The width follows the value, not the form it was read from: 2147483647 goes out in 4
        // bytes, 2147483648 in 8. A small number read from the 8-byte form is therefore written in
        // the 4-byte one.
        if (v.toInteger() >= INT32_MIN && v.toInteger() <= INT32_MAX) {
            b += "long";
            put32(b, quint32(qint32(v.toInteger())));
        } else {
            b += "comp";
            put64(b, quint64(v.toInteger()));
        }
        break;
    case PsdValue::Double:
        b += "doub";
        putDouble(b, v.toDouble());
        break;
    case PsdValue::UnitDouble:
        b += "UntF";
        // Padded or cut to exactly four characters, as the reader takes the unit without a length.
        b += v.unit().toLatin1().leftJustified(kShortId, ' ', true);
        putDouble(b, v.toDouble());
        break;
    case PsdValue::Enum:
        b += "enum";
        b += PsdDescriptor::id(v.enumType());
        b += PsdDescriptor::id(v.toString());
        break;
    case PsdValue::Object:
        b += "Objc";
        writeBody(b, v);
        break;
    case PsdValue::List:
        b += "VlLs";
        put32(b, quint32(v.items().size()));
        for (const PsdValue &item : v.items())
            writeItem(b, item);
        break;
    case PsdValue::Raw:
        b += v.classId().toLatin1().leftJustified(kShortId, ' ', true);
        // Number lists and object arrays carry their counts in the bytes kept.
        if (v.classId() != QLatin1String("UnFl") && v.classId() != QLatin1String("ObAr"))
            put32(b, quint32(v.bytes().size()));
        b += v.bytes();
        break;
    case PsdValue::Reference:
        b += "obj ";
        // No length is added: the bytes start with the reference's own count.
        b += v.bytes();
        break;
    case PsdValue::Class:
        b += "type";
        putUnicode(b, v.className());
        b += PsdDescriptor::id(v.classId());
        break;
    }
}

void writeBody(QByteArray &b, const PsdValue &object)
{
    putUnicode(b, object.className());
    // An empty id would go out as a bare zero length, and readId would then take the next four
    // bytes, the item count, for the key.
    b += PsdDescriptor::id(object.classId().isEmpty() ? QStringLiteral("null") : object.classId());
    put32(b, quint32(object.entries().size()));
    for (const PsdValue::Entry &e : object.entries()) {
        b += PsdDescriptor::id(e.first);
        writeItem(b, e.second);
    }
}

} // namespace

PsdValue PsdDescriptor::read(PsdStream &stream)
{
    return Reader(stream).descriptor(0);
}

QByteArray PsdDescriptor::write(const PsdValue &object)
{
    QByteArray b;
    writeBody(b, object);
    return b;
}

QByteArray PsdDescriptor::id(const QString &key)
{
    QByteArray b;
    const QByteArray latin = key.toLatin1();
    // "null" becomes four zero bytes and its letters, while a five-letter key becomes a 5 and its
    // letters. The test comes after the change to Latin-1, so it counts bytes.
    if (latin.size() == kShortId) {
        put32(b, 0);
        b += latin;
    } else {
        put32(b, quint32(latin.size()));
        b += latin;
    }
    return b;
}
