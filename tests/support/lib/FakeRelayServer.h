#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class LoopbackServerThread;

// One frame as the fake relay saw it arrive.
struct FakeRelayFrame {
    QString from;      // the user the connection registered as ("" before it did)
    QString method;    // requests
    int status = 0;    // answers
    QString seqid;
    QString userfrom;
    QString userto;
    QByteArray bytes;  // the whole frame, markers included
    bool forwarded = false;
};

// A stand-in for the phone transfer's relay server on 127.0.0.1, on its own thread. It
// speaks the framed JSON envelope: answers "register" and "unregister" with 200 (each
// connection becomes the user it registers), passes "send" and "exchange" requests on,
// unchanged, to the connection of their "userto", and passes their answers back to the
// requester, their "userfrom" (an answer keeps both users of its request). Every frame
// is logged, and faults can be scripted.
class FakeRelayServer : public QObject
{
    Q_OBJECT

public:
    FakeRelayServer();
    ~FakeRelayServer() override;

    // Listens on 127.0.0.1:port (0: a free port).
    bool start(quint16 port = 0);
    quint16 port() const;

    // The relay itself answers every "exchange" with status (404, 405) instead of passing
    // it on; 0 passes them on again.
    void setExchangeStatus(int status);
    // The status of the answer to "register" (500 leaves the connection unregistered).
    void setRegisterStatus(int status);
    // Every frame the relay writes from now on goes out in pieces cut at these byte
    // offsets, each piece a write of its own after a pause.
    void setSplitOffsets(const QList<int> &offsets);
    // The connection that sends a frame of this method is closed instead of served.
    void setDropOnMethod(const QString &method);
    // Closes the connection of user now.
    void dropConnection(const QString &user);
    // Writes bytes as they are to the connection of user.
    void inject(const QString &user, const QByteArray &bytes);

    QList<FakeRelayFrame> frames() const;
    QStringList registeredUsers() const;
    // Waits, processing the caller's events, until count frames have arrived.
    bool waitForFrames(int count, int timeoutMs) const;
    bool waitForUsers(int count, int timeoutMs) const;

private:
    friend class FakeRelayWorker;

    mutable QMutex m_mutex;
    int m_exchangeStatus = 0;
    int m_registerStatus = 200;
    QList<int> m_splitOffsets;
    QString m_dropOnMethod;
    QList<FakeRelayFrame> m_frames;
    QSet<QString> m_users;
    // Last: the worker it stops reads the members above.
    std::unique_ptr<LoopbackServerThread> m_thread;
};
