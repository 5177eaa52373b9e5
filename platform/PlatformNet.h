#pragma once

#include <QObject>

class QHostInfo;

// Name resolution without blocking: a lookup runs in the background and its answer is
// kept for the next question.
class PlatformNet : public QObject
{
    Q_OBJECT
public:
    explicit PlatformNet(QObject *parent = nullptr);
    ~PlatformNet() override;

    // Starts a lookup unless one is already running.
    void startLookup(const QString &host);
    bool isLookupPending() const { return m_lookupId >= 0; }
    // The answer of the last finished lookup; false before the first one.
    bool lastResult() const { return m_lastResult; }

signals:
    void lookupFinished(bool resolved);

private slots:
    void onLookedUp(const QHostInfo &info);

private:
    int m_lookupId = -1;
    bool m_lastResult = false;
};
