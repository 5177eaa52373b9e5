/*
 * Finds and changes the drawable children of an SVG root by editing the text itself rather than
 * writing the XML anew. An XML reader walks the document and reports where each start tag lies,
 * the visitors collect edits against the unchanged text, and the edits are applied together at the
 * end. Both public functions leave the caller's document as it was when the walk meets malformed
 * XML.
 */
#include "SvgElements.h"

#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>

namespace SvgElements {

namespace {

const QSet<QString> &drawableTags()
{
    static const QSet<QString> tags{QStringLiteral("path"),     QStringLiteral("rect"),    QStringLiteral("circle"),
                                    QStringLiteral("ellipse"),  QStringLiteral("line"),    QStringLiteral("polyline"),
                                    QStringLiteral("polygon"),  QStringLiteral("text"),    QStringLiteral("g"),
                                    QStringLiteral("image"),    QStringLiteral("use")};
    return tags;
}

// Positions count characters of the decoded text, not UTF-8 bytes, and refer to the text before
// any edit.
struct Edit
{
    int at;
    int removed;
    QString inserted;
};

// The start tag of the element just read: from its '<' to the end of the tag.
bool startTagRange(const QString &text, const QXmlStreamReader &reader, int &start, int &end)
{
    end = int(reader.characterOffset());
    // Well-formed XML allows no raw '<' inside an attribute value, so the last one before the
    // tag's end is the one that opens it.
    start = text.lastIndexOf(QLatin1Char('<'), end - 1);
    return start >= 0 && end <= text.size() && end > start;
}

QString applied(QString text, QVector<Edit> edits)
{
    // Working from the back keeps the earlier positions valid: with edits at 10 and 50, the one at
    // 50 goes first and does not shift the other. Edits must not overlap.
    std::sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.at > b.at; });
    for (const Edit &e : qAsConst(edits))
        text.replace(e.at, e.removed, e.inserted);
    return text;
}

// Walks the root's direct children that are drawable; stops on malformed XML.
template<typename Visit>
bool walkTopLevel(const QString &text, Visit visit)
{
    QXmlStreamReader reader(text);
    int depth = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++depth;
            // The root has depth 1, so its children have depth 2. The name is compared without its
            // prefix, so svg:path counts as a path.
            if (depth == 2 && drawableTags().contains(reader.name().toString()))
                visit(reader);
        } else if (reader.isEndElement()) {
            --depth;
        }
    }
    return !reader.hasError();
}

} // namespace

bool topLevelElements(QByteArray &svg, QStringList &ids)
{
    const QString text = QString::fromUtf8(svg);
    QStringList found;
    QVector<Edit> edits;
    QSet<QString> used;
    int next = 0;
    const bool ok = walkTopLevel(text, [&](const QXmlStreamReader &reader) {
        // Leaving the visitor does not end the walk, so the rest of the document is still checked
        // for errors. Elements past the limit get no id.
        if (found.size() >= kMaxMembers)
            return;
        QString id = reader.attributes().value(QStringLiteral("id")).toString();
        if (used.contains(id))
            return; // a repeated id cannot name one element
        if (id.isEmpty()) {
            int start = 0, end = 0;
            if (!startTagRange(text, reader, start, end))
                return;
            // The counter runs on across elements, because ids made earlier are not in the text
            // yet. The quotes in the search keep member-1 from being found inside "member-10".
            do
                id = QStringLiteral("member-%1").arg(++next);
            while (text.contains(QStringLiteral("\"%1\"").arg(id)));
            // The qualified name includes a prefix. For a rect tag opening at 10 the id goes in at
            // 10 + 1 + 4 = 15, right after the name.
            const int nameEnd = start + 1 + reader.qualifiedName().size();
            edits.append({nameEnd, 0, QStringLiteral(" id=\"%1\"").arg(id)});
        }
        used.insert(id);
        found.append(id);
    });
    if (!ok)
        return false;
    // Without edits the caller's bytes are left alone, not decoded and encoded again.
    if (!edits.isEmpty())
        svg = applied(text, edits).toUtf8();
    ids = found;
    return true;
}

QByteArray appendStyle(const QByteArray &svg, const QStringList &ids, const QString &declarations)
{
    const QString text = QString::fromUtf8(svg);
    // The leading space keeps attributes such as font-style from matching.
    static const QRegularExpression style(QStringLiteral("\\sstyle\\s*=\\s*(\"([^\"]*)\"|'([^']*)')"));
    QVector<Edit> edits;
    const bool ok = walkTopLevel(text, [&](const QXmlStreamReader &reader) {
        if (!ids.contains(reader.attributes().value(QStringLiteral("id")).toString()))
            return;
        int start = 0, end = 0;
        if (!startTagRange(text, reader, start, end))
            return;
        const QString tag = text.mid(start, end - start);
        const QRegularExpressionMatch m = style.match(tag);
        if (m.hasMatch()) {
            const bool single = m.captured(1).startsWith(QLatin1Char('\''));
            const QString old = single ? m.captured(3) : m.captured(2);
            const QString quote = single ? QStringLiteral("'") : QStringLiteral("\"");
            // The new declarations go last, so they override earlier ones for the same property:
            // "fill:red" with "fill:blue" becomes "fill:red;fill:blue". They are inserted as raw
            // text and must not contain the quote in use.
            edits.append({start + int(m.capturedStart()), int(m.capturedLength()),
                          QStringLiteral(" style=%1%2;%3%1").arg(quote, old, declarations)});
        } else {
            // An element closed in its own tag ends in two characters, others in one; the
            // attribute has to go before them.
            const int close = tag.endsWith(QLatin1String("/>")) ? end - 2 : end - 1;
            edits.append({close, 0, QStringLiteral(" style=\"%1\"").arg(declarations)});
        }
    });
    return ok ? applied(text, edits).toUtf8() : svg;
}

} // namespace SvgElements
