/*
 * Parses an XML document into a flat vector of elements that refer to each other by index, then
 * walks it with two positions: parent, whose children are searched, and cursor, the current
 * element. After a successful setContent() or load() both stand on the root element, whose own
 * name is not checked. A caller finds a child, reads it with getString() or enters it with
 * descend(), and calls rise() to return to the level above.
 */
#include "QXmlGet.h"

#include <QDebug>
#include <QFile>
#include <QXmlStreamReader>

namespace {

// How the first child node of an element decides what getString() answers.
enum class FirstChild { Unseen, Text, CData, Other };

} // namespace

bool QXmlGet::setContent(const QByteArray &xml, QString *errorMsg, int *errorLine, int *errorColumn)
{
    // Everything is built in a separate object and copied over at the end, so a parse error leaves
    // the present document and position as they were.
    QXmlGet parsed;
    QVector<FirstChild> first;
    int open = kNone;
    // The element whose first child, a text node, is still being read.
    int inText = kNone;
    bool prologue = true;
    auto seen = [&](FirstChild kind) {
        if (open != kNone && first[open] == FirstChild::Unseen)
            first[open] = kind;
    };
    QXmlStreamReader reader(xml);
    // Prefixes stay part of the name, so "a:b" must be searched for as "a:b".
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        const bool cdata = reader.isCDATA();
        // Text of white space alone is no node.
        if (token == QXmlStreamReader::Characters && reader.isWhitespace() && !(inText == open && !cdata))
            continue;
        if (token != QXmlStreamReader::Characters || cdata)
            inText = kNone;
        switch (token) {
        case QXmlStreamReader::StartDocument:
            // Without an XML declaration the version is empty and prologue stays true, so a
            // processing instruction that comes first can supply piTarget.
            if (!reader.documentVersion().isEmpty()) {
                parsed.piTarget = QStringLiteral("xml");
                parsed.version = reader.documentVersion().toString();
                parsed.encoding = reader.documentEncoding().toString();
                parsed.standalone = reader.isStandaloneDocument();
                prologue = false;
            }
            break;
        case QXmlStreamReader::StartElement: {
            prologue = false;
            // Must run before open moves to the new element, since it marks the parent's first
            // child.
            seen(FirstChild::Other);
            Element element;
            element.name = reader.qualifiedName().toString();
            element.parent = open;
            const int index = parsed.elements.size();
            parsed.elements.append(element);
            first.append(FirstChild::Unseen);
            if (open != kNone)
                parsed.elements[open].children.append(index);
            open = index;
            break;
        }
        case QXmlStreamReader::EndElement:
            open = parsed.elements[open].parent;
            break;
        case QXmlStreamReader::Characters:
            if (open == kNone)
                break;
            if (first[open] == FirstChild::Unseen) {
                first[open] = cdata ? FirstChild::CData : FirstChild::Text;
                if (!cdata)
                    inText = open;
            }
            // If an element holds "x", then a child element, then "y", its text is "x", as the
            // child ended the text run. When CDATA comes first, later CDATA sections are appended
            // and plain text is skipped.
            if ((cdata && first[open] == FirstChild::CData) || (!cdata && inText == open)) {
                parsed.elements[open].text += reader.text();
                parsed.elements[open].hasText = true;
            }
            break;
        case QXmlStreamReader::ProcessingInstruction:
            if (prologue)
                parsed.piTarget = reader.processingInstructionTarget().toString();
            prologue = false;
            seen(FirstChild::Other);
            break;
        case QXmlStreamReader::Comment:
            prologue = false;
            seen(FirstChild::Other);
            break;
        default:
            break;
        }
    }
    if (reader.hasError() || parsed.elements.isEmpty()) {
        if (errorMsg)
            *errorMsg = reader.hasError() ? reader.errorString() : QStringLiteral("no root element");
        if (errorLine)
            *errorLine = int(reader.lineNumber());
        if (errorColumn)
            *errorColumn = int(reader.columnNumber());
        return false;
    }
    parsed.top = parsed.parent = parsed.cursor = 0;
    *this = parsed;
    return true;
}

bool QXmlGet::load(const QString &fileName, QString *errorMsg, int *errorLine, int *errorColumn)
{
    QFile file(fileName);
    // When the file cannot be opened, the error arguments are left untouched.
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << Q_FUNC_INFO << "Couldn't read from file:" << fileName;
        return false;
    }
    return setContent(file.readAll(), errorMsg, errorLine, errorColumn);
}

int QXmlGet::childAfter(int element, int after, const QString &tagName) const
{
    if (element == kNone)
        return kNone;
    const QVector<int> &children = elements[element].children;
    // An element that is not among the children gives -1 + 1 = 0, so the search starts at the
    // first child.
    int i = after == kNone ? 0 : children.indexOf(after) + 1;
    for (; i < children.size(); ++i)
        if (elements[children[i]].name == tagName)
            return children[i];
    return kNone;
}

bool QXmlGet::find(const QString &tagName)
{
    const int found = childAfter(parent, kNone, tagName);
    // The cursor keeps its old place on failure, so getString() would still answer for the earlier
    // element.
    if (found == kNone)
        return false;
    cursor = found;
    return true;
}

bool QXmlGet::findNext(const QString &tagName)
{
    const int found = childAfter(parent, cursor == parent ? kNone : cursor, tagName);
    if (found == kNone) {
        // Resets the walk, so the next findNext() starts again at the first child.
        cursor = parent;
        return false;
    }
    cursor = found;
    return true;
}

void QXmlGet::descend()
{
    if (cursor == parent)
        qDebug() << Q_FUNC_INFO << "Descended into own parent, possibly missing a rise()";
    parent = cursor;
}

bool QXmlGet::rise()
{
    if (parent == top) {
        qDebug() << Q_FUNC_INFO << "attept to rise beyond allowed node";
        return false;
    }
    // The cursor stays on the element just left, so findNext() goes on with its next sibling.
    cursor = parent;
    parent = elements[parent].parent;
    return true;
}

QString QXmlGet::getString(const QString &defaultValue) const
{
    if (cursor == kNone || !elements[cursor].hasText)
        return defaultValue;
    return elements[cursor].text;
}
