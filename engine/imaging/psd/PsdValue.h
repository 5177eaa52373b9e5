#pragma once

#include <QByteArray>
#include <QPair>
#include <QString>
#include <QVector>

// One node of the value tree that descriptors and text engine data both read into and
// write from. Objects keep their keys in insertion order, so a read tree writes back the same.
class PsdValue
{
public:
    enum Type {
        Null,
        Bool,
        Integer,
        Double,
        // A double with a four-character unit ("#Pxl", "#Prc", "#Ang", "#Pnt", ...).
        UnitDouble,
        String,
        // A descriptor enumeration: the type id and the value id.
        Enum,
        // An engine-data name (/Name).
        Name,
        // A descriptor object or an engine-data dictionary.
        Object,
        List,
        // Raw bytes ('tdta'); also the kept bytes of item types written back verbatim.
        Raw,
        // A descriptor reference, kept as its bytes.
        Reference,
        // A class id ('type', 'GlbC').
        Class,
    };
    using Entry = QPair<QString, PsdValue>;

    PsdValue() = default;

    static PsdValue boolean(bool value);
    static PsdValue integer(qint64 value);
    static PsdValue number(double value);
    static PsdValue unitNumber(const QString &unit, double value);
    static PsdValue text(const QString &value);
    static PsdValue enumerated(const QString &typeId, const QString &value);
    static PsdValue name(const QString &value);
    // classId is the descriptor's class ("null" for a plain one); engine data ignores it.
    static PsdValue object(const QString &classId = QStringLiteral("null"), const QString &className = QString());
    static PsdValue list(const QVector<PsdValue> &items = {});
    static PsdValue raw(const QByteArray &bytes, Type type = Raw, const QString &tag = QString());
    static PsdValue classRef(const QString &classId, const QString &className);

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Null; }
    bool isNumber() const { return m_type == Integer || m_type == Double || m_type == UnitDouble; }

    bool toBool() const;
    qint64 toInteger() const;
    int toInt() const { return int(toInteger()); }
    double toDouble() const;
    // The text, the name, the enumeration's value or the class id.
    QString toString() const;
    QString unit() const { return m_type == UnitDouble ? m_tag : QString(); }
    QString enumType() const { return m_type == Enum ? m_tag : QString(); }
    // An object's class id, a reference's or raw item's four-character type.
    QString classId() const { return m_tag; }
    QString className() const { return m_text2; }
    QByteArray bytes() const { return m_bytes; }

    // Objects.
    bool contains(const QString &key) const;
    // A null value when the key is absent or this is no object.
    PsdValue value(const QString &key) const;
    // Follows keys separated by "/"; list items by their index.
    PsdValue at(const QString &path) const;
    // Replaces the key's value in its place, or appends it; turns a null value into an object.
    PsdValue &set(const QString &key, const PsdValue &value);
    // The key's value, appended as null when absent; turns a null value into an object.
    PsdValue &operator[](const QString &key);
    const QVector<Entry> &entries() const { return m_entries; }
    void remove(const QString &key);

    // Lists.
    int size() const { return m_type == List ? m_items.size() : m_entries.size(); }
    PsdValue item(int index) const { return index >= 0 && index < m_items.size() ? m_items.at(index) : PsdValue(); }
    const QVector<PsdValue> &items() const { return m_items; }
    // Turns a null value into a list.
    PsdValue &append(const PsdValue &value);

    bool operator==(const PsdValue &other) const;
    bool operator!=(const PsdValue &other) const { return !(*this == other); }

private:
    Type m_type = Null;
    bool m_bool = false;
    qint64 m_integer = 0;
    double m_double = 0.0;
    QString m_text;
    QString m_text2;
    QString m_tag;
    QByteArray m_bytes;
    QVector<Entry> m_entries;
    QVector<PsdValue> m_items;
};

// Short spellings of descriptor keys and unit values for the codecs.
namespace PsdValueKeys {
inline QString k(const char *key) { return QString::fromLatin1(key); }
inline PsdValue unit(const char *u, double v) { return PsdValue::unitNumber(QString::fromLatin1(u), v); }
} // namespace PsdValueKeys
