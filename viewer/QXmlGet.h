#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>

// A cursor over the elements of one XML document: find a child, step through
// children of one name, descend into the found element and rise back.
class QXmlGet
{
public:
    QXmlGet() = default;
    explicit QXmlGet(const QDomDocument &document);

    bool load(const QString &fileName, QString *errorMsg = nullptr, int *errorLine = nullptr,
              int *errorColumn = nullptr);
    bool find(const QString &tagName);
    bool findNext(const QString &tagName);
    void descend();
    bool rise();
    QString getString(const QString &defaultValue = QString()) const;

    QString processingTarget() const { return piTarget; }
    QString xmlVersion() const { return version; }
    QString xmlEncoding() const { return encoding; }
    bool isStandalone() const { return standalone; }

private:
    QDomDocument doc;
    QDomElement top;
    QDomElement parent;
    QDomElement cursor;
    QString piTarget;
    QString version;
    QString encoding;
    bool standalone = false;
};
