#pragma once

#include <QObject>

#include <functional>

class QHostInfo;

// Name resolution without blocking: a lookup runs in the background and its answer is
// kept for the next question.
class PlatformNet : public QObject
{
    Q_OBJECT
public:
    // Answers whether host resolves by calling done later, on the calling thread.
    using Resolver = std::function<void(const QString &host, const std::function<void(bool)> &done)>;

    explicit PlatformNet(QObject *parent = nullptr);
    ~PlatformNet() override;

    // Replaces the system resolver for every instance (tests use a loopback stand-in);
    // an empty resolver brings the system one back.
    static void setResolver(const Resolver &resolver);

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
    void finishLookup(bool resolved);

    int m_lookupId = -1;
    bool m_lastResult = false;
};
