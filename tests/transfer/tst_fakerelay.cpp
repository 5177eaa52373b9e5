/*
 * Drives a FakeRelayServer over loopback sockets with two raw peers and checks what it forwards,
 * what it records and how its scripted faults look from outside. CIMClient builds the outgoing
 * frames, Peer::write() sends them, and Peer::waitForMessages() cuts and parses what comes back.
 * Relay::registerBoth() leaves one register answer in each peer, so the first message of the
 * actual exchange is a peer's second.
 */
#include "CIMClient.h"
#include "FakeRelayServer.h"
#include "P2pFrameReader.h"
#include "P2pMessage.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

namespace {

constexpr int WaitMs = 5000;

// A raw connection to the relay that keeps every byte and the messages cut from them.
struct Peer {
    QTcpSocket socket;
    P2pFrameReader reader;
    QByteArray raw;
    // Counts the reads that brought bytes, which is how a test sees that a frame came in pieces.
    int reads = 0;
    QList<P2pMessage> messages;

    bool connectTo(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        return socket.waitForConnected(WaitMs);
    }
    void write(const QString &frame)
    {
        socket.write(frame.toUtf8());
        socket.waitForBytesWritten(WaitMs);
    }
    // Reads until count messages have arrived in all.
    bool waitForMessages(int count)
    {
        QElapsedTimer timer;
        timer.start();
        // The count is cumulative, not "count more": after registration a test asks for 2 to get
        // one new message. The short waits inside let the loop go round until WaitMs is used up.
        while (messages.size() < count && timer.elapsed() < WaitMs) {
            if (!socket.waitForReadyRead(100))
                continue;
            const QByteArray bytes = socket.readAll();
            ++reads;
            raw += bytes;
            // One read may complete no message or several. The reader lives as long as the
            // connection because a frame can span reads.
            for (const QByteArray &body : reader.feed(bytes)) {
                P2pMessage message;
                message.parse(body);
                messages << message;
            }
        }
        return messages.size() >= count;
    }
    bool waitForClose()
    {
        // The state is looked at first because waitForDisconnected() returns false for a socket
        // that is already closed.
        return socket.state() == QAbstractSocket::UnconnectedState || socket.waitForDisconnected(WaitMs);
    }
};

// The server is declared before the peers, so it is destroyed after them and their sockets close
// while it still exists.
struct Relay {
    FakeRelayServer server;
    std::unique_ptr<Peer> a = std::make_unique<Peer>();
    std::unique_ptr<Peer> b = std::make_unique<Peer>();
    CIMClient book;

    // Both peers connected and registered as "a" and "b".
    void registerBoth()
    {
        QVERIFY(server.start());
        QVERIFY(a->connectTo(server.port()));
        QVERIFY(b->connectTo(server.port()));
        a->write(book.buildRegister(QStringLiteral("a"), true));
        b->write(book.buildRegister(QStringLiteral("b"), true));
        QVERIFY(a->waitForMessages(1));
        QVERIFY(b->waitForMessages(1));
        QCOMPARE(a->messages.first().status, 200);
        QCOMPARE(a->messages.first().origmethod, QStringLiteral("register"));
        // The answers alone do not say that the relay lists both users yet, and the tests send to
        // a peer by its name.
        QVERIFY(server.waitForUsers(2, WaitMs));
    }
};

} // namespace

class TestFakeRelay : public QObject
{
    Q_OBJECT

private slots:
    void sendAndAnswerArePassedOn()
    {
        Relay relay;
        relay.registerBoth();
        // A failed check in registerBoth() returns only from that helper, so the test has to stop
        // itself.
        if (QTest::currentTestFailed())
            return;
        QString seqid;
        const QString send = relay.book.buildSend("a", "b", QStringLiteral("画.png"), 3, "", "", false, seqid);
        relay.a->write(send);
        QVERIFY(relay.b->waitForMessages(2));
        // Compares raw bytes, not parsed fields: the relay has to pass the frame on exactly as
        // sent, here with a file name outside ASCII.
        QVERIFY(relay.b->raw.endsWith(send.toUtf8()));
        P2pMessage offer = relay.b->messages.last();
        QVERIFY(offer.isValid());
        QCOMPARE(offer.file, QStringLiteral("画.png"));

        relay.b->write(offer.makeAnswer(P2pMessage::StatusOk, true).toFrame());
        QVERIFY(relay.a->waitForMessages(2));
        const P2pMessage answer = relay.a->messages.last();
        QVERIFY(answer.response);
        QCOMPARE(answer.seqid, seqid);
        QCOMPARE(answer.origmethod, QStringLiteral("send"));

        // Frames 0 and 1 are the two registrations, 2 is a's send and 3 is b's answer. The total
        // of 4 also shows that the relay's own answers are not recorded.
        const QList<FakeRelayFrame> frames = relay.server.frames();
        QCOMPARE(frames.size(), 4);
        QCOMPARE(frames.at(2).from, QStringLiteral("a"));
        QCOMPARE(frames.at(2).method, QStringLiteral("send"));
        QVERIFY(frames.at(2).forwarded);
        QCOMPARE(frames.at(3).status, 200);
        QVERIFY(frames.at(3).forwarded);
    }

    // A frame that arrives while the relay writes its answer to the same peer in pieces is
    // served all the same.
    void aFrameArrivingDuringAnAnswerIsServed()
    {
        Relay relay;
        QVERIFY(relay.server.start());
        QVERIFY(relay.b->connectTo(relay.server.port()));
        relay.b->write(relay.book.buildRegister(QStringLiteral("b"), true));
        QVERIFY(relay.b->waitForMessages(1));
        // Set once b has its answer, so that a's register answer is the first to be cut, after 4,
        // 8 and 12 bytes.
        relay.server.setSplitOffsets({4, 8, 12});
        QVERIFY(relay.a->connectTo(relay.server.port()));
        relay.a->write(relay.book.buildRegister(QStringLiteral("a"), true));
        QVERIFY(relay.a->socket.waitForReadyRead(WaitMs)); // the answer's first piece
        QString seqid;
        // Sent while a has read nothing of its answer yet; b receiving it is the proof that the
        // relay kept listening between pieces.
        relay.a->write(relay.book.buildSend("a", "b", QStringLiteral("p.png"), 3, "", "", false, seqid));
        QVERIFY(relay.b->waitForMessages(2));
        QCOMPARE(relay.b->messages.last().seqid, seqid);
    }

    void scripted_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("status"); // of the answer a gets, 0 when the connection drops
        QTest::newRow("exchange answered 404") << "exchange 404" << 404;
        QTest::newRow("exchange answered 405") << "exchange 405" << 405;
        QTest::newRow("register answered 500") << "register 500" << 500;
        QTest::newRow("dropped on send") << "drop send" << 0;
        QTest::newRow("dropped by the test") << "drop a" << 0;
        // In the last two rows 200 is the status b answers with, as it reaches a.
        QTest::newRow("frames split") << "split" << 200;
        QTest::newRow("raw bytes") << "inject" << 200;
    }

    void scripted()
    {
        QFETCH(QString, script);
        QFETCH(int, status);
        Relay relay;
        // Handled apart because registerBoth() insists on status 200.
        if (script == QLatin1String("register 500")) {
            relay.server.setRegisterStatus(500);
            QVERIFY(relay.server.start());
            QVERIFY(relay.a->connectTo(relay.server.port()));
            relay.a->write(relay.book.buildRegister("a", true));
            QVERIFY(relay.a->waitForMessages(1));
            QCOMPARE(relay.a->messages.last().status, status);
            QVERIFY(relay.server.registeredUsers().isEmpty());
            return;
        }
        relay.registerBoth();
        if (QTest::currentTestFailed())
            return;
        QString seqid;
        if (script.startsWith(QLatin1String("exchange"))) {
            // The number after the blank is the status: "exchange 404" gives 404.
            relay.server.setExchangeStatus(script.section(' ', 1).toInt());
            relay.a->write(relay.book.buildExchange("a", "b", "127.0.0.1", 9000, seqid));
            QVERIFY(relay.a->waitForMessages(2));
            const P2pMessage answer = relay.a->messages.last();
            QCOMPARE(answer.status, status);
            QCOMPARE(answer.origmethod, QStringLiteral("exchange"));
            QVERIFY(answer.isValid());
            QCOMPARE(relay.b->messages.size(), 1); // never passed on
            return;
        }
        if (script == QLatin1String("drop send")) {
            relay.server.setDropOnMethod(QStringLiteral("send"));
            relay.a->write(relay.book.buildSend("a", "b", "f", 1, "", "", false, seqid));
            QVERIFY(relay.a->waitForClose());
            return;
        }
        if (script == QLatin1String("drop a")) {
            relay.server.dropConnection(QStringLiteral("a"));
            QVERIFY(relay.a->waitForClose());
            QCOMPARE(relay.b->socket.state(), QAbstractSocket::ConnectedState);
            return;
        }
        const QString send = relay.book.buildSend("a", "b", QStringLiteral("画.png"), 1, "", "", false, seqid);
        const int readsBefore = relay.b->reads;
        if (script == QLatin1String("split")) {
            // The character takes three bytes in UTF-8, so one past its start is inside it.
            // Decoding each piece by itself would spoil the file name.
            const int inChar = send.toUtf8().indexOf(QStringLiteral("画").toUtf8()) + 1;
            relay.server.setSplitOffsets({5, inChar});
            relay.a->write(send);
        } else {
            // Sent to b without a taking part: a junk body closed by the end marker, then a real
            // frame. The check below reads the last message, so the frame behind the junk must
            // still be cut correctly.
            relay.server.inject(QStringLiteral("b"), "junk" + P2pMessage::EndMarker + send.toUtf8());
        }
        QVERIFY(relay.b->waitForMessages(2));
        QCOMPARE(relay.b->messages.last().file, QStringLiteral("画.png"));
        // At least two reads show that the pieces really arrived separately.
        if (script == QLatin1String("split"))
            QVERIFY(relay.b->reads - readsBefore >= 2);
        // In the "inject" case a never sent the offer, yet the answer has to reach it, since the
        // offer names a as its sender.
        relay.b->write(relay.b->messages.last().makeAnswer(P2pMessage::StatusOk, true).toFrame());
        QVERIFY(relay.a->waitForMessages(2));
        QCOMPARE(relay.a->messages.last().status, status);
    }
};

QTEST_GUILESS_MAIN(TestFakeRelay)
#include "tst_fakerelay.moc"
