#include "../cloud/EndpointTestSupport.h"
#include "CMainController.h"
#include "CSendFileItem.h"
#include "CSendFileModel.h"
#include "CIMClient.h"
#include "CSendFileTask.h"
#include "FakeRelayServer.h"
#include "P2pMessage.h"

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

namespace {

constexpr int Wait = 10000;
constexpr int ShortRetryMs = 150;
constexpr int BigFileBytes = 5 * 1024 * 1024;

QByteArray pseudoRandomBytes(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        bytes[i] = char(seed >> 24);
    }
    return bytes;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One account's controller with the transfer list the instance would feed from it.
struct Side {
    std::unique_ptr<CMainController> controller;
    CSendFileModel model;
    QString name;

    Side(const CMainControllerConfig &config, const QString &user)
        : controller(std::make_unique<CMainController>(config))
        , name(user)
    {
        using M = CMainController;
        M *c = controller.get();
        QObject::connect(c, &M::addSendFile, &model, [this](const CSendFileItem &i, bool a) { model.addItem(i, a); });
        QObject::connect(c, &M::updateSendFile, &model, [this](const CSendFileItem &i) { model.updateItem(i); });
        QObject::connect(c, &M::removeSendFile, &model, [this](const QString &g) { model.removeItem(g); });
        QObject::connect(c, &M::clearSendFiles, &model, [this] { model.clear(); });
    }
    CMainController *operator->() const { return controller.get(); }
    CTaskItem *task(const QString &guid) const { return controller->taskList()->findTask(guid); }
    QString percent(const QString &guid) const
    {
        const CSendFileItem *item = model.itemAt(model.rowOf(guid));
        return item ? item->percentText() : QString();
    }
};

} // namespace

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

    void hostileRelayOffer_data();
    void hostileRelayOffer();
    void hostileLinkPeer_data();
    void hostileLinkPeer();
    void unknownAnswersChangeNothing();
    void unreadableFileEndsWith501();

private:
    CMainControllerConfig config(const QString &folder, quint16 relayPort) const;
    std::unique_ptr<Side> loggedIn(const QString &name, quint16 relayPort = 0);
    QString sourceFile(const QByteArray &bytes, const QString &name = QStringLiteral("photo.jpg"));
    // A raw client on the relay registered as name.
    std::unique_ptr<QTcpSocket> rawPeer(const QString &name);

    PrivateHome m_home;
    std::unique_ptr<CloudFixture> m_fx;
    std::unique_ptr<FakeRelayServer> m_relay;
    std::unique_ptr<QTemporaryDir> m_tmp;
};

void TestPhoneTransfer::init()
{
    m_fx = std::make_unique<CloudFixture>();
    m_relay = std::make_unique<FakeRelayServer>();
    QVERIFY(m_relay->start());
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
}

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
    c.relayPort = relayPort ? relayPort : m_relay->port();
    c.localAddress = QStringLiteral("127.0.0.1");
    c.directLinkPort = 0; // a free port
    c.retryLimit = 5;
    c.dataFolder = m_tmp->filePath(folder) + QLatin1Char('/');
    c.relayRetryMs = ShortRetryMs;
    c.connectTimeoutMs = 2000;
    return c;
}

std::unique_ptr<Side> TestPhoneTransfer::loggedIn(const QString &name, quint16 relayPort)
{
    auto side = std::make_unique<Side>(config(name, relayPort), name);
    QSignalSpy registered((*side).controller.get(), &CMainController::userRegister);
    side->controller->onGetUserInfo(0, QJsonObject{{"account", name}});
    if (!QTest::qWaitFor([&] { return !registered.isEmpty() && registered.last().at(0).toBool(); }, Wait))
        return nullptr;
    return side;
}

QString TestPhoneTransfer::sourceFile(const QByteArray &bytes, const QString &name)
{
    const QString path = m_tmp->filePath(QStringLiteral("src/") + name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

std::unique_ptr<QTcpSocket> TestPhoneTransfer::rawPeer(const QString &name)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, m_relay->port());
    if (!socket->waitForConnected(Wait))
        return nullptr;
    CIMClient book;
    socket->write(book.buildRegister(name, true).toUtf8());
    const int users = m_relay->registeredUsers().size();
    if (!m_relay->waitForUsers(users + 1, Wait))
        return nullptr;
    socket->readAll();
    return socket;
}

// ---- Registration ----------------------------------------------------------------------------

void TestPhoneTransfer::registration_data()
{
    QTest::addColumn<int>("registerStatus");
    QTest::addColumn<bool>("drop");
    QTest::newRow("refused") << 500 << false;
    QTest::newRow("relay drops") << 200 << true;
}

void TestPhoneTransfer::registration()
{
    QFETCH(int, registerStatus);
    QFETCH(bool, drop);
    m_relay->setRegisterStatus(registerStatus);
    Side a(config(QStringLiteral("alice"), 0), QStringLiteral("alice"));
    QSignalSpy registered(a.controller.get(), &CMainController::userRegister);
    a->onGetUserInfo(0, QJsonObject{{"account", "alice"}});
    QTRY_VERIFY_WITH_TIMEOUT(!registered.isEmpty(), Wait);
    QCOMPARE(registered.first(), (QVariantList{registerStatus == 200, registerStatus}));
    // Registered or not, the answer arms the re-registration.
    QCOMPARE(a->registerTimer().interval(), CMainControllerConfig::DefaultReregisterMs);
    QVERIFY(a->registerTimer().isActive());
    if (!drop)
        return;
    registered.clear();
    m_relay->dropConnection(QStringLiteral("alice"));
    QTRY_VERIFY_WITH_TIMEOUT(!registered.isEmpty(), Wait);
    QCOMPARE(registered.first(), (QVariantList{false, 0}));
    QCOMPARE(a->registerTimer().interval(), ShortRetryMs);
    // The timer reconnects and registers again.
    QTRY_VERIFY_WITH_TIMEOUT(registered.last().at(0).toBool(), Wait);
    QVERIFY(m_relay->registeredUsers().contains(QStringLiteral("alice")));
}

void TestPhoneTransfer::reconnectServer()
{
    auto a = loggedIn(QStringLiteral("alice"));
    QVERIFY(a);
    FakeRelayServer second;
    QVERIFY(second.start());
    QSignalSpy registered(a->controller.get(), &CMainController::userRegister);
    a->controller->reconnectServer(QStringLiteral("127.0.0.1"), m_relay->port());
    QTest::qWait(200);
    QVERIFY(registered.isEmpty());
    QVERIFY(a->controller->isRelayConnected());

    a->controller->reconnectServer(QStringLiteral("127.0.0.1"), second.port());
    QVERIFY(second.waitForUsers(1, Wait));
    QCOMPARE(second.registeredUsers(), QStringList{QStringLiteral("alice")});
    QTRY_VERIFY_WITH_TIMEOUT(!registered.isEmpty() && registered.last().at(0).toBool(), Wait);
}

void TestPhoneTransfer::unregisterEmptiesTheTasks()
{
    auto a = loggedIn(QStringLiteral("alice"));
    QVERIFY(a);
    const QString path = sourceFile("bytes");
    QString guid;
    QVERIFY(a->controller->sendFile(QStringLiteral("nobody"), QStringLiteral("photo.jpg"), path, "Image file", {},
                                    CMainController::SendThroughRelay, guid));
    QCOMPARE(a->model.rowCount(), 1);
    QSignalSpy cleared(a->controller.get(), &CMainController::clearSendFiles);
    QSignalSpy unregistered(a->controller.get(), &CMainController::userUnregister);
    QVERIFY(a->controller->registerUser(false));
    QCOMPARE(cleared.size(), 1);
    QCOMPARE(a->controller->taskList()->count(), 0);
    QCOMPARE(a->model.rowCount(), 0);
    QCOMPARE(a->controller->userName(), QStringLiteral("anonymous"));
    QTRY_COMPARE_WITH_TIMEOUT(unregistered.size(), 1, Wait);
    QVERIFY(!a->controller->registerTimer().isActive());
    QVERIFY(!a->controller->isLoggedIn());
}

// ---- Sending ---------------------------------------------------------------------------------

void TestPhoneTransfer::directLinkSend()
{
    auto a = loggedIn(QStringLiteral("alice"));
    auto b = loggedIn(QStringLiteral("bob"));
    QVERIFY(a && b);
    QVERIFY(b->controller->directLinkPort() != 0);
    const QByteArray original = pseudoRandomBytes(BigFileBytes, 7);
    const QString path = sourceFile(original);
    // Bob answers every offer as the automatic receive mode would.
    connect(b->controller.get(), &CMainController::fileSendRequest, b->controller.get(),
            [&](const QString &guid, const QString &from, const QString &file, int, const QString &,
                const QString &, bool p2p) { QVERIFY(b->controller->acceptFile(guid, from, true, p2p, file)); });
    QSignalSpy bobFinished(b->controller.get(), &CMainController::downloadFinish);
    QSignalSpy answered(a->controller.get(), &CMainController::fileSendReponse);

    QString guid;
    QVERIFY(a->controller->sendFile(QStringLiteral("bob"), QStringLiteral("photo.jpg"), path, "Image file", {},
                                    CMainController::SendThroughRelay, guid));
    QTRY_COMPARE_WITH_TIMEOUT(bobFinished.size(), 1, Wait);
    const QString received = b->controller->getDownloadPath() + QStringLiteral("alice/photo.jpg");
    QCOMPARE(bobFinished.first(), (QVariantList{guid, true, received}));
    QCOMPARE(fileBytes(received), original);
    QCOMPARE(answered.first(), (QVariantList{guid, 200}));

    QTRY_COMPARE_WITH_TIMEOUT(a->percent(guid), QStringLiteral("100%"), Wait);
    const CSendFileItem *sent = a->model.itemAt(a->model.rowOf(guid));
    QCOMPARE(sent->status, 2);
    QCOMPARE(sent->result, 200);
    QCOMPARE(sent->sendtype, 1);
    const CSendFileItem *got = b->model.itemAt(b->model.rowOf(guid));
    QVERIFY(got);
    QCOMPARE(got->status, 3);
    QCOMPARE(got->result, 200);
    QCOMPARE(b->percent(guid), QStringLiteral("100%"));
    // Nothing of the file went through the relay: only the exchange and its answer.
    for (const FakeRelayFrame &frame : m_relay->frames())
        QVERIFY(frame.method != QLatin1String("send"));

    // Both histories hold the transfer once it is written out.
    a.reset();
    b.reset();
    for (const QString &user : {QStringLiteral("alice"), QStringLiteral("bob")}) {
        const QString db = m_tmp->filePath(user + QStringLiteral("/") + user + QStringLiteral("/history.db"));
        QVERIFY2(QFile::exists(db), qPrintable(db));
        {
            QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
            reader.setDatabaseName(db);
            QVERIFY(reader.open());
            QSqlQuery query(reader);
            QVERIFY(query.exec(QStringLiteral("select result from histories where guid='%1'").arg(guid)));
            QVERIFY2(query.next(), qPrintable(user));
            QCOMPARE(query.value(0).toInt(), 200);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    }
}

void TestPhoneTransfer::cloudRoad_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("accepted") << true;
    QTest::newRow("refused") << false;
}

void TestPhoneTransfer::cloudRoad()
{
    QFETCH(bool, accept);
    m_relay->setExchangeStatus(405);
    const QByteArray original = pseudoRandomBytes(300 * 1024, 11);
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
                b->controller->acceptFile(guid, from, accept, p2p, file);
                if (accept)
                    b->controller->downloadFile(guid, from, url, file);
            });
    QSignalSpy bobFinished(b->controller.get(), &CMainController::downloadFinish);
    QSignalSpy answered(a->controller.get(), &CMainController::fileSendReponse);

    QString guid;
    QVERIFY(a->controller->sendFile(QStringLiteral("bob"), QStringLiteral("photo.jpg"), path, "Image file", {},
                                    CMainController::SendThroughRelay, guid));
    QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, Wait);
    QCOMPARE(answered.first(), (QVariantList{guid, accept ? 200 : 500}));
    const QList<FakeRequest> uploads = m_fx->fake.requestsTo("/api/v1/upload");
    QCOMPARE(uploads.size(), 1);
    // Uploaded under its MD5 and the file's own suffix.
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(original, QCryptographicHash::Md5).toHex());
    QVERIFY(uploads.first().body.contains((md5 + QStringLiteral(".jpg")).toUtf8()));
    const QList<FakePart> parts = FakeCloudService::splitMultipart(uploads.first());
    bool carriesFile = false;
    for (const FakePart &part : parts)
        carriesFile = carriesFile || part.body == original;
    QVERIFY(carriesFile);
    QCOMPARE(a->task(guid)->status, 2);
    QCOMPARE(a->task(guid)->result, accept ? 200 : 500);
    if (!accept) {
        QTest::qWait(100);
        QVERIFY(bobFinished.isEmpty());
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(bobFinished.size(), 1, Wait);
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
    CIMClient book;
    QString seqid;
    phone->write(book.buildSend(QStringLiteral("phone"), QStringLiteral("bob"), QStringLiteral("gone.jpg"), 10,
                                "Image file", m_fx->url("/files/gone.jpg"), false, seqid)
                     .toUtf8());
    QSignalSpy offered(b->controller.get(), &CMainController::fileSendRequest);
    QTRY_COMPARE_WITH_TIMEOUT(offered.size(), 1, Wait);
    QSignalSpy finished(b->controller.get(), &CMainController::downloadFinish);
    QVERIFY(b->controller->acceptFile(seqid, QStringLiteral("phone"), true, false, QStringLiteral("gone.jpg")));
    QVERIFY(b->controller->downloadFile(seqid, QStringLiteral("phone"), m_fx->url("/files/gone.jpg"),
                                        QStringLiteral("gone.jpg")));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, Wait);
    QCOMPARE(finished.first().at(1).toBool(), false);
    QCOMPARE(m_fx->fake.requestsTo("/files/gone.jpg").size(), 1 + 5);
    QCOMPARE(b->task(seqid)->result, 502);
    QVERIFY(!b->task(seqid)->transferring);
}

void TestPhoneTransfer::uploadWaitsForRegistration()
{
    m_relay->setExchangeStatus(405);
    auto a = loggedIn(QStringLiteral("alice"));
    QVERIFY(a);
    const QString path = sourceFile("small picture bytes", QStringLiteral("pic.png"));
    m_fx->fake.holdNext("/api/v1/upload");
    QString guid;
    QVERIFY(a->controller->sendFile(QStringLiteral("bob"), QStringLiteral("pic.png"), path, "Image file", {},
                                    CMainController::SendThroughRelay, guid));
    QVERIFY(m_fx->fake.waitForRequests("/api/v1/upload", 1, Wait));
    // The relay goes away and stays away while the upload finishes.
    QSignalSpy registered(a->controller.get(), &CMainController::userRegister);
    m_relay->setDropOnMethod(QStringLiteral("register"));
    m_relay->dropConnection(QStringLiteral("alice"));
    QTRY_VERIFY_WITH_TIMEOUT(!registered.isEmpty(), Wait);
    m_fx->fake.release("/api/v1/upload");
    QTRY_VERIFY_WITH_TIMEOUT(!a->task(guid)->url.isEmpty(), Wait);
    QCOMPARE(a->task(guid)->status, -1);
    const int framesBefore = m_relay->frames().size();
    m_relay->setDropOnMethod(QString());
    QTRY_VERIFY_WITH_TIMEOUT(a->task(guid)->status == 1, Wait);
    bool sent = false;
    for (const FakeRelayFrame &frame : m_relay->frames().mid(framesBefore))
        sent = sent || (frame.method == QLatin1String("send") && frame.seqid == guid);
    QVERIFY(sent);
}

// ---- Hostile peers ---------------------------------------------------------------------------

void TestPhoneTransfer::hostileRelayOffer_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("result");
    QTest::newRow("climbing file name") << "phone" << "../../.bashrc" << "/files/x.jpg" << 500;
    QTest::newRow("climbing sender") << "../x" << "a.jpg" << "/files/x.jpg" << 500;
    QTest::newRow("file address") << "phone" << "a.jpg" << "file:///etc/passwd" << 502;
}

void TestPhoneTransfer::hostileRelayOffer()
{
    QFETCH(QString, sender);
    QFETCH(QString, file);
    QFETCH(QString, url);
    QFETCH(int, result);
    auto b = loggedIn(QStringLiteral("bob"));
    QVERIFY(b);
    auto phone = rawPeer(QStringLiteral("phone"));
    QVERIFY(phone);
    m_fx->fake.setReply("/files/x.jpg", FakeReply::file("evil"));
    const QString address = url.startsWith(QLatin1Char('/')) ? m_fx->url(url.toLatin1().constData()) : url;
    // The relay passes the frame to its userto whatever its userfrom says.
    CIMClient book;
    QString seqid;
    phone->write(book.buildSend(sender, QStringLiteral("bob"), file, 4, "Image file", address, false, seqid)
                     .toUtf8());
    QSignalSpy offered(b->controller.get(), &CMainController::fileSendRequest);
    QTRY_COMPARE_WITH_TIMEOUT(offered.size(), 1, Wait);
    QSignalSpy finished(b->controller.get(), &CMainController::downloadFinish);
    b->controller->acceptFile(seqid, sender, true, false, file);
    b->controller->downloadFile(seqid, sender, address, file);
    QTRY_VERIFY_WITH_TIMEOUT(b->task(seqid)->result == result, Wait);
    QTest::qWait(100);
    QVERIFY(m_fx->fake.requestsTo("/files/x.jpg").isEmpty());
    QVERIFY(!QFile::exists(m_tmp->filePath(QStringLiteral(".bashrc"))));
    QVERIFY(!QFile::exists(m_tmp->filePath(QStringLiteral("bob/x"))));
    if (result == 502)
        QCOMPARE(finished.size(), 1);
    // Bob's answer to the offer says what happened.
    bool answered = false;
    for (const FakeRelayFrame &frame : m_relay->frames())
        answered = answered || (frame.method.isEmpty() && frame.seqid == seqid && frame.status == (result == 500 ? 500 : 200));
    QVERIFY(answered);
}

void TestPhoneTransfer::hostileLinkPeer_data()
{
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<bool>("closeEarly");
    QTest::addColumn<bool>("stayIdle");
    QTest::newRow("bytes past the size") << QByteArray("TRAILING-JUNK-AND-MORE") << false << false;
    QTest::newRow("closes mid-receive") << QByteArray() << true << false;
    QTest::newRow("idle link") << QByteArray() << false << true;
}

void TestPhoneTransfer::hostileLinkPeer()
{
    QFETCH(QByteArray, after);
    QFETCH(bool, closeEarly);
    QFETCH(bool, stayIdle);
    CMainControllerConfig c = config(QStringLiteral("bob"), 0);
    c.linkIdleMs = 300;
    Side b(c, QStringLiteral("bob"));
    QSignalSpy registered(b.controller.get(), &CMainController::userRegister);
    b->onGetUserInfo(0, QJsonObject{{"account", "bob"}});
    QTRY_VERIFY_WITH_TIMEOUT(!registered.isEmpty(), Wait);
    QVERIFY(b->directLinkPort() != 0);

    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, b->directLinkPort());
    QVERIFY(peer.waitForConnected(Wait));
    QTRY_COMPARE_WITH_TIMEOUT(b->taskList()->count(), 1, Wait);
    if (stayIdle) {
        QTRY_COMPARE_WITH_TIMEOUT(b->taskList()->count(), 0, Wait);
        QTRY_COMPARE_WITH_TIMEOUT(peer.state(), QAbstractSocket::UnconnectedState, Wait);
        return;
    }
    connect(b.controller.get(), &CMainController::fileSendRequest, b.controller.get(),
            [&](const QString &guid, const QString &from, const QString &file, int, const QString &,
                const QString &, bool p2p) { b->acceptFile(guid, from, true, p2p, file); });
    const QByteArray content = pseudoRandomBytes(1000, 3);
    CIMClient book;
    QString seqid;
    peer.write(book.buildSend(QStringLiteral("phone"), QStringLiteral("bob"), QStringLiteral("a.bin"),
                              content.size(), "Image file", {}, true, seqid)
                   .toUtf8());
    QTRY_VERIFY_WITH_TIMEOUT(peer.bytesAvailable() > 0, Wait); // the 200 answer
    QVERIFY(peer.readAll().contains("\"status\": 200"));
    const QString path = b->getDownloadPath() + QStringLiteral("phone/a.bin");
    QSignalSpy finished(b.controller.get(), &CMainController::downloadFinish);
    if (closeEarly) {
        peer.write(content.left(400));
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(path).size(), qint64(400), Wait);
        peer.disconnectFromHost();
        QTRY_VERIFY_WITH_TIMEOUT(b.task(seqid) && b.task(seqid)->result == 600, Wait);
        QVERIFY(!b.task(seqid)->file);
        QVERIFY(finished.isEmpty());
        return;
    }
    peer.write(content + after);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, Wait);
    QCOMPARE(fileBytes(path), content);
    QCOMPARE(b.model.itemAt(b.model.rowOf(seqid))->result, 200);
}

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
    connect(a->controller.get(), &CMainController::updateSendFile, this, [&changed] { ++changed; });
    // Answers to a send, an exchange and a register nobody made, in alice's name.
    for (const QString &method : {P2pMessage::MethodSend, P2pMessage::MethodExchange, P2pMessage::MethodRegister}) {
        P2pMessage request;
        request.method = method;
        request.userfrom = QStringLiteral("alice");
        request.userto = QStringLiteral("phone");
        request.ipaddr = QStringLiteral("127.0.0.1");
        request.ipport = 1;
        P2pMessage answer = request.makeAnswer(200, true);
        answer.ipaddr = request.ipaddr;
        answer.ipport = request.ipport;
        phone->write(answer.toFrame().toUtf8());
    }
    phone->waitForBytesWritten(Wait);
    QVERIFY(m_relay->waitForFrames(m_relay->frames().size(), Wait));
    QTest::qWait(300);
    QVERIFY(answered.isEmpty());
    QVERIFY(registered.isEmpty());
    QCOMPARE(changed, 0);
    QCOMPARE(a->task(guid)->status, -1);
}

void TestPhoneTransfer::unreadableFileEndsWith501()
{
    auto a = loggedIn(QStringLiteral("alice"));
    auto b = loggedIn(QStringLiteral("bob"));
    QVERIFY(a && b);
    const QString path = sourceFile(pseudoRandomBytes(1000, 5));
    connect(b->controller.get(), &CMainController::fileSendRequest, b->controller.get(),
            [&](const QString &guid, const QString &from, const QString &file, int, const QString &,
                const QString &, bool p2p) {
                // The file goes away after the offer was made.
                QFile::remove(path);
                b->controller->acceptFile(guid, from, true, p2p, file);
            });
    QString guid;
    QVERIFY(a->controller->sendFile(QStringLiteral("bob"), QStringLiteral("photo.jpg"), path, "Image file", {},
                                    CMainController::SendThroughRelay, guid));
    QTRY_VERIFY_WITH_TIMEOUT(a->task(guid) && a->task(guid)->result == 501, Wait);
    QCOMPARE(a->task(guid)->status, 2);
    // The link is closed, so bob's receive ends short.
    QTRY_VERIFY_WITH_TIMEOUT(b->task(guid) && b->task(guid)->result == 600, Wait);
}

QTEST_MAIN(TestPhoneTransfer)
#include "tst_phonetransfer.moc"
