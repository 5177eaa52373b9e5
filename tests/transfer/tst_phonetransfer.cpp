/*
 * Runs file transfers between CMainController instances, scripted phones, a relay and a cloud
 * service over loopback, and checks what each side signals, stores and puts on the wire. A new
 * relay, cloud fixture and temporary folder are made for each test row, so no users, frames or
 * files carry over. A typical test logs a controller in, registers a phone, makes an offer over
 * the relay or a direct link, then waits on signal spies, relay frames or socket states. A direct
 * link needs its steps in order: registration, setDirectLinkEnabled(true), pairing with the key
 * shown then, an exchange naming the phone's address, and last the connection.
 */
#include "../cloud/EndpointTestSupport.h"
#include "CMainController.h"
#include "CSendFileItem.h"
#include "CSendFileModel.h"
#include "CIMClient.h"
#include "CSendFileTask.h"
#include "FakePhone.h"
#include "FakeRelayServer.h"
#include "Log.h"
#include "P2pFrameReader.h"
#include "P2pMessage.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

namespace {

// Upper bound in milliseconds for one wait. The waits end as soon as their condition holds, so a
// generous value costs time only when something fails. It must stay below the default idle time of
// a link, which linkOutOfProtocolClosedAtOnce() checks.
constexpr int PhoneWait = 10000;
// Goes into every config as relayRetryMs. registration() compares the timer with it after a drop,
// and it is short enough for many reconnect attempts to fit into one PhoneWait.
constexpr int ShortRetryMs = 150;
// 5,242,880 bytes, which TCP delivers in many segments, so the receiver has to put the file
// together from pieces.
constexpr int BigFileBytes = 5 * 1024 * 1024;

// Same size and seed give the same bytes, so a failing run can be repeated. The varied content
// makes a lost, doubled or shifted piece show up in a plain comparison, which a file of equal
// bytes would hide.
QByteArray pseudoRandomBytes(int size, quint32 seed)
{
    // Leaving the array uninitialized is fine because the loop writes each index; a size of 0
    // gives an empty array.
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        // Unsigned arithmetic wraps modulo 2^32 by definition, so the sequence is the same on
        // every platform.
        seed = seed * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat quickly:
        // multiplier and increment are both odd, so the lowest bit just alternates, and the low
        // byte would repeat after at most 256 steps.
        bytes[i] = char(seed >> 24);
    }
    return bytes;
}

// A file that cannot be opened reads as empty, just like an empty one. Callers therefore compare
// with content that is not empty, so that a file that is not there fails the check.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Port 0 lets the system pick a free port. The probe closes when it leaves scope, which leaves the
// number free for a controller to bind later; nothing reserves it in between.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Whether something takes connections on the port of this machine.
bool listening(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // This blocks without running the event loop, yet it works for a server in this same thread,
    // since the system completes the handshake before the server accepts. A refused connection
    // ends the wait early, so a false result need not take the whole PhoneWait.
    return socket.waitForConnected(PhoneWait);
}

// The address in from is the one the link comes from. Different 127.0.0.x addresses let one
// machine stand for several peers, which matters because the controller admits links by address.
// The result can be null, so callers check it.
std::unique_ptr<QTcpSocket> linkFrom(const QString &from, quint16 port)
{
    return FakePhone::linkFrom(from, QStringLiteral("127.0.0.1"), port);
}

P2pMessage answerTo(QTcpSocket &socket, const QString &seqid)
{
    return FakePhone::answerTo(socket, seqid);
}

// One account's controller with the transfer list the instance would feed from it.
struct PhoneSide {
    // Declared before the model and so destroyed after it. The model is the context object of the
    // connections below, so they end with it and signals sent while the controller is torn down
    // reach no dead model.
    std::unique_ptr<CMainController> controller;
    CSendFileModel model;
    QString name;

    PhoneSide(const CMainControllerConfig &config, const QString &user)
        : controller(std::make_unique<CMainController>(config))
        , name(user)
    {
        using M = CMainController;
        M *c = controller.get();
        // The four slots capture this, so a PhoneSide must stay where it was built; loggedIn()
        // returns it behind a pointer for that reason. Signals emitted in the test's thread run
        // these slots at once, which is why a test can read a new row right after sendFile()
        // returns.
        QObject::connect(c, &M::addSendFile, &model, [this](const CSendFileItem &i, bool a) { model.addItem(i, a); });
        QObject::connect(c, &M::updateSendFile, &model, [this](const CSendFileItem &i) { model.updateItem(i); });
        QObject::connect(c, &M::removeSendFile, &model, [this](const QString &g) { model.removeItem(g); });
        QObject::connect(c, &M::clearSendFiles, &model, [this] { model.clear(); });
    }
    CMainController *operator->() const { return controller.get(); }
    // Looks the task up again on each call, so a condition polled by a QTRY macro sees its present
    // state and not that of an earlier pointer.
    CTaskItem *task(const QString &guid) const { return controller->taskList()->findTask(guid); }
    // The progress text as the list would show it, found through the row of the guid. It goes
    // through the model and not the task, so it also checks that updateSendFile arrived.
    QString percent(const QString &guid) const
    {
        const CSendFileItem *item = model.itemAt(model.rowOf(guid));
        // An empty text while there is no such row lets a test poll for "100%" before the item
        // exists.
        return item ? item->percentText() : QString();
    }
};

} // namespace

// QtTest runs the private slots in the order declared, once for each row its _data slot adds, with
// init() and cleanup() around every row. The functions under plain private are helpers and are not
// run as tests.
class TestPhoneTransfer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void registration_data();
    void registration();
    void reconnectServer();
    void unregisterEmptiesTheTasks();

    void directLinkSend();
    void cloudRoad_data();
    void cloudRoad();
    void downloadRetriesThenFails();
    void uploadWaitsForRegistration();

    void directLinkOnlyWhileOpenAndPaired();
    void spoofedExchangesLeaveThePairedPhone();
    void hostileOfferAnsweredAtOnce_data();
    void hostileOfferAnsweredAtOnce();
    void relayOfferFetchesOnlyStorage_data();
    void relayOfferFetchesOnlyStorage();
    void hostileLinkPeer_data();
    void hostileLinkPeer();
    void relayOfferFlood_data();
    void relayOfferFlood();
    void relayOfferPairedByAKeyGivenOut_data();
    void relayOfferPairedByAKeyGivenOut();
    void replayedOfferRefused_data();
    void replayedOfferRefused();
    void tricklingLinkIsClosed_data();
    void tricklingLinkIsClosed();
    void linkOutOfProtocolClosedAtOnce_data();
    void linkOutOfProtocolClosedAtOnce();
    void unknownAnswersChangeNothing();
    void unreadableFileEndsWith501();

private:
    // The settings a test starts from; tests that need another idle time, port or disk size change
    // the returned copy before they build a PhoneSide with it.
    CMainControllerConfig config(const QString &folder, quint16 relayPort) const;
    // Returns null when the registration does not succeed in time, so a caller must verify the
    // pointer before using it. A relayPort of 0 means the port of m_relay.
    std::unique_ptr<PhoneSide> loggedIn(const QString &name, quint16 relayPort = 0);
    QString sourceFile(const QByteArray &bytes, const QString &name = QStringLiteral("photo.jpg"));
    // A phone on the relay registered as name, paired with side's QR code when there is one.
    std::unique_ptr<FakePhone> rawPeer(const QString &name, const CMainController *paired = nullptr);

    // Declared first, so it is built before the fixtures and destroyed after them. It lasts for
    // the whole run, while the three pointers below are renewed for each row.
    PrivateHome m_home;
    // Its fake takes the uploads, serves the files and records the requests made to it. Its base
    // address is the one storage address that config() allows.
    std::unique_ptr<CloudFixture> m_fx;
    // Keeps a log of the frames it handled, which tests read to see answers and to prove that
    // something was not sent.
    std::unique_ptr<FakeRelayServer> m_relay;
    // Holds the source files and one data folder for each controller, so two accounts in one test
    // do not share downloads or histories.
    std::unique_ptr<QTemporaryDir> m_tmp;
};

// A failed check in here makes QtTest skip the test function for that row, so tests may use the
// fixtures without checking them.
void TestPhoneTransfer::init()
{
    m_fx = std::make_unique<CloudFixture>();
    m_relay = std::make_unique<FakeRelayServer>();
    QVERIFY(m_relay->start());
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
}

// Runs after the test function has returned, also when a check failed. The controllers and phones
// are locals of the tests and are gone by then, so the servers are not taken from under them. The
// folder goes last, once nothing uses it.
void TestPhoneTransfer::cleanup()
{
    m_relay.reset();
    m_fx.reset();
    m_tmp.reset();
}

CMainControllerConfig TestPhoneTransfer::config(const QString &folder, quint16 relayPort) const
{
    CMainControllerConfig c;
    c.uploadUrl = m_fx->url("/api/v1/upload");
    c.relayHost = QStringLiteral("127.0.0.1");
    // A port of 0 cannot be connected to, so it is free to mean the relay of this fixture.
    c.relayPort = relayPort ? relayPort : m_relay->port();
    c.localAddress = QStringLiteral("127.0.0.1");
    c.directLinkPort = 0; // a free port
    // Counts the retries after the first try: downloadRetriesThenFails() expects 1 + 5 = 6
    // requests.
    c.retryLimit = 5;
    // The slash makes it a folder prefix. With folder "bob" this is bob/ below the temporary
    // folder, and the account adds a level of its own, so directLinkSend() looks for bob's history
    // in bob/bob/history.db.
    c.dataFolder = m_tmp->filePath(folder) + QLatin1Char('/');
    c.relayRetryMs = ShortRetryMs;
    c.connectTimeoutMs = 2000;
    // Just this one service, port included. A second service on the same machine has another port
    // and counts as foreign, which relayOfferFetchesOnlyStorage() depends on.
    c.storageUrls = QStringList{m_fx->fake.baseUrl()};
    return c;
}

std::unique_ptr<PhoneSide> TestPhoneTransfer::loggedIn(const QString &name, quint16 relayPort)
{
    auto side = std::make_unique<PhoneSide>(config(name, relayPort), name);
    // The spy has to exist before the registration starts, or an early signal would be missed.
    QSignalSpy registered((*side).controller.get(), &CMainController::userRegister);
    // Passing the account object in directly takes the place of a request for the user's data, and
    // the registration with the relay follows from it.
    side->controller->onGetUserInfo(0, QJsonObject{{"account", name}});
    // Looks at the last signal and not the first, because an attempt may fail and be repeated by
    // the timer before one succeeds.
    if (!QTest::qWaitFor([&] { return !registered.isEmpty() && registered.last().at(0).toBool(); }, PhoneWait))
        return nullptr;
    side->controller->setDirectLinkEnabled(true); // the phone dialog is open
    return side;
}

// Files go under src/, apart from the data folders of the controllers, so a source is never
// mistaken for a received file. Writing a name again replaces its content.
QString TestPhoneTransfer::sourceFile(const QByteArray &bytes, const QString &name)
{
    const QString path = m_tmp->filePath(QStringLiteral("src/") + name);
    // QFile does not create folders, and src/ does not exist in a fresh temporary folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// Returns null when the relay did not register the phone. Without a controller to pair with, the
// phone holds no key and counts as a stranger to the desktop.
std::unique_ptr<FakePhone> TestPhoneTransfer::rawPeer(const QString &name, const CMainController *paired)
{
    auto phone = std::make_unique<FakePhone>(name);
    if (!phone->registerOn(m_relay->port()))
        return nullptr;
    // Port and key are copied at this moment, as a scan would do. Both are set only while direct
    // links are enabled, so the call has to come after setDirectLinkEnabled(true); closing and
    // opening again later leaves the phone with the earlier key.
    if (paired)
        phone->pair(QStringLiteral("127.0.0.1"), paired->directLinkPort(), paired->pairingKey());
    return phone;
}

// ---- Registration ----------------------------------------------------------------------------

void TestPhoneTransfer::registration_data()
{
    // Used twice: as the status the relay gives and as the status the signal must report.
    QTest::addColumn<int>("registerStatus");
    QTest::addColumn<bool>("drop");
    QTest::newRow("refused") << 500 << false;
    QTest::newRow("relay drops") << 200 << true;
}

void TestPhoneTransfer::registration()
{
    QFETCH(int, registerStatus);
    QFETCH(bool, drop);
    // Set before the account is handed over, since that starts the registration this status
    // answers.
    m_relay->setRegisterStatus(registerStatus);
    PhoneSide a(config(QStringLiteral("alice"), 0), QStringLiteral("alice"));
    QSignalSpy registered(a.controller.get(), &CMainController::userRegister);
    a->onGetUserInfo(0, QJsonObject{{"account", "alice"}});
    QTRY_VERIFY_WITH_TIMEOUT(!registered.isEmpty(), PhoneWait);
    // The signal carries success and status, so the two rows expect {false, 500} and {true, 200}.
    QCOMPARE(registered.first(), (QVariantList{registerStatus == 200, registerStatus}));
    // Registered or not, the answer arms the re-registration.
    QCOMPARE(a->registerTimer().interval(), CMainControllerConfig::DefaultReregisterMs);
    QVERIFY(a->registerTimer().isActive());
    // The refused row ends here, as it has no registered connection to drop.
    if (!drop)
        return;
    // Emptied so that first() below is the signal caused by the drop and not the earlier success.
    registered.clear();
    m_relay->dropConnection(QStringLiteral("alice"));
    QTRY_VERIFY_WITH_TIMEOUT(!registered.isEmpty(), PhoneWait);
    // Status 0 tells a lost connection from a refusal, which brings the relay's own status.
    QCOMPARE(registered.first(), (QVariantList{false, 0}));
    // The same timer serves both purposes. After an answer it waits the long default, after a drop
    // the 150 ms of relayRetryMs.
    QCOMPARE(a->registerTimer().interval(), ShortRetryMs);
    // The timer reconnects and registers again.
    QTRY_VERIFY_WITH_TIMEOUT(registered.last().at(0).toBool(), PhoneWait);
    QVERIFY(m_relay->registeredUsers().contains(QStringLiteral("alice")));
}

// Naming the relay already in use must change nothing, while another port must move the account
// there and register it again.
void TestPhoneTransfer::reconnectServer()
{
    auto a = loggedIn(QStringLiteral("alice"));
    QVERIFY(a);
    FakeRelayServer second;
    QVERIFY(second.start());
    QSignalSpy registered(a->controller.get(), &CMainController::userRegister);
    a->controller->reconnectServer(QStringLiteral("127.0.0.1"), m_relay->port());
    // That nothing happens can only be seen by waiting. 200 ms is longer than the 150 ms retry, so
    // a reconnect begun by mistake would have time to show.
    QTest::qWait(200);
    QVERIFY(registered.isEmpty());
    QVERIFY(a->controller->isRelayConnected());

    a->controller->reconnectServer(QStringLiteral("127.0.0.1"), second.port());
    // Waits on the new relay's own list first, so the move is proved at the server and not just by
    // the controller's signal.
    QVERIFY(second.waitForUsers(1, PhoneWait));
    QCOMPARE(second.registeredUsers(), QStringList{QStringLiteral("alice")});
    QTRY_VERIFY_WITH_TIMEOUT(!registered.isEmpty() && registered.last().at(0).toBool(), PhoneWait);
}

void TestPhoneTransfer::unregisterEmptiesTheTasks()
{
    auto a = loggedIn(QStringLiteral("alice"));
    QVERIFY(a);
    const QString path = sourceFile("bytes");
    QString guid;
    // The receiver does not exist, so the transfer cannot finish and is still in the list when the
    // account unregisters.
    QVERIFY(a->controller->sendFile(QStringLiteral("nobody"), QStringLiteral("photo.jpg"), path, "Image file", {},
                                    CMainController::SendThroughRelay, guid));
    QCOMPARE(a->model.rowCount(), 1);
    QSignalSpy cleared(a->controller.get(), &CMainController::clearSendFiles);
    QSignalSpy unregistered(a->controller.get(), &CMainController::userUnregister);
    QVERIFY(a->controller->registerUser(false));
    // Checked without waiting: the list, the model and the user name are emptied inside
    // registerUser(false). The unregister signal further down arrives later and has to be waited
    // for.
    QCOMPARE(cleared.size(), 1);
    QCOMPARE(a->controller->taskList()->count(), 0);
    QCOMPARE(a->model.rowCount(), 0);
    QCOMPARE(a->controller->userName(), QStringLiteral("anonymous"));
    QTRY_COMPARE_WITH_TIMEOUT(unregistered.size(), 1, PhoneWait);
    // A timer still running would register the account again after the user left.
    QVERIFY(!a->controller->registerTimer().isActive());
    QVERIFY(!a->controller->isLoggedIn());
}

// ---- Sending ---------------------------------------------------------------------------------

void TestPhoneTransfer::directLinkSend()
{
    auto a = loggedIn(QStringLiteral("alice"));
    auto b = loggedIn(QStringLiteral("bob"));
    QVERIFY(a && b);
    // The port was configured as 0, so the controller must report the one the system chose; the
    // phone needs the real number to connect.
    QVERIFY(b->controller->directLinkPort() != 0);
    // The phone scanned bob's QR code; it takes alice's files itself.
    auto phone = rawPeer(QStringLiteral("phone"), b->controller.get());
    QVERIFY(phone);
    const QByteArray original = pseudoRandomBytes(BigFileBytes, 7);
    // Bob answers every offer as the automatic receive mode would.
    connect(b->controller.get(), &CMainController::fileSendRequest, b->controller.get(),
            [&](const QString &guid, const QString &from, const QString &file, int, const QString &,
                const QString &, bool p2p) { QVERIFY(b->controller->acceptFile(guid, from, true, p2p, file)); });
    QSignalSpy bobFinished(b->controller.get(), &CMainController::downloadFinish);
    // Receives the socket from sendOverLink(), so that it outlives the call. Closing it before bob
    // has read the whole file would count as a transfer cut short.
    std::unique_ptr<QTcpSocket> link;
    // The 200 is bob's answer to the offer. The file is complete later, which downloadFinish
    // tells.
    QCOMPARE(phone->sendOverLink(QStringLiteral("bob"), QStringLiteral("photo.jpg"), original, &link), 200);
    QTRY_COMPARE_WITH_TIMEOUT(bobFinished.size(), 1, PhoneWait);
    // Received files are kept in one folder for each sender, under the name offered.
    const QString received = b->controller->getDownloadPath() + QStringLiteral("phone/photo.jpg");
    // The phone made the id of this transfer, so the test learns it from bob's signal.
    const QString bobGuid = bobFinished.first().at(0).toString();
    QCOMPARE(bobFinished.first(), (QVariantList{bobGuid, true, received}));
    QCOMPARE(fileBytes(received), original);
    const CSendFileItem *got = b->model.itemAt(b->model.rowOf(bobGuid));
    QVERIFY(got);
    // A finished receive ends with status 3, a finished send with status 2 as checked for alice
    // below. The outcome itself is in result.
    QCOMPARE(got->status, 3);
    QCOMPARE(got->result, 200);
    QCOMPARE(b->percent(bobGuid), QStringLiteral("100%"));

    // Alice sends to the phone: the phone answers her exchange with a link of its own.
    const QString path = sourceFile(original);
    QSignalSpy answered(a->controller.get(), &CMainController::fileSendReponse);
    QString guid;
    // The relay mode does not rule out a direct link: alice first asks for an exchange through the
    // relay, and since the phone agrees, the bytes take the link. cloudRoad() makes the same call
    // with the exchange turned down and gets an upload.
    QVERIFY(a->controller->sendFile(QStringLiteral("phone"), QStringLiteral("photo.jpg"), path, "Image file", {},
                                    CMainController::SendThroughRelay, guid));
    P2pMessage offer;
    QCOMPARE(phone->receiveOverLink(&offer), original);
    // The guid that sendFile() returns is also the seqid on the wire, which is how answers find
    // their task.
    QCOMPARE(offer.seqid, guid);
    QCOMPARE(offer.filesize, original.size());
    QVERIFY(offer.key.isEmpty()); // bob's key is bob's alone
    QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, PhoneWait);
    QCOMPARE(answered.first(), (QVariantList{guid, 200}));
    QTRY_COMPARE_WITH_TIMEOUT(a->percent(guid), QStringLiteral("100%"), PhoneWait);
    const CSendFileItem *sent = a->model.itemAt(a->model.rowOf(guid));
    QCOMPARE(sent->status, 2);
    QCOMPARE(sent->result, 200);
    QCOMPARE(sent->sendtype, 1);
    // Nothing of either file went through the relay: only exchanges and their answers.
    for (const FakeRelayFrame &frame : m_relay->frames())
        QVERIFY(frame.method != QLatin1String("send"));

    // Both histories hold their transfer once it is written out.
    a.reset();
    b.reset();
    // The guid belongs to a different transfer for each user, so each database is asked for its
    // own.
    for (const auto &[user, id] : {std::pair<QString, QString>{QStringLiteral("alice"), guid},
                                   std::pair<QString, QString>{QStringLiteral("bob"), bobGuid}}) {
        const QString db = m_tmp->filePath(user + QStringLiteral("/") + user + QStringLiteral("/history.db"));
        QVERIFY2(QFile::exists(db), qPrintable(db));
        {
            // The inner block ends the life of the query and the database handle before
            // removeDatabase() is called. Qt warns about a connection still in use otherwise, and
            // its queries stop working.
            QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
            reader.setDatabaseName(db);
            QVERIFY(reader.open());
            QSqlQuery query(reader);
            QVERIFY(query.exec(QStringLiteral("select result from histories where guid='%1'").arg(id)));
            QVERIFY2(query.next(), qPrintable(user));
            QCOMPARE(query.value(0).toInt(), 200);
        }
        // The next pass adds a connection under the same name, so this one has to be gone.
        QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    }
}

void TestPhoneTransfer::cloudRoad_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("accepted") << true;
    QTest::newRow("refused") << false;
}

// The way taken when no direct link comes about: alice uploads the file, the relay carries an
// offer with its address, and bob downloads it from there.
void TestPhoneTransfer::cloudRoad()
{
    QFETCH(bool, accept);
    // 405 is the status that turns a direct link down, so alice goes on to the upload.
    m_relay->setExchangeStatus(405);
    const QByteArray original = pseudoRandomBytes(300 * 1024, 11);
    // The download address exists before the upload happens. Bob therefore gets these published
    // bytes and not the ones alice uploaded, which is why the uploaded body is checked separately
    // below.
    const QString served = m_fx->fake.publish(original, "image/jpeg");
    m_fx->fake.setReply("/api/v1/upload",
                        FakeReply::json(R"({"code":0,"data":{"url":")" + served.toUtf8() + R"("}})"));
    auto a = loggedIn(QStringLiteral("alice"));
    auto b = loggedIn(QStringLiteral("bob"));
    QVERIFY(a && b);
    const QString path = sourceFile(original);
    connect(b->controller.get(), &CMainController::fileSendRequest, b->controller.get(),
            [&](const QString &guid, const QString &from, const QString &file, int, const QString &,
                const QString &url, bool p2p) {
                // Accepting comes before fetching. Over a link acceptFile() alone starts the bytes
                // flowing, but here the receiver also has to fetch the address the offer named.
                b->controller->acceptFile(guid, from, accept, p2p, file);
                if (accept)
                    b->controller->downloadFile(guid, from, url, file);
            });
    QSignalSpy bobFinished(b->controller.get(), &CMainController::downloadFinish);
    QSignalSpy answered(a->controller.get(), &CMainController::fileSendReponse);

    QString guid;
    QVERIFY(a->controller->sendFile(QStringLiteral("bob"), QStringLiteral("photo.jpg"), path, "Image file", {},
                                    CMainController::SendThroughRelay, guid));
    QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, PhoneWait);
    // A refusal reaches the sender as 500 through the same signal as an acceptance.
    QCOMPARE(answered.first(), (QVariantList{guid, accept ? 200 : 500}));
    const QList<FakeRequest> uploads = m_fx->fake.requestsTo("/api/v1/upload");
    QCOMPARE(uploads.size(), 1);
    // Uploaded under its MD5 and the file's own suffix.
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(original, QCryptographicHash::Md5).toHex());
    QVERIFY(uploads.first().body.contains((md5 + QStringLiteral(".jpg")).toUtf8()));
    // The request is multipart, so its body also holds headers and separators; one part must equal
    // the file byte for byte.
    const QList<FakePart> parts = FakeCloudService::splitMultipart(uploads.first());
    bool carriesFile = false;
    for (const FakePart &part : parts)
        carriesFile = carriesFile || part.body == original;
    QVERIFY(carriesFile);
    // Status 2 means the send is over, whether accepted or refused; just the result differs.
    QCOMPARE(a->task(guid)->status, 2);
    QCOMPARE(a->task(guid)->result, accept ? 200 : 500);
    if (!accept) {
        // Gives a download begun by mistake time to finish and be noticed.
        QTest::qWait(100);
        QVERIFY(bobFinished.isEmpty());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(bobFinished.size(), 1, PhoneWait);
    QVERIFY(bobFinished.first().at(1).toBool());
    QCOMPARE(fileBytes(b->controller->getDownloadPath() + QStringLiteral("alice/photo.jpg")), original);
    QCOMPARE(b->percent(guid), QStringLiteral("100%"));
    QCOMPARE(a->percent(guid), QStringLiteral("100%"));
}

void TestPhoneTransfer::downloadRetriesThenFails()
{
    auto b = loggedIn(QStringLiteral("bob"));
    QVERIFY(b);
    auto phone = rawPeer(QStringLiteral("phone"));
    QVERIFY(phone);
    m_fx->fake.setReply("/files/gone.jpg", FakeReply::json("{}", 404));
    // Used to build the frame; it is not connected to anything. buildSend() fills in seqid, which
    // later names the task at bob's side.
    CIMClient book;
    QString seqid;
    phone->relay().write(book.buildSend(QStringLiteral("phone"), QStringLiteral("bob"), QStringLiteral("gone.jpg"), 10,
                                "Image file", m_fx->url("/files/gone.jpg"), false, seqid)
                     .toUtf8());
    // Made after the write and still in time: the controller lives in this thread and cannot
    // handle the frame before the next wait runs the event loop.
    QSignalSpy offered(b->controller.get(), &CMainController::fileSendRequest);
    QTRY_COMPARE_WITH_TIMEOUT(offered.size(), 1, PhoneWait);
    QSignalSpy finished(b->controller.get(), &CMainController::downloadFinish);
    QVERIFY(b->controller->acceptFile(seqid, QStringLiteral("phone"), true, false, QStringLiteral("gone.jpg")));
    QVERIFY(b->controller->downloadFile(seqid, QStringLiteral("phone"), m_fx->url("/files/gone.jpg"),
                                        QStringLiteral("gone.jpg")));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, PhoneWait);
    QCOMPARE(finished.first().at(1).toBool(), false);
    // The first try and the five retries allowed by retryLimit, and no more after that.
    QCOMPARE(m_fx->fake.requestsTo("/files/gone.jpg").size(), 1 + 5);
    // The same result is used for an address that was never requested, as
    // relayOfferFetchesOnlyStorage() shows.
    QCOMPARE(b->task(seqid)->result, 502);
    QVERIFY(!b->task(seqid)->transferring);
    // The name the download held is free again.
    QVERIFY(!QFile::exists(finished.first().at(2).toString()));
    // The signal names the intended path even though no file was kept.
    QVERIFY(finished.first().at(2).toString().endsWith(QStringLiteral("/phone/gone.jpg")));
}

// An upload that finishes while the relay is away must not lose its offer: the address is kept
// with the task and the offer goes out after the next registration.
void TestPhoneTransfer::uploadWaitsForRegistration()
{
    m_relay->setExchangeStatus(405);
    auto a = loggedIn(QStringLiteral("alice"));
    QVERIFY(a);
    const QString path = sourceFile("small picture bytes", QStringLiteral("pic.png"));
    // Must be set before sendFile(), or the upload could be answered before the relay is dropped.
    m_fx->fake.holdNext("/api/v1/upload");
    QString guid;
    QVERIFY(a->controller->sendFile(QStringLiteral("bob"), QStringLiteral("pic.png"), path, "Image file", {},
                                    CMainController::SendThroughRelay, guid));
    QVERIFY(m_fx->fake.waitForRequests("/api/v1/upload", 1, PhoneWait));
    // The relay goes away and stays away while the upload finishes.
    QSignalSpy registered(a->controller.get(), &CMainController::userRegister);
    // Set before the connection is cut. With a retry of 150 ms alice would otherwise be registered
    // again before the upload is released.
    m_relay->setDropOnMethod(QStringLiteral("register"));
    m_relay->dropConnection(QStringLiteral("alice"));
    QTRY_VERIFY_WITH_TIMEOUT(!registered.isEmpty(), PhoneWait);
    m_fx->fake.release("/api/v1/upload");
    // The address from the upload's reply shows that the upload is done, although nothing could be
    // sent yet.
    QTRY_VERIFY_WITH_TIMEOUT(!a->task(guid)->url.isEmpty(), PhoneWait);
    // -1 is the status of a send whose offer is not out; it turns to 1 once the offer is sent.
    QCOMPARE(a->task(guid)->status, -1);
    // Counted while alice is still kept out, so the offer must be among the frames logged after
    // this point.
    const int framesBefore = m_relay->frames().size();
    // An empty method name ends the dropping, and the next retry of alice's timer gets through.
    m_relay->setDropOnMethod(QString());
    QTRY_VERIFY_WITH_TIMEOUT(a->task(guid)->status == 1, PhoneWait);
    // The task counts as sent once the frame is written; the relay logs it in its own thread.
    const auto sent = [&] {
        for (const FakeRelayFrame &frame : m_relay->frames().mid(framesBefore)) {
            if (frame.method == QLatin1String("send") && frame.seqid == guid)
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(sent(), PhoneWait);
}

// ---- Hostile peers ---------------------------------------------------------------------------

void TestPhoneTransfer::directLinkOnlyWhileOpenAndPaired()
{
    CMainControllerConfig c = config(QStringLiteral("bob"), 0);
    // The number is chosen in advance because directLinkPort() reports 0 while the listener is
    // closed, and the test has to know where to knock in that state.
    const quint16 port = freePort();
    c.directLinkPort = port;
    // Built by hand and not with loggedIn(), which would enable direct links at once and skip the
    // closed state tested first.
    PhoneSide b(c, QStringLiteral("bob"));
    QSignalSpy registered(b.controller.get(), &CMainController::userRegister);
    b->onGetUserInfo(0, QJsonObject{{"account", "bob"}});
    QTRY_VERIFY_WITH_TIMEOUT(!registered.isEmpty() && registered.last().at(0).toBool(), PhoneWait);
    auto phone = rawPeer(QStringLiteral("phone"));
    QVERIFY(phone);

    // Registered, the phone dialog not open: nothing listens, a peer is sent to the cloud.
    QCOMPARE(b->directLinkPort(), quint16(0));
    QVERIFY(b->pairingKey().isEmpty());
    QVERIFY(!listening(port));
    QCOMPARE(phone->exchange(QStringLiteral("bob"), QStringLiteral("127.0.0.2")).status, 405);

    b->setDirectLinkEnabled(true);
    QCOMPARE(b->directLinkPort(), port);
    // Without the key of the QR code, or with another, the answer names no address.
    for (const QString &key : {QString(), QStringLiteral("0123456789abcdef0123456789abcdef")}) {
        // The address and port are right, so the key alone can be the reason for the refusal.
        phone->pair(QStringLiteral("127.0.0.1"), port, key);
        const P2pMessage refused = phone->exchange(QStringLiteral("bob"), QStringLiteral("127.0.0.2"));
        QCOMPARE(refused.status, 405);
        QVERIFY(refused.ipaddr.isEmpty());
        QCOMPARE(refused.ipport, quint16(0));
    }
    // A link no exchange announced is closed; so is one from another address than the
    // exchange's, and a second one from the announced address.
    auto closedByBob = [&](const QString &from) {
        // A connection that cannot be made gives null and so false. True therefore means that
        // bob's side took the link and then closed it.
        auto link = linkFrom(from, port);
        return link && QTest::qWaitFor([&] { return link->state() == QAbstractSocket::UnconnectedState; }, PhoneWait);
    };
    // Tried before any exchange has succeeded, so no address is expected yet.
    QVERIFY(closedByBob(QStringLiteral("127.0.0.2")));
    phone->pair(QStringLiteral("127.0.0.1"), port, b->pairingKey());
    const P2pMessage answer = phone->exchange(QStringLiteral("bob"), QStringLiteral("127.0.0.2"));
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.ipport, port);
    QVERIFY(closedByBob(QStringLiteral("127.0.0.1")));
    auto admitted = linkFrom(QStringLiteral("127.0.0.2"), port);
    QVERIFY(admitted);
    // The admitted link shows as a task before it has said anything. Waiting for it makes sure the
    // next connection really is the second one.
    QTRY_COMPARE_WITH_TIMEOUT(b->taskList()->count(), 1, PhoneWait);
    QVERIFY(closedByBob(QStringLiteral("127.0.0.2")));
    QCOMPARE(b->taskList()->count(), 1);
    // Closing the surplus link must leave the admitted one alone.
    QCOMPARE(admitted->state(), QAbstractSocket::ConnectedState);

    // The dialog closes: nothing listens any more, and the next opening shows a new key.
    const QString earlierKey = b->pairingKey();
    b->setDirectLinkEnabled(false);
    QCOMPARE(b->directLinkPort(), quint16(0));
    QVERIFY(b->pairingKey().isEmpty());
    QVERIFY(!listening(port));
    b->setDirectLinkEnabled(true);
    QVERIFY(!b->pairingKey().isEmpty());
    QVERIFY(b->pairingKey() != earlierKey);
    // The phone still holds the key of the earlier opening, which no longer opens a link. For
    // offers through the relay that key does still count, as relayOfferPairedByAKeyGivenOut()
    // checks.
    QCOMPARE(phone->exchange(QStringLiteral("bob"), QStringLiteral("127.0.0.2")).status, 405);
}

// The relay does not vouch for the sender's name, so the key and not the name must decide who gets
// a link. A crowd of false requests must also not push out the phone that has the key.
void TestPhoneTransfer::spoofedExchangesLeaveThePairedPhone()
{
    auto b = loggedIn(QStringLiteral("bob"));
    QVERIFY(b);
    auto phone = rawPeer(QStringLiteral("phone"), b->controller.get());
    auto mallory = rawPeer(QStringLiteral("mallory"));
    QVERIFY(phone && mallory);
    QSignalSpy offered(b->controller.get(), &CMainController::fileSendRequest);
    // Another account of the relay asks, in the phone's name, for links from addresses
    // of its own, more than the desktop keeps for exchanges.
    constexpr int Spoofed = 20;
    QStringList seqids;
    for (int i = 0; i < Spoofed; ++i) {
        P2pMessage spoofed;
        spoofed.method = P2pMessage::MethodExchange;
        spoofed.userfrom = QStringLiteral("phone");
        spoofed.userto = QStringLiteral("bob");
        spoofed.ipaddr = QStringLiteral("127.0.0.%1").arg(2 + i);
        spoofed.ipport = 1;
        // Each message brings its own seqid, which later picks its answer out of the relay's log.
        seqids << spoofed.seqid;
        mallory->relay().write(spoofed.toFrame().toUtf8());
    }
    // Each is answered, through the relay, without an address.
    auto answersOf = [&] {
        QList<P2pMessage> answers;
        for (const FakeRelayFrame &frame : m_relay->frames()) {
            P2pMessage message;
            // A logged frame includes its markers, while parse() takes just the body between them.
            const QByteArray body = frame.bytes.mid(P2pMessage::StartMarker.size(),
                                                    frame.bytes.size() - P2pMessage::StartMarker.size()
                                                        - P2pMessage::EndMarker.size());
            // Request and answer share a seqid and both pass the relay, so the response flag, set
            // by parse(), is what tells them apart.
            if (seqids.contains(frame.seqid) && message.parse(body) && message.response)
                answers << message;
        }
        return answers;
    };
    QTRY_COMPARE_WITH_TIMEOUT(answersOf().size(), Spoofed, PhoneWait);
    for (const P2pMessage &answer : answersOf()) {
        QCOMPARE(answer.status, 405);
        QVERIFY(answer.ipaddr.isEmpty());
        QCOMPARE(answer.ipport, quint16(0));
    }
    // A link from a spoofed address, offering a file in the phone's name, is closed unheard.
    auto link = linkFrom(QStringLiteral("127.0.0.2"), b->controller->directLinkPort());
    QVERIFY(link);
    // Carries the phone's name without its key and is never registered; it serves to build the
    // offer.
    FakePhone impostor(QStringLiteral("phone"));
    // Offer and content are written together, without waiting for an answer, so a receiver that
    // listened would already have the whole file.
    link->write(impostor.offer(QStringLiteral("bob"), QStringLiteral("evil.jpg"), 4).toFrame().toUtf8());
    link->write("evil");
    QTRY_COMPARE_WITH_TIMEOUT(link->state(), QAbstractSocket::UnconnectedState, PhoneWait);

    // The phone that scanned the code is still served.
    connect(b->controller.get(), &CMainController::fileSendRequest, b->controller.get(),
            [&](const QString &guid, const QString &from, const QString &file, int, const QString &,
                const QString &, bool p2p) { b->controller->acceptFile(guid, from, true, p2p, file); });
    QSignalSpy finished(b->controller.get(), &CMainController::downloadFinish);
    std::unique_ptr<QTcpSocket> phoneLink;
    QCOMPARE(phone->sendOverLink(QStringLiteral("bob"), QStringLiteral("a.jpg"), "real", &phoneLink), 200);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, PhoneWait);
    QVERIFY(finished.first().at(1).toBool());
    // The spy has counted since before the false requests, so this one offer is the real phone's.
    QCOMPARE(offered.size(), 1);
    const QString folder = b->controller->getDownloadPath() + QStringLiteral("phone/");
    // The folder belongs to the name both senders used, so evil.jpg would show up here.
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("a.jpg")});
    QCOMPARE(fileBytes(folder + QStringLiteral("a.jpg")), QByteArray("real"));
}

void TestPhoneTransfer::hostileOfferAnsweredAtOnce_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("overLink");
    QTest::addColumn<bool>("keyed"); // a link offer carries the pairing key
    // The relay rows carry no key, but that is not why they are refused: an offer without one is
    // normally shown to the person, as relayOfferPairedByAKeyGivenOut() checks. The names alone
    // must cause the refusal.
    QTest::newRow("climbing file name") << "phone" << "../../.bashrc" << 4 << false << false;
    QTest::newRow("climbing sender") << "../x" << "a.jpg" << 4 << false << false;
    QTest::newRow("control character") << "phone" << "a\nb.jpg" << 4 << false << false;
    QTest::newRow("next line character") << "phone" << QString::fromUtf8("a\u0085b.jpg") << 4 << false << false;
    QTest::newRow("climbing file name on a link") << "phone" << "../a.jpg" << 4 << true << true;
    QTest::newRow("another sender than the exchange's") << "mallory" << "a.jpg" << 4 << true << true;
    // Size and address differ between the roads: a link row with 0 bytes would have nothing to
    // wait for, so it is refused like a bad name.
    QTest::newRow("nothing to receive on a link") << "phone" << "a.jpg" << 0 << true << true;
    QTest::newRow("no pairing key on a link") << "phone" << "a.jpg" << 4 << true << false;
}

void TestPhoneTransfer::hostileOfferAnsweredAtOnce()
{
    QFETCH(QString, sender);
    QFETCH(QString, file);
    QFETCH(int, size);
    QFETCH(bool, overLink);
    QFETCH(bool, keyed);
    auto b = loggedIn(QStringLiteral("bob"));
    QVERIFY(b);
    auto phone = rawPeer(QStringLiteral("phone"), b->controller.get());
    QVERIFY(phone);
    QSignalSpy offered(b->controller.get(), &CMainController::fileSendRequest);
    P2pMessage offer = phone->offer(QStringLiteral("bob"), file, size, keyed, m_fx->url("/files/x.jpg"));
    // Replaced after the offer was built, so a frame can claim another sender than the phone that
    // sends it.
    offer.userfrom = sender;
    const QString seqid = offer.seqid;
    if (overLink) {
        // The exchange is correct and in the phone's own name. The link is therefore admitted, and
        // the refusal must come from the offer itself.
        QCOMPARE(phone->exchange(QStringLiteral("bob")).status, 200);
        auto link = phone->openLink();
        QVERIFY(link);
        link->write(offer.toFrame().toUtf8());
        // The refusal is written before the link is closed, so the sender learns the reason and
        // does not just lose the connection.
        QCOMPARE(answerTo(*link, seqid).status, 500);
        QTRY_COMPARE_WITH_TIMEOUT(link->state(), QAbstractSocket::UnconnectedState, PhoneWait);
    } else {
        // The relay passes the frame to its userto whatever its userfrom says.
        phone->relay().write(offer.toFrame().toUtf8());
        auto refused = [&] {
            // Answers are logged with an empty method, which tells them from the offer with the
            // same seqid.
            for (const FakeRelayFrame &frame : m_relay->frames())
                if (frame.method.isEmpty() && frame.seqid == seqid && frame.status == 500)
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(refused(), PhoneWait);
    }
    // The person is never asked and never sees the offer.
    QTest::qWait(100);
    QVERIFY(offered.isEmpty());
    QCOMPARE(b->model.rowCount(), 0);
    QVERIFY(m_fx->fake.requestsTo("/files/x.jpg").isEmpty());
    QVERIFY(!QFile::exists(m_tmp->filePath(QStringLiteral(".bashrc"))));
}

void TestPhoneTransfer::relayOfferFetchesOnlyStorage_data()
{
    QTest::addColumn<QString>("file");
    // "storage", "other", "hop here" and "hop away" are labels that the test turns into addresses,
    // since the ports are known only once the services run. Other values are used as they are.
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("announced"); // the offer's size; -1 the file's own
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("requested");
    QTest::addColumn<bool>("received");
    // The bidirectional override would show the name as "exe.png".
    QTest::newRow("storage; format characters in the name") << QString::fromUtf8("\u202Egnp.exe") << "storage"
                                                           << -1 << "gnp.exe" << true << true;
    // Kept in the sender's folder under a name that shows what it holds: one name, one line.
    QTest::newRow("storage; fullwidth solidus") << QString::fromUtf8("..\uFF0F..\uFF0Fx.png") << "storage" << -1
                                                << ".._.._x.png" << true << true;
    QTest::newRow("storage; division slash") << QString::fromUtf8("a\u2215b.png") << "storage" << -1 << "a_b.png"
                                             << true << true;
    QTest::newRow("storage; line separator") << QString::fromUtf8("a\u2028b.png") << "storage" << -1 << "a b.png"
                                             << true << true;
    // The content "picture" has 7 bytes and 999 are announced, so it is requested but not kept.
    QTest::newRow("storage; not the size offered") << "x.jpg" << "storage" << 999 << "x.jpg" << true << false;
    QTest::newRow("storage redirecting within the storage") << "x.jpg" << "hop here" << -1 << "x.jpg" << true
                                                            << true;
    // The first address is allowed and gets requested; the redirect must be checked again before
    // it is followed.
    QTest::newRow("storage redirecting to another service") << "x.jpg" << "hop away" << -1 << "x.jpg" << true
                                                            << false;
    QTest::newRow("file address") << "x.jpg" << "file:///etc/passwd" << -1 << "x.jpg" << false << false;
    QTest::newRow("another service on this machine") << "x.jpg" << "other" << -1 << "x.jpg" << false << false;
    // An address from a range reserved for documentation, so the row reaches no real host even if
    // the request were made.
    QTest::newRow("plain http elsewhere") << "x.jpg" << "http://192.0.2.7/files/x.jpg" << -1 << "x.jpg" << false
                                          << false;
    QTest::newRow("another host") << "x.jpg" << "https://files.example.net/files/x.jpg" << -1 << "x.jpg" << false
                                  << false;
}

void TestPhoneTransfer::relayOfferFetchesOnlyStorage()
{
    QFETCH(QString, file);
    QFETCH(QString, url);
    QFETCH(int, announced);
    QFETCH(QString, shown);
    QFETCH(bool, requested);
    QFETCH(bool, received);
    FakeCloudService other;
    QVERIFY(other.start());
    const QByteArray content = "picture";
    // Both services hold the same content, so a fetch from the wrong one would look like a
    // success. The request list of the other service is what shows the difference.
    m_fx->fake.setReply("/files/x.jpg", FakeReply::file(content));
    other.setReply("/files/x.jpg", FakeReply::file(content));
    m_fx->fake.setReply("/files/hop-here", FakeReply::redirect("/files/x.jpg"));
    m_fx->fake.setReply("/files/hop-away", FakeReply::redirect((other.baseUrl() + "/files/x.jpg").toUtf8()));
    const QString address = url == QLatin1String("storage")    ? m_fx->url("/files/x.jpg")
                            : url == QLatin1String("other")    ? other.baseUrl() + QStringLiteral("/files/x.jpg")
                            : url == QLatin1String("hop here") ? m_fx->url("/files/hop-here")
                            : url == QLatin1String("hop away") ? m_fx->url("/files/hop-away")
                                                               : url;
    auto b = loggedIn(QStringLiteral("bob"));
    QVERIFY(b);
    auto phone = rawPeer(QStringLiteral("phone"));
    QVERIFY(phone);
    QSignalSpy offered(b->controller.get(), &CMainController::fileSendRequest);
    CIMClient book;
    QString seqid;
    // With -1 the offer announces the real size, so size plays a part in just one row.
    phone->relay().write(book.buildSend(QStringLiteral("phone"), QStringLiteral("bob"), file,
                                        announced < 0 ? content.size() : announced, "Image file", address, false,
                                        seqid)
                             .toUtf8());
    QTRY_COMPARE_WITH_TIMEOUT(offered.size(), 1, PhoneWait);
    // The cleaned name is in the signal already, so the person is asked about the same name the
    // file will be stored under.
    QCOMPARE(offered.first().at(2).toString(), shown);
    QCOMPARE(b->model.itemAt(0)->filename, shown);
    QSignalSpy finished(b->controller.get(), &CMainController::downloadFinish);
    QVERIFY(b->controller->acceptFile(seqid, QStringLiteral("phone"), true, false, shown));
    // The return value tells whether the address was allowed at all. downloadFinish comes in
    // either case, which is why the spy is made before this call.
    QCOMPARE(b->controller->downloadFile(seqid, QStringLiteral("phone"), address, shown), requested);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, PhoneWait);
    const QString path = b->controller->getDownloadPath() + QStringLiteral("phone/") + shown;
    QCOMPARE(finished.first(), (QVariantList{seqid, received, path}));
    if (received) {
        QCOMPARE(fileBytes(path), content);
        return;
    }
    QCOMPARE(b->task(seqid)->result, 502);
    QVERIFY(!QFile::exists(path));
    // Covers the redirect too: the other service must not receive even one request.
    QVERIFY(other.requests().isEmpty());
    if (!requested)
        QVERIFY(m_fx->fake.requestsTo("/files/x.jpg").isEmpty());
}

void TestPhoneTransfer::hostileLinkPeer_data()
{
    QTest::addColumn<QByteArray>("existing"); // a file of the offered name is already there
    QTest::addColumn<int>("sent");            // bytes of the offered 1000 written before the end
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<qint64>("freeBytes");    // what the disk reports; -1 its own figure
    QTest::addColumn<bool>("stayIdle");
    // The 22 extra bytes make 1022 for an announced 1000.
    QTest::newRow("bytes past the size") << QByteArray() << 1000 << QByteArray("TRAILING-JUNK-AND-MORE")
                                         << qint64(-1) << false;
    QTest::newRow("repeated name") << QByteArray("the earlier picture") << 1000 << QByteArray() << qint64(-1)
                                   << false;
    QTest::newRow("closes mid-receive") << QByteArray() << 400 << QByteArray() << qint64(-1) << false;
    // One byte less than the 1000 offered, the closest case that must still be refused.
    QTest::newRow("larger than the free space") << QByteArray() << 0 << QByteArray() << qint64(999) << false;
    QTest::newRow("idle link") << QByteArray() << 0 << QByteArray() << qint64(-1) << true;
}

void TestPhoneTransfer::hostileLinkPeer()
{
    QFETCH(QByteArray, existing);
    QFETCH(int, sent);
    QFETCH(QByteArray, after);
    QFETCH(qint64, freeBytes);
    QFETCH(bool, stayIdle);
    CMainControllerConfig c = config(QStringLiteral("bob"), 0);
    // Short enough to see an idle link close within the test. The other rows must therefore send
    // their offer soon after the link opens.
    c.linkIdleMs = 300;
    // Rows with -1 leave the config's own way of asking the disk in place.
    if (freeBytes >= 0)
        c.freeSpace = [freeBytes](const QString &) { return freeBytes; };
    PhoneSide b(c, QStringLiteral("bob"));
    QSignalSpy registered(b.controller.get(), &CMainController::userRegister);
    b->onGetUserInfo(0, QJsonObject{{"account", "bob"}});
    QTRY_VERIFY_WITH_TIMEOUT(!registered.isEmpty(), PhoneWait);
    b->setDirectLinkEnabled(true);
    QVERIFY(b->directLinkPort() != 0);
    auto phone = rawPeer(QStringLiteral("phone"), b.controller.get());
    QVERIFY(phone);
    QCOMPARE(phone->exchange(QStringLiteral("bob")).status, 200);

    auto peer = phone->openLink();
    QVERIFY(peer);
    QTRY_COMPARE_WITH_TIMEOUT(b->taskList()->count(), 1, PhoneWait);
    if (stayIdle) {
        // No offer was made, so the link's task disappears without a trace in the list once the
        // 300 ms have passed.
        QTRY_COMPARE_WITH_TIMEOUT(b->taskList()->count(), 0, PhoneWait);
        QTRY_COMPARE_WITH_TIMEOUT(peer->state(), QAbstractSocket::UnconnectedState, PhoneWait);
        return;
    }
    const QString folder = b->getDownloadPath() + QStringLiteral("phone/");
    const QString path = folder + QStringLiteral("a.bin");
    if (!existing.isEmpty()) {
        // The sender's folder does not exist before the first file, so it has to be made for the
        // earlier one.
        QVERIFY(QDir().mkpath(folder));
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write(existing) == existing.size());
    }
    connect(b.controller.get(), &CMainController::fileSendRequest, b.controller.get(),
            [&](const QString &guid, const QString &from, const QString &file, int, const QString &,
                const QString &, bool p2p) { b->acceptFile(guid, from, true, p2p, file); });
    QSignalSpy finished(b.controller.get(), &CMainController::downloadFinish);
    const QByteArray content = pseudoRandomBytes(1000, 3);
    const P2pMessage offer = phone->offer(QStringLiteral("bob"), QStringLiteral("a.bin"), content.size());
    const QString seqid = offer.seqid;
    peer->write(offer.toFrame().toUtf8());
    // Nothing of the content is written until this answer is there, as a correct sender would do.
    const int status = answerTo(*peer, seqid).status;
    if (freeBytes >= 0) {
        QCOMPARE(status, 500);
        // Here the task stays in the list with the refusal, unlike that of the idle link.
        QCOMPARE(b.task(seqid)->result, 500);
        QVERIFY(QDir(folder).isEmpty());
        return;
    }
    QCOMPARE(status, 200);
    // For example 400 bytes and nothing after, or all 1000 and the 22 extra ones.
    peer->write(content.left(sent) + after);
    // A file cut short, or longer than announced, is not kept.
    if (sent < content.size() || !after.isEmpty()) {
        // Pushes the bytes out before the link is closed, so the receiver sees the intended amount
        // and then the end.
        QVERIFY(peer->waitForBytesWritten(PhoneWait));
        peer->disconnectFromHost();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, PhoneWait);
        QCOMPARE(finished.first(), (QVariantList{seqid, false, path}));
        // The result 600 stands for both a short and an overlong file.
        QCOMPARE(b.task(seqid)->result, 600);
        // The task must have let go of its file, or the partial one could stay open and on disk.
        QVERIFY(!b.task(seqid)->file);
        QVERIFY(QDir(folder).isEmpty());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, PhoneWait);
    // A repeated name is given a free one; the earlier file stays as it was.
    const QString received = existing.isEmpty() ? path : folder + QStringLiteral("a (2).bin");
    QCOMPARE(finished.first(), (QVariantList{seqid, true, received}));
    QCOMPARE(fileBytes(received), content);
    if (!existing.isEmpty())
        QCOMPARE(fileBytes(path), existing);
    // The row is found by the seqid, so a renamed file still updates the item of its own offer.
    QCOMPARE(b.model.itemAt(b.model.rowOf(seqid))->result, 200);
}

// Bytes now and then that never make a message are no progress: the link is closed as if
// it were silent, however many come each time.
void TestPhoneTransfer::tricklingLinkIsClosed_data()
{
    QTest::addColumn<QByteArray>("each");
    QTest::addColumn<int>("ticksPerIdle");
    // One byte every 300 / 3 = 100 ms. It is the start of a marker, so the reader cannot rule out
    // that a message begins.
    QTest::newRow("a byte a third of the idle time") << P2pMessage::StartMarker.left(1) << 3;
    // 64 blanks every 300 / 2 = 150 ms, which shows that the amount of data makes no difference
    // either.
    QTest::newRow("64 bytes that make no message, twice in the idle time") << QByteArray(64, ' ') << 2;
}

void TestPhoneTransfer::tricklingLinkIsClosed()
{
    QFETCH(QByteArray, each);
    QFETCH(int, ticksPerIdle);
    constexpr int IdleMs = 300;
    CMainControllerConfig c = config(QStringLiteral("bob"), 0);
    c.linkIdleMs = IdleMs;
    PhoneSide b(c, QStringLiteral("bob"));
    QSignalSpy registered(b.controller.get(), &CMainController::userRegister);
    b->onGetUserInfo(0, QJsonObject{{"account", "bob"}});
    QTRY_VERIFY_WITH_TIMEOUT(!registered.isEmpty(), PhoneWait);
    b->setDirectLinkEnabled(true);
    auto phone = rawPeer(QStringLiteral("phone"), b.controller.get());
    QVERIFY(phone);
    QCOMPARE(phone->exchange(QStringLiteral("bob")).status, 200);
    auto peer = phone->openLink();
    QVERIFY(peer);
    QTRY_COMPARE_WITH_TIMEOUT(b->taskList()->count(), 1, PhoneWait);
    QTimer trickle;
    trickle.setInterval(IdleMs / ticksPerIdle);
    // The socket is the context object, so the timer cannot call into it once it is gone.
    connect(&trickle, &QTimer::timeout, peer.get(), [&peer, each] { peer->write(each); });
    trickle.start();
    // If any arriving byte restarted the idle time, these ticks would keep the link open for good
    // and this wait would run out.
    QTRY_COMPARE_WITH_TIMEOUT(peer->state(), QAbstractSocket::UnconnectedState, PhoneWait);
    QTRY_COMPARE_WITH_TIMEOUT(b->taskList()->count(), 0, PhoneWait);
}

void TestPhoneTransfer::linkOutOfProtocolClosedAtOnce_data()
{
    QTest::addColumn<QByteArray>("frame");
    FakePhone phone;
    const QString sized = phone.offer(QStringLiteral("bob"), QStringLiteral("a.bin"), 4).toFrame();
    QString negative = sized;
    // Edits the text of a valid frame so that the size is its one fault. It depends on toFrame()
    // writing the field with a single space after the colon; with other spacing nothing would be
    // replaced and the row would send an ordinary offer.
    negative.replace(QStringLiteral("\"filesize\": 4"), QStringLiteral("\"filesize\": -4"));
    QTest::newRow("negative size") << negative.toUtf8();
    // One byte over the limit with both markers in place, so the size is the reason for refusing
    // it.
    QTest::newRow("frame over the limits")
        << P2pMessage::StartMarker + QByteArray(P2pFrameReader::MaxBodyBytes + 1, ' ') + P2pMessage::EndMarker;
}

void TestPhoneTransfer::linkOutOfProtocolClosedAtOnce()
{
    QFETCH(QByteArray, frame);
    auto b = loggedIn(QStringLiteral("bob"));
    QVERIFY(b);
    auto phone = rawPeer(QStringLiteral("phone"), b->controller.get());
    QVERIFY(phone);
    QCOMPARE(phone->exchange(QStringLiteral("bob")).status, 200);
    auto link = phone->openLink();
    QVERIFY(link);
    // Waits until the link is admitted, so the closing below is a reaction to the frame and not to
    // the connection.
    QTRY_COMPARE_WITH_TIMEOUT(b->controller->taskList()->count(), 1, PhoneWait);
    QSignalSpy offered(b->controller.get(), &CMainController::fileSendRequest);
    link->write(frame);
    // Long before the link would go idle.
    QTRY_COMPARE_WITH_TIMEOUT(link->state(), QAbstractSocket::UnconnectedState, PhoneWait);
    // Keeps the wait above meaningful: if the default idle time were within PhoneWait, the idle
    // timer could have closed the link instead.
    QVERIFY(CMainControllerConfig::DefaultLinkIdleMs > PhoneWait);
    QCOMPARE(b->controller->taskList()->count(), 0);
    QVERIFY(offered.isEmpty());
}

void TestPhoneTransfer::relayOfferFlood_data()
{
    QTest::addColumn<int>("senders"); // names the flood's offers are spread over
    QTest::addColumn<int>("offers");
    QTest::newRow("one account, many offers") << 1 << 40;
    // Each name makes one offer, so no limit per sender applies and the shared one has to hold.
    QTest::newRow("many names") << CIMClient::MaxWaitingRequests << CIMClient::MaxWaitingRequests;
}

void TestPhoneTransfer::relayOfferFlood()
{
    QFETCH(int, senders);
    QFETCH(int, offers);
    constexpr int LifetimeMs = 3000;
    constexpr int RefusalLogMs = 400;
    QTemporaryDir logDir;
    const QString logPath = logDir.filePath(QStringLiteral("log/VDLog.txt"));
    QVERIFY(openLog(logPath));
    // Closes the log however the test is left, also by a failed check. It is declared after the
    // temporary folder and before the controller, so the controller goes first, then the log, then
    // the folder.
    struct LogCloser {
        ~LogCloser() { closeLog(); }
    } logCloser;
    auto refusalLines = [&] {
        QFile log(logPath);
        return log.open(QIODevice::ReadOnly)
                   ? QString::fromUtf8(log.readAll()).split(QLatin1Char('\n')).filter(QStringLiteral("transfer: refused"))
                   : QStringList();
    };
    // Built by hand for three settings: how long an offer may wait, how often refusals are logged
    // and how long names count as first seen together.
    CMainControllerConfig c = config(QStringLiteral("bob"), 0);
    c.offerLifetimeMs = LifetimeMs;
    c.refusalLogMs = RefusalLogMs;
    // However slowly the flood is read, its names are first seen together.
    c.contactWindowMs = 10 * LifetimeMs;
    PhoneSide b(c, QStringLiteral("bob"));
    QSignalSpy registered(b.controller.get(), &CMainController::userRegister);
    b->onGetUserInfo(0, QJsonObject{{"account", "bob"}});
    QTRY_VERIFY_WITH_TIMEOUT(!registered.isEmpty() && registered.last().at(0).toBool(), PhoneWait);
    b->setDirectLinkEnabled(true);
    auto phone = rawPeer(QStringLiteral("phone"), b.controller.get());
    auto mallory = rawPeer(QStringLiteral("mallory"));
    QVERIFY(phone && mallory);
    QSignalSpy offered(b.controller.get(), &CMainController::fileSendRequest);
    // Offers without an address to fetch from wait for the person.
    QByteArray flood;
    for (int i = 0; i < offers; ++i) {
        P2pMessage offer = mallory->offer(QStringLiteral("bob"), QStringLiteral("x.jpg"), 4);
        // With one sender the offers keep mallory's own name. Otherwise they are named m0, m1 and
        // so on, all sent over the same connection.
        if (senders > 1)
            offer.userfrom = QStringLiteral("m%1").arg(i % senders);
        flood += offer.toFrame().toUtf8();
    }
    QElapsedTimer flooded;
    flooded.start();
    // Written in one piece, so the offers arrive as closely together as the link allows.
    mallory->relay().write(flood);
    // One account keeps its few; many names fill only the small room of senders that
    // never scanned the QR code.
    const int kept = senders == 1 ? CIMClient::UnpairedPlacesPerSender : CIMClient::PlacesPerFirstContact;
    QTRY_COMPARE_WITH_TIMEOUT(offered.size(), kept, PhoneWait);
    // An empty seqid counts every refusal that bob sent, any other just those of that offer.
    auto refusedByBob = [&](const QString &seqid) {
        int refused = 0;
        for (const FakeRelayFrame &frame : m_relay->frames())
            refused += frame.from == QLatin1String("bob") && frame.status == 500
                       && (seqid.isEmpty() || frame.seqid == seqid);
        return refused;
    };
    // What does not fit is refused at once, not left hanging.
    QTRY_COMPARE_WITH_TIMEOUT(refusedByBob(QString()), offers - kept, PhoneWait);
    // The paired phone's own offer through the relay is taken all the same.
    const P2pMessage offer = phone->offer(QStringLiteral("bob"), QStringLiteral("p.jpg"), 4);
    phone->relay().write(offer.toFrame().toUtf8());
    QTRY_COMPARE_WITH_TIMEOUT(offered.size(), kept + 1, PhoneWait);
    QCOMPARE(offered.last().at(0).toString(), offer.seqid);
    // The flood filled just the room for unpaired senders, so the key gets this offer in and marks
    // it as paired.
    QVERIFY(b->isPairedOffer(offer.seqid));
    QVERIFY(!b->isPairedOffer(offered.first().at(0).toString()));
    // The refusals make one line at once and then one a quiet interval that counts the
    // rest: every refusal is counted, in far fewer lines than refusals however busy the
    // machine is.
    auto countedRefusals = [&] {
        static const QRegularExpression more(QStringLiteral("refused (\\d+) more offers"));
        int counted = 0;
        for (const QString &line : refusalLines()) {
            // A line such as "refused 12 more offers" counts as 12 and a line without a number as
            // 1, so those two together give 13.
            const QRegularExpressionMatch match = more.match(line);
            counted += match.hasMatch() ? match.captured(1).toInt() : 1;
        }
        return counted;
    };
    QTRY_COMPARE_WITH_TIMEOUT(countedRefusals(), offers - kept, PhoneWait);
    QVERIFY(refusalLines().size() >= 2);
    // The bound grows with the time taken, so a slow machine does not fail it: after 1000 ms it is
    // 2 + 1000 / 400 = 4 lines.
    QVERIFY(refusalLines().size() <= 2 + int(flooded.elapsed() / RefusalLogMs));
    if (senders == 1)
        return;
    // Another unpaired name finds room once the flood's offers expired.
    int tries = 0;
    QString lastSeqid;
    auto offerAgain = [&] {
        // kept + 1 offers are there already, the flood's and the phone's, so one more is the late
        // one. Testing this first keeps a further poll from sending again after the success.
        if (offered.size() > kept + 1)
            return true;
        // Sends the next offer only once the last one was refused, so at most one is under way and
        // the retries do not become a flood themselves.
        if (lastSeqid.isEmpty() || refusedByBob(lastSeqid) > 0) {
            P2pMessage again = mallory->offer(QStringLiteral("bob"), QStringLiteral("late.jpg"), 4);
            again.userfrom = QStringLiteral("late");
            lastSeqid = again.seqid;
            ++tries;
            mallory->relay().write(again.toFrame().toUtf8());
        }
        return false;
    };
    // The macro calls offerAgain() again and again, and that drives the retries. 9000 ms leave
    // room for the 3000 ms lifetime to pass.
    QTRY_VERIFY_WITH_TIMEOUT(offerAgain(), 3 * LifetimeMs);
    // More than one try proves that the room was really full at first and was freed by the expiry.
    QVERIFY(tries > 1);
    QCOMPARE(offered.last().at(1).toString(), QStringLiteral("late"));
}

void TestPhoneTransfer::relayOfferPairedByAKeyGivenOut_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("paired");
    QTest::newRow("the key the dialog shows") << "current" << true;
    // An earlier key still pairs an offer through the relay, although it no longer opens a direct
    // link. A phone need not scan again after each closing of the dialog.
    QTest::newRow("the key of an earlier opening") << "earlier" << true;
    QTest::newRow("no key") << "" << false;
    QTest::newRow("a key never given out") << "0123456789abcdef0123456789abcdef" << false;
}

void TestPhoneTransfer::relayOfferPairedByAKeyGivenOut()
{
    QFETCH(QString, key);
    QFETCH(bool, paired);
    auto b = loggedIn(QStringLiteral("bob"));
    QVERIFY(b);
    auto phone = rawPeer(QStringLiteral("phone"), b->controller.get());
    QVERIFY(phone);
    if (key == QLatin1String("earlier")) {
        // The phone keeps what it scanned; the dialog closed and opened again since.
        b->controller->setDirectLinkEnabled(false);
        b->controller->setDirectLinkEnabled(true);
        QVERIFY(b->controller->pairingKey() != phone->key());
    } else if (key != QLatin1String("current")) {
        // The port is 0 because this test opens no link; just the key matters.
        phone->pair(QStringLiteral("127.0.0.1"), 0, key);
    }
    QSignalSpy offered(b->controller.get(), &CMainController::fileSendRequest);
    const P2pMessage offer = phone->offer(QStringLiteral("bob"), QStringLiteral("x.jpg"), 4, true,
                                          m_fx->url("/files/x.jpg"));
    phone->relay().write(offer.toFrame().toUtf8());
    // The offer is shown in all four rows. A wrong key does not hide it, it only keeps it from
    // counting as paired.
    QTRY_COMPARE_WITH_TIMEOUT(offered.size(), 1, PhoneWait);
    QCOMPARE(b->controller->isPairedOffer(offer.seqid), paired);
    // Nothing is fetched before someone answers.
    QVERIFY(m_fx->fake.requestsTo("/files/x.jpg").isEmpty());
}

void TestPhoneTransfer::replayedOfferRefused_data()
{
    QTest::addColumn<QString>("replay"); // what the offer's id repeats
    QTest::newRow("an offer received") << "received";
    QTest::newRow("an offer waiting") << "waiting";
    QTest::newRow("a send of ours") << "ours";
}

// A seqid names one transfer for good. An offer that repeats a known one must be refused, whether
// that transfer is done, still waiting or going the other way.
void TestPhoneTransfer::replayedOfferRefused()
{
    QFETCH(QString, replay);
    const QByteArray content = "picture";
    m_fx->fake.setReply("/files/x.jpg", FakeReply::file(content));
    auto b = loggedIn(QStringLiteral("bob"));
    QVERIFY(b);
    auto phone = rawPeer(QStringLiteral("phone"), b->controller.get());
    QVERIFY(phone);
    QSignalSpy offered(b->controller.get(), &CMainController::fileSendRequest);
    QSignalSpy finished(b->controller.get(), &CMainController::downloadFinish);
    P2pMessage offer = phone->offer(QStringLiteral("bob"), QStringLiteral("x.jpg"), content.size(), true,
                                    m_fx->url("/files/x.jpg"));
    QString ours;
    if (replay == QLatin1String("ours")) {
        QVERIFY(b->controller->sendFile(QStringLiteral("phone"), QStringLiteral("photo.jpg"), sourceFile("mine"),
                                        "Image file", {}, CMainController::SendThroughRelay, ours));
        // The phone knows this id from the offer it was sent, so it could use it to reach into
        // bob's own task.
        offer.seqid = ours;
    } else {
        phone->relay().write(offer.toFrame().toUtf8());
        QTRY_COMPARE_WITH_TIMEOUT(offered.size(), 1, PhoneWait);
    }
    if (replay == QLatin1String("received")) {
        // Takes the first transfer to its end, so the repeat meets a finished task and a stored
        // file.
        QVERIFY(b->controller->acceptFile(offer.seqid, QStringLiteral("phone"), true, false, QStringLiteral("x.jpg")));
        QVERIFY(b->controller->downloadFile(offer.seqid, QStringLiteral("phone"), offer.url, QStringLiteral("x.jpg")));
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, PhoneWait);
    }
    // Differs between rows: 0 for a send of bob's own, 1 for the other two.
    const int offeredBefore = offered.size();
    phone->relay().write(offer.toFrame().toUtf8());
    auto refused = [&] {
        for (const FakeRelayFrame &frame : m_relay->frames())
            if (frame.from == QLatin1String("bob") && frame.seqid == offer.seqid && frame.status == 500)
                return true;
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(refused(), PhoneWait);
    QCOMPARE(offered.size(), offeredBefore);
    QCOMPARE(b->model.rowCount(), 1);
    const QString folder = b->controller->getDownloadPath() + QStringLiteral("phone/");
    // A repeated name would be stored under a free one such as "x (2).jpg", so the whole listing
    // is compared and not just the one file.
    QCOMPARE(QDir(folder).entryList(QDir::Files),
             replay == QLatin1String("received") ? QStringList{QStringLiteral("x.jpg")} : QStringList());
    // The earlier transfer is left as it was.
    const CTaskItem *task = b->task(offer.seqid);
    QVERIFY(task);
    // The direction of the task must survive: a send of bob's must not turn into a receive.
    QCOMPARE(task->asReceiver, replay != QLatin1String("ours"));
    if (replay == QLatin1String("received"))
        QCOMPARE(task->result, 200);
}

// An answer counts only if it belongs to a request that was really made. Here the seqids are new,
// so the waiting send must not take any of these as its own.
void TestPhoneTransfer::unknownAnswersChangeNothing()
{
    auto a = loggedIn(QStringLiteral("alice"));
    QVERIFY(a);
    auto phone = rawPeer(QStringLiteral("phone"));
    QVERIFY(phone);
    const QString path = sourceFile("x");
    QString guid;
    QVERIFY(a->controller->sendFile(QStringLiteral("phone"), QStringLiteral("photo.jpg"), path, "Image file", {},
                                    CMainController::SendThroughRelay, guid));
    QSignalSpy answered(a->controller.get(), &CMainController::fileSendReponse);
    QSignalSpy registered(a->controller.get(), &CMainController::userRegister);
    int changed = 0;
    // Connected after sendFile(), so the updates made while the task was set up are not counted.
    connect(a->controller.get(), &CMainController::updateSendFile, this, [&changed] { ++changed; });
    // Answers to a send, an exchange and a register nobody made, in alice's name.
    for (const QString &method : {P2pMessage::MethodSend, P2pMessage::MethodExchange, P2pMessage::MethodRegister}) {
        P2pMessage request;
        request.method = method;
        request.userfrom = QStringLiteral("alice");
        request.userto = QStringLiteral("phone");
        request.ipaddr = QStringLiteral("127.0.0.1");
        request.ipport = 1;
        // Built from a request that was never sent, so the answer is well formed and just its
        // seqid is unknown.
        P2pMessage answer = request.makeAnswer(200, true);
        answer.ipaddr = request.ipaddr;
        answer.ipport = request.ipport;
        phone->relay().write(answer.toFrame().toUtf8());
    }
    phone->relay().waitForBytesWritten(PhoneWait);
    QVERIFY(m_relay->waitForFrames(m_relay->frames().size(), PhoneWait));
    // Nothing is expected to happen, so there is no signal to wait for; the time lets the answers
    // arrive and be dropped.
    QTest::qWait(300);
    QVERIFY(answered.isEmpty());
    QVERIFY(registered.isEmpty());
    QCOMPARE(changed, 0);
    // -1 means the offer is still not out, so neither the false exchange nor the false send answer
    // moved the task.
    QCOMPARE(a->task(guid)->status, -1);
}

void TestPhoneTransfer::unreadableFileEndsWith501()
{
    auto a = loggedIn(QStringLiteral("alice"));
    QVERIFY(a);
    auto phone = rawPeer(QStringLiteral("phone"));
    QVERIFY(phone);
    const QString path = sourceFile(pseudoRandomBytes(1000, 5));
    QString guid;
    QVERIFY(a->controller->sendFile(QStringLiteral("phone"), QStringLiteral("photo.jpg"), path, "Image file", {},
                                    CMainController::SendThroughRelay, guid));
    // The file goes away after the offer was made: the phone's acceptance gets nothing.
    QFile::remove(path);
    P2pMessage offer;
    // The link and the offer still come about, because the file is missed only when its content is
    // to be read.
    QVERIFY(phone->receiveOverLink(&offer).isEmpty());
    QCOMPARE(offer.seqid, guid);
    // The task is checked for null first, as the condition is polled while the controller is still
    // working on it.
    QTRY_VERIFY_WITH_TIMEOUT(a->task(guid) && a->task(guid)->result == 501, PhoneWait);
    // The send counts as over like a successful one; the 501 in result is what marks the failure.
    QCOMPARE(a->task(guid)->status, 2);
}

// Creates the application object that sockets, timers and the waits of the tests need, then runs
// the slots. The moc output is included below because the class with Q_OBJECT is defined in a
// source file and not in a header.
QTEST_MAIN(TestPhoneTransfer)
#include "tst_phonetransfer.moc"
