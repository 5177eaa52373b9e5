/*
 * Parses a text format of nested dictionaries, lists, names, strings and numbers into a PsdValue
 * tree, and prints a tree back to it. The Parser moves one position forward through the bytes:
 * value looks at the next character and hands over to dictionary, list or string, and the first
 * two call value again for what they hold. The first error is kept and ends the enclosing loops,
 * so read returns either a whole dictionary or an empty value with a message. Writing walks the
 * tree and picks a notation by value type.
 */
#include "PsdEngineData.h"

#include <cmath>

namespace {

const char kBomHigh = '\xfe';
// Text layers hold thousands of values; a million is a block built to exhaust memory.
constexpr int kMaxValues = 1 << 20;
const char kBomLow = '\xff';

// Holds a reference to the bytes, so they must outlive the parser. An empty m_error means that
// nothing has failed so far.
class Parser
{
public:
    explicit Parser(const QByteArray &data) : m_data(data) {}

    // Takes a single value and does not look at what follows it.
    PsdValue top()
    {
        skipSpace();
        PsdValue v = value(0);
        return m_error.isEmpty() ? v : PsdValue();
    }
    QString error() const { return m_error; }

private:
    bool fail(const QString &what)
    {
        // The first failure wins, so the message keeps the position where parsing first went
        // wrong.
        if (m_error.isEmpty())
            m_error = QStringLiteral("Text engine data at byte %1: %2").arg(m_pos).arg(what);
        return false;
    }
    bool atEnd() const { return m_pos >= m_data.size(); }
    // Past the end this gives a zero byte, so looking one ahead needs no check. A real zero byte
    // looks the same, which is why the loops ask atEnd() as well.
    char peek(int ahead = 0) const { return m_pos + ahead < m_data.size() ? m_data.at(m_pos + ahead) : '\0'; }

    void skipSpace()
    {
        while (!atEnd()) {
            const char c = peek();
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0')
                ++m_pos;
            else
                break;
        }
    }

    static bool isDelimiter(char c)
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0' || c == '/' || c == '[' || c == ']'
               || c == '<' || c == '>' || c == '(' || c == ')';
    }

    // Returns an empty word, without moving, when a delimiter is next.
    QByteArray word()
    {
        const int start = m_pos;
        while (!atEnd() && !isDelimiter(peek()))
            ++m_pos;
        return m_data.mid(start, m_pos - start);
    }

    PsdValue value(int depth)
    {
        if (++m_values > kMaxValues) {
            fail(QStringLiteral("more than %1 values").arg(kMaxValues));
            return PsdValue();
        }
        if (depth > PsdEngineData::kMaxDepth) {
            fail(QStringLiteral("nested deeper than %1").arg(PsdEngineData::kMaxDepth));
            return PsdValue();
        }
        skipSpace();
        if (atEnd()) {
            fail(QStringLiteral("ends inside a value"));
            return PsdValue();
        }
        const char c = peek();
        if (c == '<' && peek(1) == '<')
            return dictionary(depth);
        if (c == '[')
            return list(depth);
        if (c == '(')
            return string();
        if (c == '/') {
            ++m_pos;
            return PsdValue::name(QString::fromLatin1(word()));
        }
        const QByteArray w = word();
        if (w == "true")
            return PsdValue::boolean(true);
        if (w == "false")
            return PsdValue::boolean(false);
        // Only a delimiter that starts no value gets here, such as ')' or a lone '<'.
        if (w.isEmpty()) {
            fail(QStringLiteral("unexpected '%1'").arg(QLatin1Char(c)));
            return PsdValue();
        }
        bool ok = false;
        // A word with no point or exponent is an integer, so 12 and 12.0 stay different types and
        // are written back differently. An integer too large for 64 bits falls through and becomes
        // a double.
        if (!w.contains('.') && !w.contains('e') && !w.contains('E')) {
            const qint64 n = w.toLongLong(&ok);
            if (ok)
                return PsdValue::integer(n);
        }
        const double d = w.toDouble(&ok);
        if (!ok || !std::isfinite(d)) {
            fail(QStringLiteral("'%1' is no number").arg(QString::fromLatin1(w.left(32))));
            return PsdValue();
        }
        return PsdValue::number(d);
    }

    PsdValue dictionary(int depth)
    {
        m_pos += 2;
        PsdValue dict = PsdValue::object();
        while (m_error.isEmpty()) {
            skipSpace();
            if (atEnd()) {
                fail(QStringLiteral("a dictionary is not closed"));
                break;
            }
            if (peek() == '>' && peek(1) == '>') {
                m_pos += 2;
                return dict;
            }
            if (peek() != '/') {
                fail(QStringLiteral("a dictionary key is no name"));
                break;
            }
            ++m_pos;
            const QString key = QString::fromLatin1(word());
            // A key with no value before the closing '>>' fails here, as '>' starts no value.
            const PsdValue v = value(depth + 1);
            if (m_error.isEmpty())
                dict.set(key, v);
        }
        return PsdValue();
    }

    PsdValue list(int depth)
    {
        ++m_pos;
        PsdValue items = PsdValue::list();
        while (m_error.isEmpty()) {
            skipSpace();
            if (atEnd()) {
                fail(QStringLiteral("a list is not closed"));
                break;
            }
            if (peek() == ']') {
                ++m_pos;
                return items;
            }
            const PsdValue v = value(depth + 1);
            if (m_error.isEmpty())
                items.append(v);
        }
        return PsdValue();
    }

    PsdValue string()
    {
        ++m_pos;
        QByteArray bytes;
        while (true) {
            if (atEnd()) {
                fail(QStringLiteral("a string is not closed"));
                return PsdValue();
            }
            char c = m_data.at(m_pos++);
            if (c == ')')
                break;
            // A backslash makes the next byte literal, whatever it is. Half of a UTF-16 unit can
            // equal ')' or a backslash, so escapes must be resolved before the bytes are paired
            // up.
            if (c == '\\') {
                if (atEnd()) {
                    fail(QStringLiteral("a string ends in an escape"));
                    return PsdValue();
                }
                c = m_data.at(m_pos++);
            }
            bytes.append(c);
        }
        // A leading FE FF marks big-endian UTF-16: FE FF 00 41 is "A". Without it each byte is one
        // Latin-1 character.
        if (bytes.size() >= 2 && bytes.at(0) == kBomHigh && bytes.at(1) == kBomLow) {
            QString text;
            text.reserve((bytes.size() - 2) / 2);
            // An odd last byte is dropped. The uchar casts keep a low byte above 7F from being
            // sign-extended over the high one.
            for (int i = 2; i + 1 < bytes.size(); i += 2)
                text.append(QChar(ushort((uchar(bytes.at(i)) << 8) | uchar(bytes.at(i + 1)))));
            return PsdValue::text(text);
        }
        return PsdValue::text(QString::fromLatin1(bytes));
    }

    const QByteArray &m_data;
    int m_pos = 0;
    int m_values = 0;
    QString m_error;
};

QByteArray number(double v)
{
    // 17 significant digits are enough to bring a double back exactly.
    QByteArray text = QByteArray::number(v, 'g', 17);
    // Exponents are rewritten in fixed form: 1e+20 becomes a 1 with 20 zeros, a point and 20
    // decimals.
    if (text.contains('e') || text.contains('E'))
        text = QByteArray::number(v, 'f', 20);
    // Keeps a whole number a double on the next read: 12 is written as 12.0.
    if (!text.contains('.'))
        text += ".0";
    return text;
}

QByteArray string(const QString &text)
{
    QByteArray b("(");
    b += kBomHigh;
    b += kBomLow;
    for (const QChar c : text) {
        // Escaping works on bytes, not characters: U+0129 is 01 29, and 29 is ')', so 01 5C 29 is
        // written.
        for (const char byte : {char(c.unicode() >> 8), char(c.unicode() & 0xff)}) {
            if (byte == '(' || byte == ')' || byte == '\\')
                b += '\\';
            b += byte;
        }
    }
    b += ')';
    return b;
}

void writeValue(QByteArray &b, const PsdValue &v, int indent)
{
    // Entries stand one tab deeper than this, and the closing '>>' returns to it.
    const QByteArray tabs(indent, '\t');
    switch (v.type()) {
    case PsdValue::Object:
        b += "<<\n";
        for (const PsdValue::Entry &e : v.entries()) {
            b += tabs + '\t' + '/' + e.first.toLatin1() + ' ';
            writeValue(b, e.second, indent + 1);
            b += '\n';
        }
        b += tabs + ">>";
        break;
    case PsdValue::List:
        b += "[";
        for (const PsdValue &item : v.items()) {
            b += ' ';
            writeValue(b, item, indent + 1);
        }
        b += " ]";
        break;
    case PsdValue::Bool:
        b += v.toBool() ? "true" : "false";
        break;
    case PsdValue::Integer:
        b += QByteArray::number(v.toInteger());
        break;
    // The unit is not written, so such a value reads back as a plain number.
    case PsdValue::Double:
    case PsdValue::UnitDouble:
        b += number(v.toDouble());
        break;
    case PsdValue::Name:
    case PsdValue::Enum:
        b += '/' + v.toString().toLatin1();
        break;
    default:
        b += string(v.toString());
        break;
    }
}

} // namespace

PsdValue PsdEngineData::read(const QByteArray &data, QString *error)
{
    Parser parser(data);
    PsdValue v = parser.top();
    // Covers data that parsed well but is something else at the top, such as a list or a number; a
    // parse error keeps its own message.
    if (parser.error().isEmpty() && v.type() != PsdValue::Object) {
        if (error)
            *error = QStringLiteral("Text engine data holds no dictionary");
        return PsdValue();
    }
    // On success this clears whatever text the caller's string held.
    if (error)
        *error = parser.error();
    return v;
}

QByteArray PsdEngineData::write(const PsdValue &dictionary)
{
    QByteArray b("\n\n");
    writeValue(b, dictionary, 0);
    b += '\n';
    return b;
}
