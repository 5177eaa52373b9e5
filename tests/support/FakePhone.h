#pragma once

// The phone of the phone transfer, as the tests play it: registered on the relay under
// its name, it scans the desktop's QR code (address, port and pairing key), asks for a
// direct link through the relay, offers files on links, and takes files a desktop sends
// it. Each step waits on its condition while the caller's events run. Needs inkvane_app.

#include "P2pFrameReader.h"
#include "P2pMessage.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

class FakePhone
{
public:
    static constexpr int Wait = 10000;

    explicit FakePhone(const QString &name = QStringLiteral("phone"))
        : m_name(name)
    {
    }

    const QString &name() const { return m_name; }
    QTcpSocket &relay() { return m_relay; }
    const QString &key() const { return m_key; }

    // Connects to the relay on this machine and registers; false when it does not answer.
    bool registerOn(quint16 relayPort)
    {
        m_relay.connectToHost(QHostAddress::LocalHost, relayPort);
        if (!m_relay.waitForConnected(Wait))
            return false;
        P2pMessage request;
        request.method = P2pMessage::MethodRegister;
        request.userfrom = request.userto = m_name;
        m_relay.write(request.toFrame().toUtf8());
        return answerTo(m_relay, request.seqid).status == P2pMessage::StatusOk;
    }

    // Reads what the QR code shows: "...?url=<address>:<port>&key=<key>&account=<account>".
    bool scan(const QString &qrText)
    {
        const QUrlQuery query(QUrl(qrText).query());
        const QString where = query.queryItemValue(QStringLiteral("url"));
        const int colon = where.lastIndexOf(QLatin1Char(':'));
        if (colon < 0)
            return false;
        pair(where.left(colon), quint16(where.mid(colon + 1).toUInt()), query.queryItemValue(QStringLiteral("key")));
        return true;
    }

    void pair(const QString &address, quint16 port, const QString &key)
    {
        m_address = address;
        m_port = port;
        m_key = key;
    }

    // Asks user through the relay for a link to the address from; with the key it scanned
    // unless withKey is false. The answer (an empty record when none came).
    P2pMessage exchange(const QString &user, const QString &from = QStringLiteral("127.0.0.1"), bool withKey = true)
    {
        P2pMessage request;
        request.method = P2pMessage::MethodExchange;
        request.platformfrom = PhonePlatform;
        request.userfrom = m_name;
        request.userto = user;
        request.ipaddr = from;
        request.ipport = 1;
        if (withKey)
            request.key = m_key;
        m_relay.write(request.toFrame().toUtf8());
        return answerTo(m_relay, request.seqid);
    }

    // A link to the scanned address and port, from the local address from (loopback has many).
    std::unique_ptr<QTcpSocket> openLink(const QString &from = QStringLiteral("127.0.0.1")) const
    {
        return linkFrom(from, m_address.isEmpty() ? QStringLiteral("127.0.0.1") : m_address, m_port);
    }

    // The offer of a file to user, on a link or through the relay; with the key it scanned
    // unless withKey is false (a phone that never scanned has none).
    P2pMessage offer(const QString &user, const QString &file, int size, bool withKey = true,
                     const QString &url = QString()) const
    {
        P2pMessage message;
        message.method = P2pMessage::MethodSend;
        message.platformfrom = PhonePlatform;
        message.userfrom = m_name;
        message.userto = user;
        message.file = file;
        message.filesize = size;
        message.filedesc = QStringLiteral("Image file");
        message.url = url;
        if (withKey)
            message.key = m_key;
        return message;
    }

    // The whole road of a file to user: exchange, link, offer, bytes. The status of the
    // answer to the offer (0 when none came); the link stays open for the desktop to close.
    int sendOverLink(const QString &user, const QString &file, const QByteArray &bytes,
                     std::unique_ptr<QTcpSocket> *keptLink = nullptr)
    {
        if (exchange(user).status != P2pMessage::StatusOk)
            return 0;
        std::unique_ptr<QTcpSocket> link = openLink();
        if (!link)
            return 0;
        const P2pMessage message = offer(user, file, bytes.size());
        link->write(message.toFrame().toUtf8());
        const int status = answerTo(*link, message.seqid).status;
        if (status == P2pMessage::StatusOk)
            link->write(bytes);
        if (keptLink)
            *keptLink = std::move(link);
        return status;
    }

    // Takes a file a desktop sends: answers its exchange with a link to this phone,
    // answers its offer on the link with answerStatus and reads the announced bytes,
    // then closes the link. The bytes that came; the offer in offered.
    QByteArray receiveOverLink(P2pMessage *offered = nullptr, int answerStatus = P2pMessage::StatusOk)
    {
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost))
            return QByteArray();
        P2pFrameReader relayFrames;
        P2pMessage request = nextRequest(m_relay, relayFrames, P2pMessage::MethodExchange);
        if (request.method.isEmpty())
            return QByteArray();
        P2pMessage answer = request.makeAnswer(P2pMessage::StatusOk, false);
        answer.ipaddr = QStringLiteral("127.0.0.1");
        answer.ipport = server.serverPort();
        m_relay.write(answer.toFrame().toUtf8());
        if (!QTest::qWaitFor([&] { return server.hasPendingConnections(); }, Wait))
            return QByteArray();
        std::unique_ptr<QTcpSocket> link(server.nextPendingConnection());
        link->setParent(nullptr);
        P2pFrameReader linkFrames;
        const P2pMessage offerOnLink = nextRequest(*link, linkFrames, P2pMessage::MethodSend);
        if (offered)
            *offered = offerOnLink;
        if (offerOnLink.method.isEmpty())
            return QByteArray();
        P2pMessage answered = offerOnLink;
        link->write(answered.makeAnswer(answerStatus, true).toFrame().toUtf8());
        QByteArray bytes;
        if (answerStatus == P2pMessage::StatusOk) {
            (void)QTest::qWaitFor([&] {
                bytes += link->readAll();
                return bytes.size() >= offerOnLink.filesize || link->state() != QAbstractSocket::ConnectedState;
            }, Wait);
            bytes += link->readAll();
        }
        link->disconnectFromHost();
        return bytes;
    }

    // The next request of method that comes on socket (an empty record when none came).
    static P2pMessage nextRequest(QTcpSocket &socket, P2pFrameReader &reader, const QString &method)
    {
        P2pMessage found;
        bool seen = false;
        (void)QTest::qWaitFor([&] {
            for (const QByteArray &body : reader.feed(socket.readAll())) {
                P2pMessage message;
                if (!seen && message.parse(body) && !message.response && message.method == method) {
                    found = message;
                    seen = true;
                }
            }
            return seen;
        }, Wait);
        return found;
    }

    // The next frame on socket answering the request seqid (an empty record when none came).
    static P2pMessage answerTo(QTcpSocket &socket, const QString &seqid)
    {
        P2pFrameReader reader;
        P2pMessage found;
        const bool answered = QTest::qWaitFor([&] {
            for (const QByteArray &body : reader.feed(socket.readAll())) {
                P2pMessage message;
                if (message.parse(body) && message.response && message.seqid == seqid)
                    found = message;
            }
            return found.response;
        }, Wait);
        return answered ? found : P2pMessage();
    }

    // A link to address:port opened from the local address from; nullptr when refused.
    static std::unique_ptr<QTcpSocket> linkFrom(const QString &from, const QString &address, quint16 port)
    {
        auto socket = std::make_unique<QTcpSocket>();
        if (!socket->bind(QHostAddress(from)))
            return nullptr;
        socket->connectToHost(QHostAddress(address), port);
        return socket->waitForConnected(Wait) ? std::move(socket) : nullptr;
    }

private:
    static constexpr int PhonePlatform = 2;

    QString m_name;
    QTcpSocket m_relay;
    QString m_address;
    quint16 m_port = 0;
    QString m_key;
};
