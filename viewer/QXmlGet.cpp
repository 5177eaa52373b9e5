#include "QXmlGet.h"

#include <QDebug>
#include <QFile>
#include <QRegularExpression>

QXmlGet::QXmlGet(const QDomDocument &document)
    : doc(document)
{
    if (doc.isNull()) {
        qDebug() << Q_FUNC_INFO << "Attempt to open a QDomDocument that is null";
    } else {
        const QDomNode first = doc.firstChild();
        if (first.isProcessingInstruction()) {
            const QDomProcessingInstruction pi = first.toProcessingInstruction();
            piTarget = pi.target();
            static const QRegularExpression pair(
                QStringLiteral("(version|encoding|standalone) *= *[\"']([^\"' ]+)[\"']"));
            auto it = pair.globalMatch(pi.data());
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                const QString name = m.captured(1);
                if (name == QLatin1String("version"))
                    version = m.captured(2);
                else if (name == QLatin1String("encoding"))
                    encoding = m.captured(2);
                else
                    standalone = m.captured(2) == QLatin1String("yes");
            }
        }
    }
    top = parent = cursor = doc.documentElement();
}

bool QXmlGet::load(const QString &fileName, QString *errorMsg, int *errorLine, int *errorColumn)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << Q_FUNC_INFO << "Couldn't read from file:" << fileName;
        return false;
    }
    QDomDocument parsed;
    if (!parsed.setContent(&file, false, errorMsg, errorLine, errorColumn))
        return false;
    *this = QXmlGet(parsed);
    return true;
}

bool QXmlGet::find(const QString &tagName)
{
    const QDomElement found = parent.firstChildElement(tagName);
    if (found.isNull())
        return false;
    cursor = found;
    return true;
}

bool QXmlGet::findNext(const QString &tagName)
{
    const QDomElement found =
        cursor == parent ? parent.firstChildElement(tagName) : cursor.nextSiblingElement(tagName);
    if (found.isNull()) {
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
    const QDomNode up = parent.parentNode();
    if (up.isNull()) {
        qDebug() << Q_FUNC_INFO << "Attempt to rise above document node";
        return false;
    }
    if (!up.isElement()) {
        qDebug() << Q_FUNC_INFO << "Attempt to rise into non-element node";
        return false;
    }
    const bool wasNull = parent.isNull();
    cursor = parent;
    parent = up.toElement();
    if (wasNull)
        cursor = parent;
    return true;
}

QString QXmlGet::getString(const QString &defaultValue) const
{
    const QDomNode first = cursor.firstChild();
    if (first.isNull())
        return defaultValue;
    if (first.isCDATASection()) {
        QString text;
        for (QDomNode n = first; !n.isNull(); n = n.nextSibling()) {
            if (n.isCDATASection())
                text += n.toCDATASection().data();
        }
        return text;
    }
    if (first.isText())
        return first.toText().data();
    return defaultValue;
}
