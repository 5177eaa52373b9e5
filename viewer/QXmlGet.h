#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// A cursor over the elements of one XML document: find a child, step through
// children of one name, descend into the found element and rise back.
class QXmlGet
{
public:
    QXmlGet() = default;

    // Reads a whole document; false (and nothing changed) when it is not well-formed.
    bool setContent(const QByteArray &xml, QString *errorMsg = nullptr, int *errorLine = nullptr,
                    int *errorColumn = nullptr);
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
    static constexpr int kNone = -1;

    struct Element
    {
        QString name;
        int parent = kNone;
        QVector<int> children;
        // What getString() answers: the first child's text, or all CDATA when the first
        // child is CDATA; nothing when the first child is anything else.
        QString text;
        bool hasText = false;
    };

    int childAfter(int element, int after, const QString &tagName) const;

    QVector<Element> elements; // the root element first
    int top = kNone;
    int parent = kNone;
    int cursor = kNone;
    QString piTarget;
    QString version;
    QString encoding;
    bool standalone = false;
};
