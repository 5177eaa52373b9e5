/*
 * Tests the transfer messages at three levels: P2pMessage parses and writes them, CIMClient keeps
 * the book of pending sends and incoming offers, and P2pFrameReader cuts message bodies out of a
 * stream of reads. Input starts from a valid field map, has single fields changed by with() and is
 * wrapped as JSON by body(); bodyOf() and dataOf() open the frames that come out. The tests of
 * waiting offers shorten the book's times and really sleep, so their order of calls and waits
 * matters.
 */
#include "CHistoryDBData.h"
#include "CIMClient.h"
#include "Log.h"
#include "P2pFrameReader.h"
#include "P2pMessage.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray Start = P2pMessage::StartMarker;
const QByteArray End = P2pMessage::EndMarker;
// An unpaired offer's wait until it is on show, and the contact window, shortened: every
// name's offers are in well within the wait.
constexpr int BriefUnseenMs = 1000;
// Tests wait 10 ms longer than this to bring a name in outside the window of the one before.
constexpr int BriefContactWindowMs = 50;

// The body of a frame holding data, as a peer writes it.
QByteArray body(const QVariantMap &data, bool withTimestamp = true)
{
    QJsonObject top{{QStringLiteral("code"), 0}, {QStringLiteral("data"), QJsonObject::fromVariantMap(data)}};
    if (withTimestamp)
        top.insert(QStringLiteral("timestamp"), 1700000000);
    // The default layout is indented, the same one that writing() expects of the frames it checks.
    return QJsonDocument(top).toJson();
}

// Parses as it stands, so a row that changes one field shows the effect of that field alone.
QVariantMap sendData()
{
    return {{"method", "send"},   {"seqid", "s1"},       {"userfrom", "a"},     {"userto", "b"},
            {"platformfrom", 2}, {"file", "a.png"},     {"filesize", 10}};
}

// An invalid QVariant removes the key. An empty string or 0 is a valid value and is stored, so a
// missing field and an empty one can be tested apart.
QVariantMap with(QVariantMap data, const QString &key, const QVariant &value)
{
    if (value.isValid())
        data.insert(key, value);
    else
        data.remove(key);
    return data;
}

// Carries a status and origmethod but no method, which is what makes it an answer.
QVariantMap answerData()
{
    return {{"status", 200}, {"origmethod", "send"}, {"seqid", "s1"}, {"userfrom", "a"}, {"userto", "b"}};
}

// Turns the send into an exchange by replacing its method and adding the address; the file fields
// stay.
QVariantMap exchangeData()
{
    return with(with(with(sendData(), "method", "exchange"), "ipaddr", "127.0.0.1"), "ipport", 9000);
}

QByteArray bodyOf(const QString &frame)
{
    // The markers are cut off by length without being looked at, and in bytes, since a file name
    // may take several bytes per character.
    const QByteArray bytes = frame.toUtf8();
    return bytes.mid(Start.size(), bytes.size() - Start.size() - End.size());
}

QJsonObject dataOf(const QString &frame)
{
    return QJsonDocument::fromJson(bodyOf(frame)).object().value(QStringLiteral("data")).toObject();
}

QString hostileFolder()
{
    // With the variable unset or the folder missing the listing in cutting_data() is empty, and
    // its other rows still run.
    return qEnvironmentVariable("INKVANE_TEST_DATA") + QStringLiteral("/hostile/transfer_frames");
}

} // namespace

class TestTransferMessages : public QObject
{
    Q_OBJECT

    // The log echoes its lines to the debug output only while it is open.
    QTemporaryDir m_logDir;

private slots:
    void initTestCase() { openLog(m_logDir.filePath(QStringLiteral("VDLog.txt"))); }
    void cleanupTestCase() { closeLog(); }

    void parsing_data()
    {
        QTest::addColumn<QByteArray>("frameBody");
        QTest::addColumn<bool>("valid");
        // One byte over the longest text allowed.
        const QByteArray tooLong(P2pMessage::MaxTextBytes + 1, 'x');
        QTest::newRow("send") << body(sendData()) << true;
        QTest::newRow("send without file") << body(with(sendData(), "file", "")) << false;
        QTest::newRow("no userto") << body(with(sendData(), "userto", QVariant())) << false;
        QTest::newRow("no userfrom") << body(with(sendData(), "userfrom", "")) << false;
        QTest::newRow("exchange") << body(exchangeData()) << true;
        QTest::newRow("exchange, empty ipaddr") << body(with(exchangeData(), "ipaddr", "")) << false;
        QTest::newRow("exchange, ipport 0") << body(with(exchangeData(), "ipport", 0)) << false;
        // A port has 16 bits, so it ends at 65535.
        QTest::newRow("ipport over 16 bits") << body(with(exchangeData(), "ipport", 70000)) << false;
        // 0 and 6 must both be refused in a request, while the answer further down may carry 0.
        QTest::newRow("platformfrom 0") << body(with(sendData(), "platformfrom", 0)) << false;
        QTest::newRow("platformfrom 6") << body(with(sendData(), "platformfrom", 6)) << false;
        QTest::newRow("negative filesize") << body(with(sendData(), "filesize", -1)) << false;
        // 5000000000 is beyond 32 bits, signed or unsigned.
        QTest::newRow("filesize over 32 bits") << body(with(sendData(), "filesize", 5e9)) << false;
        QTest::newRow("file name over 4 KiB") << body(with(sendData(), "file", tooLong)) << false;
        // A method nobody knows is still a well-formed message; parse() does not refuse it.
        QTest::newRow("unknown method") << body(with(sendData(), "method", "hello")) << true;
        QTest::newRow("no seqid keeps the fresh one") << body(with(sendData(), "seqid", QVariant())) << true;
        QTest::newRow("answer") << body(answerData()) << true;
        QTest::newRow("answer from platform 0") << body(with(answerData(), "platformfrom", 0)) << true;
        QTest::newRow("answer without origmethod") << body(with(answerData(), "origmethod", QVariant())) << false;
        QTest::newRow("answer with status 0") << body(with(answerData(), "status", 0)) << false;
        QTest::newRow("no timestamp") << body(sendData(), false) << false;
        QTest::newRow("not JSON") << QByteArray("{\"code\":0,") << false;
        QTest::newRow("data not an object") << QByteArray("{\"code\":0,\"data\":[1],\"timestamp\":1}") << false;
        // A QJsonObject cannot hold a key twice, so the second "data" is spliced into the text,
        // just before "timestamp".
        QByteArray twice = body(sendData());
        twice.insert(twice.indexOf("\"timestamp\""),
                     "\"data\": " + QJsonDocument(QJsonObject::fromVariantMap(sendData())).toJson(QJsonDocument::Compact) + ",\n");
        // Valid as JSON, but refused before the reader that would leak the replaced object.
        QTest::newRow("data twice") << twice << false;
        QTest::newRow("escaped top key") << QByteArray(body(sendData())).replace("\"data\"", "\"d\\u0061ta\"") << false;
        QTest::newRow("container inside data") << body(with(sendData(), "extra", QVariantList{1})) << false;
        // The method marks a request and the status an answer; with neither, the message is of no
        // kind.
        QTest::newRow("neither method nor status")
            << body(with(with(sendData(), "method", QVariant()), "status", QVariant())) << false;
    }

    void parsing()
    {
        QFETCH(QByteArray, frameBody);
        QFETCH(bool, valid);
        P2pMessage message;
        // A new message already has an id of its own. It is noted before parsing, to show that a
        // body without seqid leaves it in place.
        const QString freshSeqid = message.seqid;
        QCOMPARE(message.parse(frameBody), valid);
        if (QByteArray(QTest::currentDataTag()) == "no seqid keeps the fresh one")
            QCOMPARE(message.seqid, freshSeqid);
    }

    void writing_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // The frames are built while the rows are listed and kept as text, so the book need not
        // outlive this function.
        CIMClient book;
        // Filled in by the first send and handed on to the second, which keeps it.
        QString seqid;
        // The file field is written even when empty, while a size of 0 and empty url and
        // description are left out.
        QTest::newRow("send of nothing")
            << book.buildSend("a", "b", "", 0, "", "", false, seqid)
            << QStringList{"method", "file", "platformfrom", "seqid", "userfrom", "userto", "uidfrom"}
            << QStringList{"filesize", "url", "filedesc", "platformto", "ipaddr", "ipport", "uidto", "status"};
        QTest::newRow("send of a file")
            << book.buildSend("a", "b", "a.png", 5, "d", "https://x/a.png", false, seqid)
            << QStringList{"file", "filesize", "url", "filedesc"} << QStringList{"ipport"};
        P2pMessage request;
        request.method = P2pMessage::MethodExchange;
        // An answer names the request's method in origmethod and has no method itself.
        QTest::newRow("exchange answer") << book.buildExchangeAnswer(request, "10.0.0.2", 9000)
                                         << QStringList{"status", "origmethod", "ipaddr", "ipport", "platformto"}
                                         << QStringList{"method", "file"};
        // The refusal of an exchange has both address fields though no address was given.
        P2pMessage refusal = request.makeAnswer(P2pMessage::StatusNoDirectLink, true);
        QTest::newRow("exchange refusal") << refusal.toFrame() << QStringList{"ipaddr", "ipport"} << QStringList{};
        QTest::newRow("register") << book.buildRegister("a", true) << QStringList{"method"}
                                  << QStringList{"file", "ipaddr", "status"};
    }

    void writing()
    {
        QFETCH(QString, frame);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        const QByteArray bytes = frame.toUtf8();
        // The bytes are spelled out beside the constants, so a change of the constants themselves
        // is noticed.
        QVERIFY(bytes.startsWith(QByteArray::fromHex("26242340")));
        QVERIFY(bytes.startsWith(Start));
        // These two bytes also end the four opening ones, so a search for the end has to begin
        // behind the start marker.
        QVERIFY(bytes.endsWith(QByteArray::fromHex("2340")));
        QVERIFY(bytes.endsWith(End));
        const QJsonObject top = QJsonDocument::fromJson(bodyOf(frame)).object();
        // With -1 as the fallback a missing code does not pass for 0.
        QCOMPARE(top.value("code").toInt(-1), 0);
        // Allows 5 seconds between building the frame and this check; a missing timestamp reads as
        // 0 and fails.
        QVERIFY(qAbs(top.value("timestamp").toDouble() - QDateTime::currentSecsSinceEpoch()) < 5);
        // Pins the indented layout, with four spaces before "data".
        QVERIFY(bodyOf(frame).contains("\n    \"data\": {"));
        const QJsonObject data = dataOf(frame);
        for (const QString &key : present)
            QVERIFY2(data.contains(key), qPrintable(key));
        for (const QString &key : absent)
            QVERIFY2(!data.contains(key), qPrintable(key));
    }

    void sendRoundTrip()
    {
        CIMClient book;
        QString seqid;
        // The name has characters outside Latin-1, and the size of 0 is left out of the frame yet
        // must read back as 0.
        const QString frame = book.buildSend("a", "b", QStringLiteral("画板 1.png"), 0, "", "", true, seqid);
        // 32 hex digits and 4 hyphens, with no braces around them.
        QCOMPARE(seqid.size(), 36);
        QVERIFY(QRegularExpression("^[0-9a-f]{8}(-[0-9a-f]{4}){3}-[0-9a-f]{12}$").match(seqid).hasMatch());
        P2pMessage read;
        QVERIFY(read.parse(bodyOf(frame)));
        QCOMPARE(read.seqid, seqid);
        QCOMPARE(read.file, QStringLiteral("画板 1.png"));
        QCOMPARE(read.filesize, 0);
        QCOMPARE(read.platformfrom, int(P2pMessage::PlatformDesktop));

        // An id that is not empty is kept and becomes the key of the pending entry.
        QString given = QStringLiteral("given");
        book.buildSend("a", "b", "f", 1, "", "", false, given);
        QCOMPARE(given, QStringLiteral("given"));
        QVERIFY(book.pendingEntry(QStringLiteral("given")));
    }

    void answerKeepsBothUsers()
    {
        P2pMessage request;
        // The 3 sent here does not last: after parsing, platformto reads 1, as checked below.
        QVERIFY(request.parse(body(with(sendData(), "platformto", 3))));
        const P2pMessage answer = request.makeAnswer(P2pMessage::StatusRefused, true);
        QVERIFY(answer.response);
        // The users are not swapped in an answer: userfrom is still the one who sent the request.
        QCOMPARE(answer.userfrom, QStringLiteral("a"));
        QCOMPARE(answer.userto, QStringLiteral("b"));
        QCOMPARE(answer.origmethod, QStringLiteral("send"));
        QCOMPARE(answer.seqid, QStringLiteral("s1"));
        // The platforms are not swapped either: 2 is the one the request came from.
        QCOMPARE(answer.platformfrom, 2);
        QCOMPARE(answer.platformto, 1);
        QCOMPARE(request.platformto, 1);
        QVERIFY(answer.isValid());
    }

    void bookRecordsSendsInHistory()
    {
        QTemporaryDir dir;
        CHistoryDBData table;
        QVERIFY(table.open(dir.path()));
        CIMClient book;
        book.setHistoryTable(&table);
        QString before;
        book.buildSend("me", "phone", "off.png", 1, "", "", false, before);
        QVERIFY(table.queuedRows().isEmpty()); // history is off until the owner turns it on
        book.setHistoryEnabled(true);

        QString seqid;
        book.buildSend("me", "phone", "a.png", 7, "desc", "", true, seqid);
        // The sixth argument is true here, and the entry starts out waiting for the peer.
        QCOMPARE(book.pendingEntry(seqid)->state, int(P2pPendingMessage::WaitingForPeer));
        // One row, from this send; the one made while history was off is not added later.
        QCOMPARE(table.queuedRows().size(), 1);
        const HistoryRow row = table.queuedRows().first();
        QCOMPARE(row.guid, seqid);
        QCOMPARE(row.file, QStringLiteral("a.png"));
        QCOMPARE(row.status, 1);
        QCOMPARE(row.sendtype, 1);
        QCOMPARE(row.fromplatform, 1);

        P2pMessage response;
        // The response has to carry the book's own id, for that is how it finds its send.
        QVERIFY(response.parse(body(with(with(answerData(), "seqid", seqid), "status", 500))));
        QVERIFY(book.onSendResponse(response));
        // The answer ends the pending entry and changes the row still queued instead of adding a
        // second one.
        QVERIFY(!book.pendingEntry(seqid));
        QCOMPARE(table.queuedRows().first().status, 2);
        QCOMPARE(table.queuedRows().first().result, 500);

        // An id the book does not hold gives an empty frame and leaves the history alone.
        QCOMPARE(book.buildSendAnswer(QStringLiteral("unknown"), 200), QString());
        QCOMPARE(table.queuedRows().size(), 1);

        P2pMessage offer;
        QVERIFY(offer.parse(body(sendData())));
        // An incoming offer gets its row at once, with status 0, before anyone has answered it.
        QCOMPARE(book.recordIncomingSend(offer, CIMClient::PairedRelayRoad), CIMClient::Recorded);
        QCOMPARE(table.queuedRows().last().status, 0);
        // Answering with 200 moves that row to status 3 and closes the entry.
        const QString answer = book.buildSendAnswer(QStringLiteral("s1"), 200);
        QCOMPARE(dataOf(answer).value("status").toInt(), 200);
        QCOMPARE(dataOf(answer).value("platformto").toInt(), 1);
        QVERIFY(!book.pendingEntry(QStringLiteral("s1")));
        QCOMPARE(table.queuedRows().last().status, 3);
        QCOMPARE(table.queuedRows().last().toplatform, 1);
        // The entry is gone by now, but the history row can still be reached by its id.
        book.updateResult(QStringLiteral("s1"), 502);
        QCOMPARE(table.queuedRows().last().result, 502);

        // Emptying the variable makes the book choose a new id instead of using the first one
        // again.
        book.buildSend("me", "phone", "b.png", 1, "", "", false, before = QString());
        // Drops the sends still pending, switches history off and closes the table, although the
        // table belongs to the caller.
        book.reset();
        QVERIFY(!table.isOpen());
        QVERIFY(!book.historyEnabled());
        QCOMPARE(book.pendingCount(), 0);
    }

    void waitingOffersAreBounded_data()
    {
        QTest::addColumn<int>("senders"); // names the offers are spread over
        QTest::addColumn<int>("road");
        QTest::addColumn<int>("lifetimeMs");
        QTest::addColumn<int>("contactWindowMs");
        QTest::addColumn<int>("kept");
        QTest::addColumn<int>("refusal");
        const int paired = CIMClient::PairedRelayRoad;
        const int unpaired = CIMClient::UnpairedRelayRoad;
        const int window = CIMClient::DefaultContactWindowMs;
        // A lifetime of -1 keeps the offers from expiring during the test, so what stops them is
        // the number of places.
        QTest::newRow("one sender") << 1 << paired << -1 << window << CIMClient::MaxWaitingPerSender
                                    << int(CIMClient::SenderFull);
        QTest::newRow("one sender never paired") << 1 << unpaired << -1 << window << CIMClient::UnpairedPlacesPerSender
                                                 << int(CIMClient::SenderFull);
        // As many senders as places, so the road fills before a single sender reaches its own
        // limit.
        QTest::newRow("many senders") << CIMClient::MaxWaitingRequests << paired << -1 << window
                                      << CIMClient::MaxWaitingRequests << int(CIMClient::RoadFull);
        // All names fall into one contact window and share the few places of a first contact.
        QTest::newRow("many senders never paired, first seen together")
            << CIMClient::MaxWaitingRequests << unpaired << -1 << window << CIMClient::PlacesPerFirstContact
            << int(CIMClient::FirstContactFull);
        // With a window of 0 each name is a first contact of its own, so the limit reached is that
        // of the unpaired road.
        QTest::newRow("many senders never paired, each first seen apart")
            << CIMClient::MaxWaitingRequests << unpaired << -1 << 0 << CIMClient::MaxWaitingUnpaired
            << int(CIMClient::RoadFull);
        // With a lifetime of 0 the first offer has expired when the second comes, so the second is
        // taken and one entry remains.
        QTest::newRow("expired offers give way") << 1 << paired << 0 << window << 1 << int(CIMClient::Recorded);
    }

    void waitingOffersAreBounded()
    {
        QFETCH(int, senders);
        QFETCH(int, road);
        QFETCH(int, lifetimeMs);
        QFETCH(int, contactWindowMs);
        QFETCH(int, kept);
        QFETCH(int, refusal);
        CIMClient book;
        book.setOfferLifetime(lifetimeMs);
        book.setContactWindow(contactWindowMs);
        P2pMessage offer;
        QVERIFY(offer.parse(body(sendData())));
        auto record = [&](int sender, CIMClient::Road on) {
            // A new id for each offer; a repeated one would be turned away as a replay before the
            // limits are tried.
            offer.seqid = P2pMessage::newGuid();
            offer.userfrom = QStringLiteral("u%1").arg(sender);
            return book.recordIncomingSend(offer, on);
        };
        // Fills the places exactly, dealing the offers out to the senders in turn.
        for (int i = 0; i < kept; ++i)
            QCOMPARE(record(i % senders, CIMClient::Road(road)), CIMClient::Recorded);
        QCOMPARE(record(kept % senders, CIMClient::Road(road)), CIMClient::Intake(refusal));
        // A refused offer must leave no entry behind.
        QCOMPARE(book.pendingCount(), lifetimeMs < 0 ? kept : 1);
        // The rows about a single sender, and the one about expiry, end here.
        if (refusal != CIMClient::RoadFull && refusal != CIMClient::FirstContactFull)
            return;
        // The other roads are counted apart, and so are senders first seen later.
        book.setContactWindow(0);
        // The road just filled is skipped, unless only the first-contact share was full: then a
        // name seen in a new window must still get in there. Adding the road's number gives a name
        // not used in the loop above.
        for (const CIMClient::Road other : {CIMClient::LinkRoad, CIMClient::PairedRelayRoad, CIMClient::UnpairedRelayRoad})
            if (other != road || refusal == CIMClient::FirstContactFull)
                QCOMPARE(record(senders + other, other), CIMClient::Recorded);
    }

    // Unpaired offers wait a short while until the person is shown them, then their lifetime,
    // and each name has its share of the places: neither a crowd of names first seen together
    // nor a few names far apart hold the places for long, and a newcomer is asked at once. A
    // paired sender waits its lifetime.
    void fewNamesHoldNoPlacesForLong_data()
    {
        QTest::addColumn<int>("senders");
        QTest::addColumn<int>("offersEach");
        QTest::addColumn<int>("apartMs"); // between one name's first offer and the next's
        QTest::addColumn<int>("keptEach");
        const int share = CIMClient::UnpairedPlacesPerSender;
        // Each name offers more than its share, and what exceeds the share must be refused.
        QTest::newRow("two names, each apart, a flood each")
            << 2 << CIMClient::MaxWaitingPerSender << BriefContactWindowMs + 10 << share;
        QTest::newRow("three names, each apart") << 3 << share << BriefContactWindowMs + 10 << share;
        // Six names with no pause between them, one offer each, all of which must be taken.
        QTest::newRow("a crowd first seen together") << 6 << 1 << 0 << 1;
        QTest::newRow("one name") << 1 << CIMClient::MaxWaitingPerSender << 0 << share;
    }

    void fewNamesHoldNoPlacesForLong()
    {
        QFETCH(int, senders);
        QFETCH(int, offersEach);
        QFETCH(int, apartMs);
        QFETCH(int, keptEach);
        CIMClient book;
        book.setOfferLifetime(-1);
        // Set apart from the lifetime above, so an unpaired offer runs out after a second unless
        // it is shown.
        book.setUnseenOfferLifetime(BriefUnseenMs);
        book.setContactWindow(BriefContactWindowMs);
        P2pMessage offer;
        QVERIFY(offer.parse(body(sendData())));
        auto record = [&](const QString &sender, CIMClient::Road on) {
            offer.seqid = P2pMessage::newGuid();
            offer.userfrom = sender;
            // Gives the id of an offer that was taken and an empty string for any refusal.
            return book.recordIncomingSend(offer, on) == CIMClient::Recorded ? offer.seqid : QString();
        };
        QList<QStringList> kept;
        for (int s = 0; s < senders; ++s) {
            // The pause comes before a name's first offer, so with apartMs at 60 that name opens a
            // new contact window.
            if (s > 0)
                QTest::qWait(apartMs);
            QStringList taken;
            for (int i = 0; i < offersEach; ++i)
                taken << record(QStringLiteral("n%1").arg(s), CIMClient::UnpairedRelayRoad);
            // Drops the empty strings, leaving the ids that really hold a place.
            taken.removeAll(QString());
            QCOMPARE(taken.size(), keptEach);
            kept << taken;
        }
        // The first name's offers are on show, as its question is.
        for (const QString &seqid : qAsConst(kept.first()))
            book.markShown(seqid);
        // A newcomer is asked at once, whatever the names before it hold.
        const QString newcomer = record(QStringLiteral("newcomer"), CIMClient::UnpairedRelayRoad);
        // Recorded under the same conditions but on the paired road, to show that the short wait
        // does not apply there.
        const QString paired = record(QStringLiteral("paired"), CIMClient::PairedRelayRoad);
        QVERIFY(!newcomer.isEmpty() && !paired.isEmpty());
        // Longer than the unseen wait, counted from the newcomer, which was the last unpaired
        // offer.
        QTest::qWait(BriefUnseenMs + 100);
        // Shown in time, these went over to the full lifetime.
        for (const QString &seqid : qAsConst(kept.first()))
            QVERIFY(!book.pendingEntry(seqid)->expiry.hasExpired());
        // Expired offers are still found in the book; they are marked by their expiry and not yet
        // removed.
        for (int s = 1; s < senders; ++s)
            for (const QString &seqid : qAsConst(kept.at(s)))
                QVERIFY(book.pendingEntry(seqid)->expiry.hasExpired());
        QVERIFY(book.pendingEntry(newcomer)->expiry.hasExpired());
        QVERIFY(!book.pendingEntry(paired)->expiry.hasExpired());
        // Too late to be shown: it stays expired.
        book.markShown(newcomer);
        QVERIFY(book.pendingEntry(newcomer)->expiry.hasExpired());
        // What expired gives its places to the next name.
        QVERIFY(!record(QStringLiteral("later"), CIMClient::UnpairedRelayRoad).isEmpty());
    }

    // However few names fill the unpaired places, offering again as theirs expire, a sender
    // that comes after them is taken, in the newest place of the one holding the most, which
    // is refused; and its one offer is never pushed out in turn. Only as many names as there
    // are places, one each, shut it out.
    void fewNamesNeverShutOutANewcomer_data()
    {
        QTest::addColumn<int>("names");
        QTest::addColumn<bool>("taken");
        QTest::newRow("four names") << 4 << true;
        QTest::newRow("eight names") << 8 << true;
        QTest::newRow("sixteen names") << 16 << true;
        // With one name fewer than places, one name must hold two, and the newest of those gives
        // way.
        QTest::newRow("one name fewer than places") << CIMClient::MaxWaitingUnpaired - 1 << true;
        // With one place per name nobody holds more than another, so none gives way and the
        // newcomer is refused.
        QTest::newRow("a name for each place") << CIMClient::MaxWaitingUnpaired << false;
    }

    void fewNamesNeverShutOutANewcomer()
    {
        QFETCH(int, names);
        QFETCH(bool, taken);
        CIMClient book;
        book.setOfferLifetime(-1);
        book.setUnseenOfferLifetime(BriefUnseenMs);
        book.setContactWindow(0); // each name first seen apart
        P2pMessage offer;
        QVERIFY(offer.parse(body(sendData())));
        QStringList givenUp;
        auto record = [&](const QString &sender) {
            offer.seqid = P2pMessage::newGuid();
            offer.userfrom = sender;
            // Filled in when taking the new offer cost another its place: the id of that offer and
            // the answer for its sender.
            CIMClient::PushedOut pushedOut;
            const CIMClient::Intake intake = book.recordIncomingSend(offer, CIMClient::UnpairedRelayRoad, &pushedOut);
            if (!pushedOut.seqid.isEmpty()) {
                givenUp << pushedOut.seqid;
                const QJsonObject answer = dataOf(pushedOut.answer);
                // The answer has to name the offer pushed out, not the new one, and refuse it with
                // 500; otherwise the new offer is reported as not taken.
                if (answer.value("seqid").toString() != pushedOut.seqid || answer.value("status").toInt() != 500)
                    return QString();
            }
            return intake == CIMClient::Recorded ? offer.seqid : QString();
        };
        // Every name offers as much as its share lets it, together filling every place.
        auto everyNameOffers = [&] {
            // Names turn by turn inside each round, so the places are spread evenly: nobody gets a
            // second one before all names had the chance of a first.
            for (int round = 0; round < CIMClient::UnpairedPlacesPerSender; ++round)
                for (int n = 0; n < names; ++n)
                    record(QStringLiteral("made-up%1").arg(n));
        };
        everyNameOffers();
        QCOMPARE(book.pendingCount(), int(CIMClient::MaxWaitingUnpaired));
        // Names that already hold a place do not push each other out while the places fill up.
        QVERIFY(givenUp.isEmpty());
        // The first lot runs out unseen, and the same names take the places again before the
        // newcomer arrives.
        QTest::qWait(BriefUnseenMs + 100);
        everyNameOffers();
        QCOMPARE(book.pendingCount(), int(CIMClient::MaxWaitingUnpaired));
        const QString genuine = record(QStringLiteral("friend"));
        QCOMPARE(!genuine.isEmpty(), taken);
        // Exactly one offer pays for the newcomer, or none if it was refused.
        QCOMPARE(givenUp.size(), taken ? 1 : 0);
        // The names try twice more; the friend's single offer must not be the one that gives way.
        everyNameOffers();
        everyNameOffers();
        QCOMPARE(book.pendingCount(), int(CIMClient::MaxWaitingUnpaired));
        // The checks since the friend's offer have to finish within the unseen wait, or it would
        // be expired by now.
        if (taken)
            QVERIFY(book.pendingEntry(genuine) && !book.pendingEntry(genuine)->expiry.hasExpired());
        QVERIFY(!givenUp.contains(genuine));
        for (const QString &seqid : qAsConst(givenUp))
            QVERIFY(!book.pendingEntry(seqid));
    }

    // An offer's id is taken once: its replay is told while it waits, after its answer
    // and after a new login.
    void replayedOfferIsTold()
    {
        CIMClient book;
        P2pMessage offer;
        QVERIFY(offer.parse(body(sendData())));
        QCOMPARE(book.recordIncomingSend(offer, CIMClient::LinkRoad), CIMClient::Recorded);
        // Another road makes no difference: the id alone decides.
        QCOMPARE(book.recordIncomingSend(offer, CIMClient::UnpairedRelayRoad), CIMClient::Replayed);
        // The answer removes the pending entry, yet the id must still be remembered.
        QVERIFY(!book.buildSendAnswer(offer.seqid, 200).isEmpty());
        QCOMPARE(book.recordIncomingSend(offer, CIMClient::PairedRelayRoad), CIMClient::Replayed);
        // Clears what is pending, but not the memory of ids already taken.
        book.reset();
        QCOMPARE(book.recordIncomingSend(offer, CIMClient::PairedRelayRoad), CIMClient::Replayed);
        // The same offer under a new id counts as a new one.
        offer.seqid = P2pMessage::newGuid();
        QCOMPARE(book.recordIncomingSend(offer, CIMClient::PairedRelayRoad), CIMClient::Recorded);
    }

    void cutting_data()
    {
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::addColumn<QStringList>("files"); // of the bodies that parse, in order
        QTest::addColumn<int>("faults");
        QTest::addColumn<bool>("anyOutcome");

        // Builds each frame with a fresh book, so the frames share nothing but their form.
        auto frame = [](const QString &file) {
            QString seqid;
            return CIMClient().buildSend("a", "b", file, 1, "", "", false, seqid).toUtf8();
        };
        const QByteArray one = frame(QStringLiteral("one.png"));
        const QByteArray two = frame(QStringLiteral("two.png"));
        const QByteArray wide = frame(QStringLiteral("画.png"));
        // The character takes three bytes in UTF-8, and this position lies after its first one.
        const int inChar = wide.indexOf(QStringLiteral("画").toUtf8()) + 1;
        QTest::newRow("two in one read") << QList<QByteArray>{one + two} << QStringList{"one.png", "two.png"}
                                         << 0 << false;
        // The first read ends just behind the four marker bytes and one byte of the body, the
        // second within the character.
        QTest::newRow("split inside a character")
            << QList<QByteArray>{wide.left(5), wide.mid(5, inChar - 5), wide.mid(inChar)} << QStringList{"画.png"}
            << 0 << false;
        // Bytes before a start marker are dropped without counting as a fault.
        QTest::newRow("junk before a start") << QList<QByteArray>{"junk{\"x\"" + one} << QStringList{"one.png"}
                                             << 0 << false;
        // The end marker closes nothing here, so the half body goes and the frame right behind it
        // must survive.
        QTest::newRow("end before a start")
            << QList<QByteArray>{"half a body" + End + one, two} << QStringList{"one.png", "two.png"} << 0 << false;
        QList<QByteArray> bytewise;
        // Cuts both markers apart as well, so the reader has to recognise them across reads.
        for (const char c : "x" + one + "half a body" + End + two)
            bytewise << QByteArray(1, c);
        QTest::newRow("one byte per read") << bytewise << QStringList{"one.png", "two.png"} << 0 << false;
        QVariantMap big = sendData();
        // This one field already exceeds 64 KiB, before the rest of the body is added.
        big.insert("filedesc", QString(65 * 1024, QLatin1Char('d')));
        // The small frame after the large one must still come out: a fault costs its own body, not
        // the stream.
        QTest::newRow("65 KiB body") << QList<QByteArray>{Start + body(big) + End + one} << QStringList{"one.png"}
                                     << int(P2pFrameReader::BodyTooLarge) << false;
        // The first piece is within the limit by itself; the body becomes too large with the
        // second.
        QTest::newRow("65 KiB body in pieces")
            << QList<QByteArray>{Start + body(big).left(40000), body(big).mid(40000) + End, one}
            << QStringList{"one.png"} << int(P2pFrameReader::BodyTooLarge) << false;
        QList<QByteArray> junk;
        // The fill values run from 0 to 31, below the marker bytes, so no marker can turn up by
        // chance. 32 pieces of 64 KiB make the 2 MiB.
        for (int i = 0; i < 32; ++i)
            junk << QByteArray(64 * 1024, char(i));
        QTest::newRow("2 MiB without a marker")
            << junk << QStringList{} << int(P2pFrameReader::BufferTooLarge) << false;
        // Sorted by name, so the rows come in the same order on each run.
        const QStringList kept = QDir(hostileFolder()).entryList(QDir::Files, QDir::Name);
        for (const QString &name : kept) {
            QFile file(QDir(hostileFolder()).filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Replayed as their harness reads them: the first byte sets the size of each read.
            const QByteArray bytes = file.readAll();
            // The low six bits give sizes from 1 to 1009 in steps of 16; a first byte of 2 makes
            // reads of 33 bytes.
            const int readSize = bytes.isEmpty() ? 1 : 1 + (quint8(bytes.at(0)) & 0x3f) * 16;
            QList<QByteArray> pieces;
            // Begins at 1, because byte 0 was the size and is not part of the stream.
            for (int at = 1; at < bytes.size(); at += readSize)
                pieces << bytes.mid(at, readSize);
            // What these contain is not fixed, so the row asks only that the reader gets through
            // them within its buffer limit.
            QTest::newRow(qPrintable(name)) << pieces << QStringList{} << 0 << true;
        }
    }

    void cutting()
    {
        QFETCH(QList<QByteArray>, reads);
        QFETCH(QStringList, files);
        QFETCH(int, faults);
        QFETCH(bool, anyOutcome);
        // A row that expects a fault also needs its log line, and fails without it.
        if (faults)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression("transfer: dropped"));
        // One reader takes all the reads, since what is left of one has to be joined to the next.
        P2pFrameReader reader;
        QStringList parsed;
        int seen = 0;
        int reports = 0;
        for (const QByteArray &read : reads) {
            for (const QByteArray &frameBody : reader.feed(read)) {
                P2pMessage message;
                // The reader cuts bodies without judging them; those that do not parse are left
                // out of the comparison.
                if (message.parse(frameBody))
                    parsed << message.file;
            }
            // Checked after each read, so a buffer that grows too far in between is noticed too.
            QVERIFY(reader.pending().size() <= P2pFrameReader::MaxBufferBytes);
            // Taking the faults also clears them, so a fault is counted in the read that caused
            // it.
            const int fault = reader.takeFaults();
            // Faults are bits: seen gathers the kinds, while reports counts the reads that had
            // any.
            seen |= fault;
            reports += fault ? 1 : 0;
        }
        if (anyOutcome)
            return;
        QCOMPARE(parsed, files);
        QCOMPARE(seen, faults);
        // A fault spread over many reads is reported once, even in the row with 32 of them.
        QCOMPARE(reports, faults ? 1 : 0);
    }
};

QTEST_GUILESS_MAIN(TestTransferMessages)
#include "tst_transfermessages.moc"
