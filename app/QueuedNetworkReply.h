#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <functional>

// The reply of a request that may wait for its turn: handed out at once, it passes on the
// real reply's headers, bytes and signals once the request has started, and counts what
// has arrived. Aborted or deleted before its start, the request is never sent. Once the
// real reply has finished, what is left of its answer moves here and the real one goes,
// so that its manager, thread and connection are free whoever holds this reply.
class QueuedNetworkReply : public QNetworkReply
{
    Q_OBJECT

public:
    // started: whether the request had started when it ended.
    using EndCallback = std::function<void(bool started)>;

    QueuedNetworkReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request, QObject *parent);
    ~QueuedNetworkReply() override;

    // Called once when the request no longer holds or waits for its turn: finished,
    // aborted or deleted.
    void setEndCallback(EndCallback onEnd) { m_onEnd = std::move(onEnd); }
    // The real reply of the started request; it stays its manager's child.
    void start(QNetworkReply *inner);
    // Called each time bytes of the answer arrive, before anyone hears of them; it may
    // abort the reply. Set before the start.
    void setArrivalCheck(std::function<void()> check) { m_onArrival = std::move(check); }
    // The bytes of the answer that have arrived: those read and those waiting.
    qint64 received() const;
    bool isStarted() const { return m_started; }

    void abort() override;
    void close() override;
    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }

signals:
    // The request has left its queue and gone out.
    void started();

protected:
    qint64 readData(char *data, qint64 maxSize) override;

private:
    void copyMetaData();
    void onInnerError(QNetworkReply::NetworkError code);
    void onInnerFinished();
    void end();
    // Takes what is left of the finished real reply's answer and lets the reply go.
    void releaseInner();
    // Lets the real reply go, aborted while it runs: nothing Qt still has for it reaches
    // it, and it is deleted at once unless its own signal is passing through here.
    void letInnerGo();
    // Runs pass, which may delete this reply, counting how deep passing goes.
    template <typename Pass>
    void relay(Pass pass);

    QPointer<QNetworkReply> m_inner;
    EndCallback m_onEnd;
    std::function<void()> m_onArrival;
    // What was left of the answer when the real reply finished, and how much of it was read.
    QByteArray m_rest;
    qint64 m_restRead = 0;
    qint64 m_read = 0;
    int m_relaying = 0;
    bool m_started = false;
    bool m_ended = false;
};
