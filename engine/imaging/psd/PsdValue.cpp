/*
 * Builds, reads and edits the nodes of a value tree, where a type tag decides which of a node's
 * fields count. The conversions switch on that tag and fall back to false, zero or an empty string
 * instead of failing. Lookups return copies, and a null value for what is absent, so they can be
 * chained. The calls that build a tree in place hand out references instead, and such a reference
 * holds only until its container next grows or shrinks.
 */
#include "PsdValue.h"

#include <QStringList>

PsdValue PsdValue::boolean(bool value)
{
    PsdValue v;
    v.m_type = Bool;
    v.m_bool = value;
    return v;
}

PsdValue PsdValue::integer(qint64 value)
{
    PsdValue v;
    v.m_type = Integer;
    v.m_integer = value;
    return v;
}

PsdValue PsdValue::number(double value)
{
    PsdValue v;
    v.m_type = Double;
    v.m_double = value;
    return v;
}

PsdValue PsdValue::unitNumber(const QString &unit, double value)
{
    PsdValue v = number(value);
    v.m_type = UnitDouble;
    v.m_tag = unit;
    return v;
}

PsdValue PsdValue::text(const QString &value)
{
    PsdValue v;
    v.m_type = String;
    v.m_text = value;
    return v;
}

PsdValue PsdValue::enumerated(const QString &typeId, const QString &value)
{
    PsdValue v;
    v.m_type = Enum;
    v.m_tag = typeId;
    v.m_text = value;
    return v;
}

PsdValue PsdValue::name(const QString &value)
{
    PsdValue v;
    v.m_type = Name;
    v.m_text = value;
    return v;
}

PsdValue PsdValue::object(const QString &classId, const QString &className)
{
    PsdValue v;
    v.m_type = Object;
    v.m_tag = classId;
    v.m_text2 = className;
    return v;
}

PsdValue PsdValue::list(const QVector<PsdValue> &items)
{
    PsdValue v;
    v.m_type = List;
    v.m_items = items;
    return v;
}

// The type is a parameter because a reference, like a raw item, is just kept bytes with a tag.
PsdValue PsdValue::raw(const QByteArray &bytes, Type type, const QString &tag)
{
    PsdValue v;
    v.m_type = type;
    v.m_bytes = bytes;
    v.m_tag = tag;
    return v;
}

PsdValue PsdValue::classRef(const QString &classId, const QString &className)
{
    PsdValue v;
    v.m_type = Class;
    v.m_tag = classId;
    v.m_text2 = className;
    return v;
}

bool PsdValue::toBool() const
{
    switch (m_type) {
    case Bool:
        return m_bool;
    case Integer:
        return m_integer != 0;
    case Double:
    case UnitDouble:
        return m_double != 0.0;
    default:
        return false;
    }
}

qint64 PsdValue::toInteger() const
{
    switch (m_type) {
    case Bool:
        return m_bool ? 1 : 0;
    case Integer:
        return m_integer;
    case Double:
    case UnitDouble:
        // Finite by construction of the readers; clamp anyway so a cast is defined.
        if (m_double >= 9.2e18)
            return Q_INT64_C(9200000000000000000);
        if (m_double <= -9.2e18)
            return -Q_INT64_C(9200000000000000000);
        // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
        return qint64(m_double);
    default:
        return 0;
    }
}

double PsdValue::toDouble() const
{
    switch (m_type) {
    case Bool:
        return m_bool ? 1.0 : 0.0;
    case Integer:
        return double(m_integer);
    case Double:
    case UnitDouble:
        return m_double;
    default:
        return 0.0;
    }
}

QString PsdValue::toString() const
{
    switch (m_type) {
    case String:
    case Name:
    case Enum:
        return m_text;
    case Class:
    case Object:
        return m_tag;
    default:
        return QString();
    }
}

bool PsdValue::contains(const QString &key) const
{
    for (const Entry &e : m_entries) {
        if (e.first == key)
            return true;
    }
    return false;
}

PsdValue PsdValue::value(const QString &key) const
{
    for (const Entry &e : m_entries) {
        if (e.first == key)
            return e.second;
    }
    return PsdValue();
}

// Each part is an index when the value reached is a list, and a key otherwise: in "Children/0" the
// 0 picks the first item if Children is a list. A bad index or an absent key makes v null, and it
// stays null through the remaining parts. Empty parts are skipped, so an empty path returns a copy
// of this value.
PsdValue PsdValue::at(const QString &path) const
{
    PsdValue v = *this;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (v.m_type == List) {
            bool ok = false;
            const int index = part.toInt(&ok);
            v = ok ? v.item(index) : PsdValue();
        } else {
            v = v.value(part);
        }
    }
    return v;
}

PsdValue &PsdValue::set(const QString &key, const PsdValue &value)
{
    // The slot is found or appended first, so replacing a key keeps its place in the order.
    PsdValue &slot = (*this)[key];
    slot = value;
    return slot;
}

PsdValue &PsdValue::operator[](const QString &key)
{
    // The tag is the default class of object(), so an object grown from a null value equals one
    // made there with the same entries.
    if (m_type == Null) {
        m_type = Object;
        m_tag = QStringLiteral("null");
    }
    for (Entry &e : m_entries) {
        if (e.first == key)
            return e.second;
    }
    m_entries.append(Entry(key, PsdValue()));
    return m_entries.last().second;
}

void PsdValue::remove(const QString &key)
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).first == key) {
            // Keys are added only in operator[], which reuses a present one, so there is at most
            // one match.
            m_entries.removeAt(i);
            return;
        }
    }
}

PsdValue &PsdValue::append(const PsdValue &value)
{
    if (m_type == Null)
        m_type = List;
    m_items.append(value);
    return m_items.last();
}

// The types must match first, so integer 1 differs from double 1.0. Lists and objects compare
// their children recursively and in order: the same keys in another order are unequal.
bool PsdValue::operator==(const PsdValue &o) const
{
    if (m_type != o.m_type)
        return false;
    switch (m_type) {
    case Null:
        return true;
    case Bool:
        return m_bool == o.m_bool;
    case Integer:
        return m_integer == o.m_integer;
    case Double:
        return m_double == o.m_double;
    case UnitDouble:
        return m_double == o.m_double && m_tag == o.m_tag;
    case String:
    case Name:
        return m_text == o.m_text;
    case Enum:
        return m_text == o.m_text && m_tag == o.m_tag;
    case Object:
        // Engine dictionaries carry no class; descriptors compare theirs.
        return m_tag == o.m_tag && m_entries == o.m_entries;
    case List:
        return m_items == o.m_items;
    case Raw:
    case Reference:
    case Class:
        return m_tag == o.m_tag && m_bytes == o.m_bytes && m_text2 == o.m_text2;
    }
    return false;
}
