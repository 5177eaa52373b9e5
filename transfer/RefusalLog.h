#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// The log of offers refused at once. A flood of refused frames must not fill the disk: the
// first refusal is written at once, those that follow within the interval are counted and
// written as one line when it ends.
class RefusalLog : public QObject
{
    Q_OBJECT

public:
    explicit RefusalLog(int intervalMs, QObject *parent = nullptr);

    void refused(const QString &seqid, const QString &why);
    // Refusals counted and not written yet.
    int unwritten() const { return m_unwritten; }

private:
    void writeCount();

    QTimer m_quiet;
    int m_unwritten = 0;
    QString m_lastWhy;
};
