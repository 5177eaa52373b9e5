/*
 * Runs the application's transfer instance against a fake cloud and a fake relay on this machine
 * and checks what it does with pictures offered or sent through them. A test starts the instance,
 * logs it in as bob beside a raw "phone" socket, and writes offer frames to that socket. The relay
 * passes them to the instance, whose replies are read back from the relay's list of frames, where
 * status 500 from bob is a refusal. The instance and its settings are singletons, so init() and
 * cleanup() build and release them with the fakes around each test row, in a fixed order.
 */
#include "CIMClient.h"
#include "CMainController.h"
#include "CSendFileModel.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDTranslator.h"
#include "FakeCloudService.h"
#include "FakePhone.h"
#include "FakeRelayServer.h"
#include "Log.h"
#include "P2pFrameReader.h"
#include "P2pMessage.h"
#include "P2pPendingMessage.h"
#include "PlatformPaths.h"
#include "PrivateInstallation.h"
#include "TestHelpers.h"

#include <QElapsedTimer>
#include <QImage>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QWidget>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Upper limit for the waits that poll for a condition. They end as soon as it holds, so a large
// value only costs time when a test fails.
constexpr int Wait = 8000;
// The pause expected before an automatic answer. It is used both ways: a download may not end much
// sooner than this, and three times as long without a request counts as no answer coming.
constexpr int DelayedAnswerMs = 100;

// The fake cloud and relay, and an installation of this test's own whose addresses lead
// to them.
struct Services {
    FakeCloudService cloud;
    FakeRelayServer relay;
    QTemporaryDir appDir;

    // The servers start first because their ports have to be known before the settings file can
    // name them. The last step reads the relay port back through the settings singleton, so
    // success means that the rewritten file really is the one in use.
    bool start()
    {
        if (!cloud.start() || !relay.start() || !PrivateInstallation::make(TestHelpers::runtimeDir(), appDir.path()))
            return false;
        QFile ini(appDir.filePath("setting/setting.ini"));
        // The file is read and closed, then opened again with Truncate, because the new text may
        // be shorter or longer than the old one and nothing of the old may stay behind it.
        if (!ini.open(QIODevice::ReadOnly))
            return false;
        QByteArray text = ini.readAll();
        ini.close();
        const QByteArray base = cloud.baseUrl().toLatin1();
        // The installation's settings name two cloud addresses, and both are led to the one fake.
        // replace() changes nothing when the text is not found, which for the relay port below
        // shows up in the final comparison.
        text.replace("http://127.0.0.1:8610", base).replace("http://127.0.0.1:8611", base);
        text.replace("serverport=8612", "serverport=" + QByteArray::number(relay.port()));
        if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate) || ini.write(text) != text.size())
            return false;
        // Closing writes out the buffered text before the settings are read again.
        ini.close();
        // A settings object made earlier would still stand for the previous installation. It is
        // released and the directory switched before GetInstance() makes the next one; in another
        // order the old values could be picked up.
        CVDAppSetting::ReleaseInstance();
        PlatformPaths::setApplicationDirForTesting(appDir.path());
        return CVDAppSetting::GetInstance()->getServerPort() == relay.port();
    }
    // The body of a destructor runs before the members are destroyed, so the application directory
    // points back at the runtime directory before appDir removes the folder.
    ~Services() { PlatformPaths::setApplicationDirForTesting(TestHelpers::runtimeDir()); }
};

// Stands in for the main window: records the documents it is asked to open.
class OpeningWindow : public QWidget
{
    Q_OBJECT

public:
    QStringList opened;
    // Q_INVOKABLE lets the method be called by name through the meta-object system, so a caller
    // needs to know no more than that this is a QObject. Such a call may be queued, so tests let
    // events run before they look at the list.
    Q_INVOKABLE void openDocument(const QString &filePath) { opened << filePath; }
};

// The phone's offer of p.jpg to bob through the relay, with the pairing key it scanned.
// An offer through the relay from an account that never scanned the code.
P2pMessage strangerOffer(const QString &sender, const QString &file, const QString &url, int size = 10)
{
    // The sender is only a name inside the frame. The tests write these frames to the one socket
    // registered as "phone", so any number of senders can be played without registering them. No
    // pair() call is made, so the offer shows no pairing.
    return FakePhone(sender).offer(QStringLiteral("bob"), file, size, false, url);
}

// The address and port given to pair() play no part here, since the frame is written to the relay
// socket by the caller. What counts is the key: the dialog's current one makes the offer a paired
// one.
P2pMessage phoneOffer(const QString &url, const QString &key, int size)
{
    FakePhone phone;
    phone.pair(QStringLiteral("127.0.0.1"), 0, key);
    return phone.offer(QStringLiteral("bob"), QStringLiteral("p.jpg"), size, true, url);
}

// QtTest calls init() and cleanup() around each test function and around each row of a data-driven
// one, so no row sees the instance, settings or servers of another.
class TestTransferState : public QObject
{
    Q_OBJECT

private slots:
    // Test mode moves the standard paths to a place apart from the user's own data. It has to be
    // set before the first init(), which deletes a folder below one of these paths.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();

    void recentTargets();
    void choicesSurviveARestart();
    void unregisteredSendShowsTheMessage();
    void automaticReceive_data();
    void automaticReceive();
    void unpairedSenderIsAsked_data();
    void unpairedSenderIsAsked();
    void offersOfOneSenderAreOneQuestion();
    void unansweredFloodExpires();
    void freshNamesLeaveAGenuineOfferAsked_data();
    void freshNamesLeaveAGenuineOfferAsked();
    void genuineOfferAfterAFloodIsShown();
    void fewNamesLeaveAGenuineSenderAsked_data();
    void fewNamesLeaveAGenuineSenderAsked();
    void everyUnpairedOfferRefusedForTheRun();
    void refusedSendEndsWith500();
    void localAddressOutOfRange();
    void phoneDialogShowsANewPairingKey();
    void automaticOpen_data();
    void automaticOpen();

private:
    CVDAppInstance *startedInstance();
    // The instance's controller registered as bob, and a raw phone registered beside it.
    std::unique_ptr<QTcpSocket> registerWithPhone(CVDAppInstance *instance);

    // What the relay saw, one frame a line, for a failure to show where an offer stopped.
    QString relayLog() const
    {
        QStringList lines;
        // The first arg() fills %1 to %4 in one go and the next two fill %5 and %6. A frame that
        // was not forwarded gets an empty last part, so its line ends with the status number.
        for (const FakeRelayFrame &frame : m_services->relay.frames())
            lines << QStringLiteral("%1 %2 %3 -> %4 status %5%6")
                         .arg(frame.from, frame.method, frame.userfrom, frame.userto)
                         .arg(frame.status)
                         .arg(frame.forwarded ? QStringLiteral(" forwarded") : QString());
        return QStringLiteral("relay frames:\n") + lines.join(QLatin1Char('\n'));
    }

    // Held by pointer so that init() can build a new set and cleanup() can end it at a chosen
    // moment, after the instance that talks to it.
    std::unique_ptr<Services> m_services;
};

} // namespace

// The stored data goes first, so that the instance started later finds no choices or downloads of
// an earlier row. When the QVERIFY fails, QtTest leaves out the test function, so tests can take
// running services for granted.
void TestTransferState::init()
{
    QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/inkvane/").removeRecursively();
    m_services = std::make_unique<Services>();
    QVERIFY(m_services->start());
}

// The instance goes first because it is connected to the fakes and uses the settings; the services
// go last, and their destructor sets the application directory back. This runs after a failed
// check too, since a failing QVERIFY only returns from the test function.
void TestTransferState::cleanup()
{
    CVDAppInstance::ReleaseInstance();
    CVDAppSetting::ReleaseInstance();
    m_services.reset();
}

// Needs the services of init(), because the instance takes its server addresses from the settings
// prepared there. init() of the instance runs on each call, so a test calls this once for each
// instance, and again only after ReleaseInstance().
CVDAppInstance *TestTransferState::startedInstance()
{
    CVDAppInstance *instance = CVDAppInstance::GetInstance();
    instance->init();
    return instance;
}

// Returns null when any step takes longer than Wait, so callers check the result before they use
// it. The caller owns the socket and has to keep it for the whole test, since destroying it would
// end the phone's connection.
std::unique_ptr<QTcpSocket> TestTransferState::registerWithPhone(CVDAppInstance *instance)
{
    // The account reply is handed straight to the controller, so no login page or cloud request is
    // needed. The name matters: offers are addressed to bob, and the refusal checks look for
    // frames from bob.
    instance->getMainController()->onGetUserInfo(0, QJsonObject{{"account", "bob"}});
    if (!QTest::qWaitFor([instance] { return instance->userIMLogined(); }, Wait))
        return nullptr;
    auto phone = std::make_unique<QTcpSocket>();
    phone->connectToHost(QHostAddress::LocalHost, m_services->relay.port());
    if (!phone->waitForConnected(Wait))
        return nullptr;
    // This client only builds the text of the register frame; the frame goes out through the raw
    // socket.
    CIMClient book;
    phone->write(book.buildRegister(QStringLiteral("phone"), true).toUtf8());
    // Two users are bob and the phone. Without this wait an offer written right after the return
    // could reach the relay before it knows both ends.
    if (!m_services->relay.waitForUsers(2, Wait))
        return nullptr;
    return phone;
}

// The list keeps the newest target first, holds ten at most, names each target once, and leaves
// out the anonymous account without a change signal.
void TestTransferState::recentTargets()
{
    CVDAppInstance *instance = startedInstance();
    QSignalSpy changed(instance, &CVDAppInstance::recentTargetChanged);
    instance->addRecentTarget(QStringLiteral("anonymous"));
    QVERIFY(changed.isEmpty());
    QVERIFY(instance->recentTarget().isEmpty());
    // Eleven names are one more than fit: t1 to t10 fill the list, then t11 goes to the front and
    // t1 drops off the end, leaving t11 down to t2.
    for (int i = 1; i <= 11; ++i)
        instance->addRecentTarget(QStringLiteral("t%1").arg(i));
    QCOMPARE(instance->recentTarget().size(), 10);
    QCOMPARE(instance->recentTarget().first(), QStringLiteral("t11"));
    QVERIFY(!instance->recentTarget().contains(QStringLiteral("t1")));
    // t5 is already in the list, so it moves to the front instead of being added. The size stays
    // at ten and nothing else is pushed out.
    instance->addRecentTarget(QStringLiteral("t5"));
    QCOMPARE(instance->recentTarget().size(), 10);
    QCOMPARE(instance->recentTarget().first(), QStringLiteral("t5"));
    QCOMPARE(instance->recentTarget().count(QStringLiteral("t5")), 1);
}

void TestTransferState::choicesSurviveARestart()
{
    CVDAppInstance *instance = startedInstance();
    instance->addRecentTarget(QStringLiteral("carol"));
    instance->addRecentTarget(QStringLiteral("dave"));
    QSignalSpy mode(instance, &CVDAppInstance::autoReceiveChanged);
    instance->setAutoReceive(1);
    // Setting the value it already has must not signal again, hence the single signal for two
    // calls.
    instance->setAutoReceive(1);
    QCOMPARE(mode.size(), 1);
    instance->setAutoOpen(false);
    // Only the instance is released; the services and the data folder stay, so the next instance
    // can know these choices only from what was stored. The old pointer is invalid from here on
    // and is replaced in the next line.
    CVDAppInstance::ReleaseInstance();
    instance = startedInstance();
    // dave was added last and so comes first; the order has to survive as well as the names.
    QCOMPARE(instance->recentTarget(), (QStringList{"dave", "carol"}));
    QCOMPARE(instance->autoReceive(), 1);
    QCOMPARE(instance->autoOpen(), false);
}

// registerWithPhone() is left out on purpose, so the instance has no connection to the relay when
// it is told to send. It must then show a message and leave the recent targets, the transfer list
// and the relay untouched.
void TestTransferState::unregisteredSendShowsTheMessage()
{
    CVDAppInstance *instance = startedInstance();
    QVERIFY(!instance->userIMLogined());
    QSignalSpy shown(instance, &CVDAppInstance::showMessageDialog);
    instance->setCurrentTarget(QStringLiteral("phone"));
    // This source file serves as a file that surely exists, so the send stops because of the
    // missing login and not because of a missing file.
    instance->setFilePath(QFINDTESTDATA("tst_transferstate.cpp"));
    instance->sendSelectedFile();
    // Through the message-box timer, as every box of the instance.
    QVERIFY(shown.isEmpty());
    QVERIFY(instance->messageBoxTimer().isActive());
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, Wait);
    QCOMPARE(shown.first().at(1).toString(),
             CVDTranslator::GetInstance()->getString(QStringLiteral("LANG_LOGINIMSERVERFAILED"),
                                                    QStringLiteral("Not connected to the transfer server: log in "
                                                                   "and try again.")));
    QVERIFY(instance->recentTarget().isEmpty());
    QCOMPARE(instance->transferListModel()->rowCount(), 0);
    // That something does not happen cannot be polled for, so a stray frame gets a short while to
    // arrive before the relay's list is searched.
    QTest::qWait(100);
    for (const FakeRelayFrame &frame : m_services->relay.frames())
        QVERIFY(frame.method != QLatin1String("exchange"));
}

void TestTransferState::automaticReceive_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("withUrl");
    // Tells whether the instance is expected to fetch the file by itself. The second row differs
    // from the first in both mode and URL, and its offer has to stay in the list with status 0.
    QTest::addColumn<bool>("answered");
    QTest::newRow("mode 2 with a URL") << 2 << true << true;
    QTest::newRow("mode 1 without a URL") << 1 << false << false;
}

// Follows a paired offer from the socket through the relay into the transfer list, and from there
// either to a finished download or to nothing at all, depending on the row.
void TestTransferState::automaticReceive()
{
    QFETCH(int, mode);
    QFETCH(bool, withUrl);
    QFETCH(bool, answered);
    const QByteArray picture = "picture bytes";
    m_services->cloud.setReply("/files/p.jpg", FakeReply::file(picture));
    CVDAppInstance *instance = startedInstance();
    instance->setAutoReceive(mode);
    // No main window is set in this test, so opening the received picture is turned off.
    instance->setAutoOpen(false);
    auto phone = registerWithPhone(instance);
    QVERIFY(phone);
    // The spy has to exist before the offer is written, because a signal sent earlier would not be
    // counted.
    QSignalSpy finished(instance, &CVDAppInstance::downloadFinish);
    const QString url = withUrl ? m_services->cloud.baseUrl() + QStringLiteral("/files/p.jpg") : QString();
    // The phone scanned the code of the open phone dialog.
    instance->setPhoneDialogOpen(true);
    // The key is read only after the dialog was opened, since opening it makes a new key. A key
    // read earlier would not match, and the offer would count as unpaired.
    phone->write(phoneOffer(url, instance->getMainController()->pairingKey(), picture.size()).toFrame().toUtf8());
    QTRY_VERIFY2_WITH_TIMEOUT(instance->transferListModel()->rowCount() == 1, qPrintable(relayLog()), Wait);
    QElapsedTimer sinceOffer;
    sinceOffer.start();
    // A received file is expected in a folder named after its sender below the download path.
    const QString path = instance->getDownloadPath() + QStringLiteral("phone/p.jpg");
    if (!answered) {
        // Three times the usual pause, 300 ms, is long enough for an automatic answer to have
        // shown itself.
        QTest::qWait(3 * DelayedAnswerMs);
        QVERIFY(finished.isEmpty());
        QVERIFY(m_services->cloud.requests().isEmpty() || m_services->cloud.requestsTo("/files/p.jpg").isEmpty());
        QCOMPARE(instance->transferListModel()->itemAt(0)->status, 0);
        return;
    }
    QVERIFY(m_services->cloud.requestsTo("/files/p.jpg").isEmpty()); // not at once
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, Wait);
    // The clock starts when the test first sees the row, which can be a little after the instance
    // took the offer. The measured time may thus be slightly short, and 10 ms are allowed for it:
    // 90 ms is the least accepted.
    QVERIFY(sinceOffer.elapsed() >= DelayedAnswerMs - 10);
    QCOMPARE(finished.first().at(1).toBool(), true);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), picture);
    QVERIFY(instance->newDownload());
    QCOMPARE(instance->transferListModel()->itemAt(0)->percentText(), QStringLiteral("100%"));
}

void TestTransferState::unpairedSenderIsAsked_data()
{
    QTest::addColumn<bool>("paired"); // the offer shows the key of the phone dialog's code
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("received");
    QTest::addColumn<bool>("refusedInList"); // before the question is answered
    QTest::newRow("unpaired, the person says yes") << false << true << true << false;
    QTest::newRow("unpaired, the person says no") << false << false << false << false;
    // Here the person refuses in the list and then still says yes to the question. The first
    // decision has to stand, so nothing is received although the answer is true.
    QTest::newRow("unpaired, refused in the list first") << false << true << false << true;
    QTest::newRow("the paired phone, nobody asked") << true << false << true << false;
}

// The same picture is offered with and without the dialog's key while automatic receiving is at 0.
// Without the key a question comes first and decides; with it the file is fetched and opened and
// no question appears.
void TestTransferState::unpairedSenderIsAsked()
{
    QFETCH(bool, paired);
    QFETCH(bool, answer);
    QFETCH(bool, received);
    QFETCH(bool, refusedInList);
    const QByteArray picture = "picture bytes";
    m_services->cloud.setReply("/files/p.jpg", FakeReply::file(picture));
    CVDAppInstance *instance = startedInstance();
    OpeningWindow window;
    instance->setMainWindow(&window);
    instance->setAutoReceive(0);
    instance->setAutoOpen(true);
    auto phone = registerWithPhone(instance);
    QVERIFY(phone);
    // The phone dialog was never opened for this sender, or was and the phone scanned it.
    if (paired)
        instance->setPhoneDialogOpen(true);
    QSignalSpy asked(instance, &CVDAppInstance::questionAsked);
    QSignalSpy finished(instance, &CVDAppInstance::downloadFinish);
    const QString url = m_services->cloud.baseUrl() + QStringLiteral("/files/p.jpg");
    const QString key = paired ? instance->getMainController()->pairingKey() : QString();
    // The offer is kept because its seqid is what ties a later refusal on the relay to it.
    const P2pMessage offer = phoneOffer(url, key, picture.size());
    phone->write(offer.toFrame().toUtf8());
    QTRY_VERIFY2_WITH_TIMEOUT(instance->transferListModel()->rowCount() == 1, qPrintable(relayLog()), Wait);
    const QString path = instance->getDownloadPath() + QStringLiteral("phone/p.jpg");
    if (!paired) {
        // Nothing is fetched, stored or opened while the question waits.
        QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 1, Wait);
        QVERIFY(asked.first().at(1).toString().contains(QStringLiteral("\"p.jpg\"")));
        QVERIFY(asked.first().at(1).toString().contains(QStringLiteral("phone")));
        // Gives an unwanted automatic download time to start, so that the two checks after it mean
        // something.
        QTest::qWait(3 * DelayedAnswerMs);
        QVERIFY(m_services->cloud.requestsTo("/files/p.jpg").isEmpty());
        QVERIFY(!QFileInfo::exists(path));
        // Refuses the same offer by its seqid, the way the transfer list does, while the question
        // is still open.
        if (refusedInList)
            instance->acceptFile(offer.seqid, QStringLiteral("phone"), false, false, QStringLiteral("p.jpg"), url);
        instance->answerQuestion(answer);
    }
    if (received) {
        QTRY_COMPARE_WITH_TIMEOUT(window.opened, QStringList{path}, Wait);
        QCOMPARE(finished.size(), 1);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), picture);
    } else {
        // The relay keeps the frames it has seen, so a refusal is found by its sender bob, the
        // seqid of the offer and status 500.
        auto refused = [&] {
            for (const FakeRelayFrame &frame : m_services->relay.frames())
                if (frame.from == QLatin1String("bob") && frame.seqid == offer.seqid && frame.status == 500)
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(refused(), Wait);
        QVERIFY(m_services->cloud.requestsTo("/files/p.jpg").isEmpty());
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(window.opened.isEmpty());
    }
    // Checked last, so that a question raised late, after the answer or the download, would be
    // counted as well.
    QCOMPARE(asked.size(), paired ? 0 : 1);
    // The window is a local object and goes at the end of this function, while the instance lives
    // on until cleanup(). It is taken back before that.
    instance->setMainWindow(nullptr);
}

// A sender's further offers join its first question; refused for the run, the sender's
// offers, waiting and later, are refused without a question.
void TestTransferState::offersOfOneSenderAreOneQuestion()
{
    const QByteArray picture = "picture bytes";
    m_services->cloud.setReply("/files/p.jpg", FakeReply::file(picture));
    const QString url = m_services->cloud.baseUrl() + QStringLiteral("/files/p.jpg");
    CVDAppInstance *instance = startedInstance();
    instance->setAutoReceive(0);
    instance->setAutoOpen(false);
    auto phone = registerWithPhone(instance);
    QVERIFY(phone);
    QSignalSpy asked(instance, &CVDAppInstance::questionAsked);
    QStringList pestOffers;
    for (int i = 0; i < 3; ++i) {
        const P2pMessage offer = strangerOffer(QStringLiteral("pest"), QStringLiteral("p%1.jpg").arg(i), url);
        pestOffers << offer.seqid;
        phone->write(offer.toFrame().toUtf8());
    }
    // This is the one offer that will be accepted, so it gives the real size of the served file,
    // 13 bytes, where the others keep the default of 10.
    const P2pMessage friendly = strangerOffer(QStringLiteral("friend"), QStringLiteral("f.jpg"), url, picture.size());
    phone->write(friendly.toFrame().toUtf8());
    QTRY_VERIFY2_WITH_TIMEOUT(instance->transferListModel()->rowCount() == 4, qPrintable(relayLog()), Wait);
    // The three offers of pest make one question: it names the first file, p0.jpg, and counts
    // p1.jpg and p2.jpg as "2 more files". The offer of friend waits behind it with a question of
    // its own.
    QVERIFY(instance->offerQuestion().contains(QStringLiteral("\"p0.jpg\"")));
    QVERIFY(instance->offerQuestion().contains(QStringLiteral("2 more files")));
    auto refused = [this](const QString &seqid) {
        for (const FakeRelayFrame &frame : m_services->relay.frames())
            if (frame.from == QLatin1String("bob") && frame.seqid == seqid && frame.status == 500)
                return true;
        return false;
    };
    // Acts on the sender of the question on show, here pest. Its three offers are refused and the
    // question of friend moves up.
    instance->refuseSender();
    for (const QString &seqid : qAsConst(pestOffers))
        QTRY_VERIFY_WITH_TIMEOUT(refused(seqid), Wait);
    QVERIFY(instance->offerQuestion().contains(QStringLiteral("\"f.jpg\"")));
    const P2pMessage later = strangerOffer(QStringLiteral("pest"), QStringLiteral("p9.jpg"), url);
    phone->write(later.toFrame().toUtf8());
    QTRY_VERIFY_WITH_TIMEOUT(refused(later.seqid), Wait);
    // The later offer of pest must not replace or change the question that is now on show.
    QVERIFY(instance->offerQuestion().contains(QStringLiteral("\"f.jpg\"")));
    QSignalSpy finished(instance, &CVDAppInstance::downloadFinish);
    instance->answerQuestion(true);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, Wait);
    QVERIFY(finished.first().at(1).toBool());
    QCOMPARE(instance->offerQuestion(), QString());
    // The offers of pest had the same URL, so a single request shows that none of them was
    // fetched. Likewise the two questions counted below are one for pest and one for friend.
    QCOMPARE(m_services->cloud.requestsTo("/files/p.jpg").size(), 1);
    QCOMPARE(asked.size(), 2);
}

// Offers nobody answered expire (here after a short lifetime, for the ten minutes of the
// application): a new offer is asked about, and the flood left one refusal line in the
// log and none of its names.
void TestTransferState::unansweredFloodExpires()
{
    constexpr int LifetimeMs = 1500;
    constexpr int Flood = 120;
    QTemporaryDir logDir;
    const QString logPath = logDir.filePath(QStringLiteral("VDLog.txt"));
    QVERIFY(openLog(logPath));
    keepDebugOutputInLog(true);
    // A failing check returns from the function early. The guard makes sure that the log is closed
    // and debug output set back even then, so that later tests are not affected.
    const auto restore = qScopeGuard([] {
        keepDebugOutputInLog(false);
        closeLog();
    });
    const QString url = m_services->cloud.baseUrl() + QStringLiteral("/files/p.jpg");
    CVDAppInstance *instance = startedInstance();
    instance->setAutoReceive(0);
    auto phone = registerWithPhone(instance);
    QVERIFY(phone);
    // Set before the first offer is written, so that the flood already arrives under the short
    // lifetime.
    instance->getMainController()->messageBook()->setOfferLifetime(LifetimeMs);
    QSignalSpy asked(instance, &CVDAppInstance::questionAsked);
    QStringList flood;
    for (int i = 0; i < Flood; ++i) {
        const P2pMessage offer = strangerOffer(QStringLiteral("flood%1").arg(i), QStringLiteral("flood%1.jpg").arg(i), url);
        flood << offer.seqid;
        phone->write(offer.toFrame().toUtf8());
    }
    auto refusals = [this] {
        int count = 0;
        for (const FakeRelayFrame &frame : m_services->relay.frames())
            count += frame.from == QLatin1String("bob") && frame.status == 500 ? 1 : 0;
        return count;
    };
    // The names are first seen together and so share the places of one first contact. Those beyond
    // them are refused at once: with P places, 120 - P refusals. Only one question is shown for
    // the ones that stay.
    QTRY_COMPARE_WITH_TIMEOUT(refusals(), Flood - CIMClient::PlacesPerFirstContact, Wait);
    QCOMPARE(asked.size(), 1);
    const CIMClient *book = instance->getMainController()->messageBook();
    // Every offer of the flood that still waits must have expired, whichever of them the
    // full queue kept.
    auto allExpired = [&] {
        // An offer counts as over when the book no longer holds it or when its time has run out,
        // since an expired entry may still be in the book.
        return std::all_of(flood.cbegin(), flood.cend(), [&](const QString &seqid) {
            return !book->pendingEntry(seqid) || book->pendingEntry(seqid)->expiry.hasExpired();
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(allExpired(), 3 * LifetimeMs);
    const P2pMessage late = strangerOffer(QStringLiteral("late"), QStringLiteral("late.jpg"), url);
    phone->write(late.toFrame().toUtf8());
    QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 2, Wait);
    QVERIFY(asked.last().at(1).toString().contains(QStringLiteral("\"late.jpg\"")));
    QCOMPARE(instance->offerQuestion(), asked.last().at(1).toString());
    // The number has not changed since the flood: offers that merely expired are not answered with
    // a refusal.
    QCOMPARE(refusals(), Flood - CIMClient::PlacesPerFirstContact);

    // The log is closed before it is read, so that its last lines are in the file.
    closeLog();
    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    int refusalLines = 0;
    for (const QByteArray &line : lines) {
        // Both the sender names and the file names contain "flood", so one search shows that
        // neither reached the log.
        QVERIFY2(!line.contains("flood"), line.constData());
        refusalLines += line.contains("refused") ? 1 : 0;
    }
    // More than a hundred offers can be refused in one burst, and a line for each would let
    // strangers fill the log. The burst has to leave exactly one.
    QCOMPARE(refusalLines, 1);
}

namespace {
// Looks through the frames the relay has seen so far. False can mean "not yet", so a refusal is
// waited for, and its absence is checked only after something that shows the offer was dealt with.
bool refusedOnRelay(const FakeRelayServer &relay, const QString &seqid)
{
    for (const FakeRelayFrame &frame : relay.frames())
        if (frame.from == QLatin1String("bob") && frame.seqid == seqid && frame.status == 500)
            return true;
    return false;
}
} // namespace

// Names are chosen freely, so fresh ones never push out an offer that waits for the
// person: after it, they are refused while it stays, and the person reaches its question
// by answering those before it; a crowd first seen together with it that takes its
// contact's places gets it refused at once, so that its sender hears of it.
void TestTransferState::freshNamesLeaveAGenuineOfferAsked_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    QTest::addColumn<bool>("asked");
    QTest::newRow("fresh names after it") << 0 << 64 << true;
    QTest::newRow("fresh names around it") << 2 << 40 << true;
    QTest::newRow("fresh names just before it take its contact's places") << 64 << 0 << false;
}

// The genuine offer is written after "before" made-up ones and ahead of "after" others. The test
// then counts who was refused and answers questions until the genuine one is reached, or checks
// that it was refused.
void TestTransferState::freshNamesLeaveAGenuineOfferAsked()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QFETCH(bool, asked);
    const QByteArray picture = "picture bytes";
    m_services->cloud.setReply("/files/f.jpg", FakeReply::file(picture));
    const QString url = m_services->cloud.baseUrl() + QStringLiteral("/files/f.jpg");
    CVDAppInstance *instance = startedInstance();
    instance->setAutoReceive(0);
    instance->setAutoOpen(false);
    auto phone = registerWithPhone(instance);
    QVERIFY(phone);
    QStringList crowd;
    auto fresh = [&](int i) {
        const P2pMessage offer = strangerOffer(QStringLiteral("fresh%1").arg(i), QStringLiteral("c%1.jpg").arg(i), url);
        crowd << offer.seqid;
        phone->write(offer.toFrame().toUtf8());
    };
    for (int i = 0; i < before; ++i)
        fresh(i);
    const P2pMessage genuine = strangerOffer(QStringLiteral("friend"), QStringLiteral("f.jpg"), url, picture.size());
    phone->write(genuine.toFrame().toUtf8());
    // The numbering goes on where the first loop stopped, so each made-up name is used once and
    // none is taken for a sender already known.
    for (int i = before; i < before + after; ++i)
        fresh(i);
    // The crowd and the genuine offer together compete for the places of one first contact, so no
    // more than that number can wait.
    const int waiting = qMin(before + after + 1, int(CIMClient::PlacesPerFirstContact));
    // Past the queue's room every later offer is refused, the last one written among them.
    QTRY_VERIFY_WITH_TIMEOUT(refusedOnRelay(m_services->relay, after > 0 ? crowd.last() : genuine.seqid), Wait);
    // Counted without another wait. This relies on the offers being handled in the order written:
    // once the last one is refused, the earlier ones have been decided.
    const int refused = std::count_if(crowd.cbegin(), crowd.cend(), [this](const QString &seqid) {
        return refusedOnRelay(m_services->relay, seqid);
    });
    // With P places, the second row has 2 + 40 + 1 = 43 offers, so 43 - P of the crowd are
    // refused. In the third row 65 - P are refused in all, but the genuine offer is one of them,
    // which leaves 64 - P for the crowd.
    QCOMPARE(refused, before + after + 1 - waiting - (asked ? 0 : 1));
    QCOMPARE(refusedOnRelay(m_services->relay, genuine.seqid), !asked);
    if (!asked) {
        QVERIFY(instance->offerQuestion().contains(QStringLiteral("\"c0.jpg\"")));
        return;
    }
    // Questions come in the order of arrival, so one "no" for each name written earlier brings up
    // the genuine one. With two names before it, f.jpg is the third question.
    for (int answered = 0; answered < before; ++answered)
        instance->answerQuestion(false);
    QVERIFY2(instance->offerQuestion().contains(QStringLiteral("\"f.jpg\"")), qPrintable(instance->offerQuestion()));
    QSignalSpy finished(instance, &CVDAppInstance::downloadFinish);
    instance->answerQuestion(true);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, Wait);
    QVERIFY(finished.first().at(1).toBool());
    QVERIFY(!refusedOnRelay(m_services->relay, genuine.seqid));
}

// A flood of fresh names first seen together takes its contact's places only, and those
// of its offers not on show stop waiting soon: a genuine sender that comes after it gets a
// place at once and, once the flood's gave way, is asked when the person answers the one
// question on show; on show, its offer waits past that short while.
void TestTransferState::genuineOfferAfterAFloodIsShown()
{
    constexpr int Flood = 40;
    constexpr int ContactWindowMs = 200;
    constexpr int UnseenMs = 1500;
    const QByteArray picture = "picture bytes";
    m_services->cloud.setReply("/files/f.jpg", FakeReply::file(picture));
    const QString url = m_services->cloud.baseUrl() + QStringLiteral("/files/f.jpg");
    CVDAppInstance *instance = startedInstance();
    instance->setAutoReceive(0);
    instance->setAutoOpen(false);
    auto phone = registerWithPhone(instance);
    QVERIFY(phone);
    CIMClient *book = instance->getMainController()->messageBook();
    // Both times are set before the flood is written, so that they apply to it from its first
    // offer.
    book->setContactWindow(ContactWindowMs);
    book->setUnseenOfferLifetime(UnseenMs);
    QStringList flood;
    for (int i = 0; i < Flood; ++i) {
        const P2pMessage offer = strangerOffer(QStringLiteral("made-up%1").arg(i), QStringLiteral("m%1.jpg").arg(i), url);
        flood << offer.seqid;
        phone->write(offer.toFrame().toUtf8());
    }
    QTRY_VERIFY_WITH_TIMEOUT(refusedOnRelay(m_services->relay, flood.last()), Wait);
    QVERIFY(instance->offerQuestion().contains(QStringLiteral("\"m0.jpg\"")));
    // Waits 200 + 750 = 950 ms. That is past the contact window, so the next sender is not counted
    // with the flood, but well before 1500 ms, so the flood still holds its places when the
    // genuine offer arrives.
    QTest::qWait(ContactWindowMs + UnseenMs / 2);
    const P2pMessage genuine = strangerOffer(QStringLiteral("friend"), QStringLiteral("f.jpg"), url, picture.size());
    phone->write(genuine.toFrame().toUtf8());
    QTRY_VERIFY_WITH_TIMEOUT(book->pendingEntry(genuine.seqid), Wait);
    QVERIFY(!refusedOnRelay(m_services->relay, genuine.seqid));
    // The flood's offers not on show give way; the one on show waits for its answer.
    auto floodGaveWay = [&] {
        // Starts at 1 because offer 0, m0.jpg, is on show and has to go on waiting. The others
        // have given way when they are gone from the book, no longer wait for the person, or have
        // expired.
        for (int i = 1; i < flood.size(); ++i) {
            const P2pPendingMessage *entry = book->pendingEntry(flood.at(i));
            if (entry && entry->state == P2pPendingMessage::WaitingForUser && !entry->expiry.hasExpired())
                return false;
        }
        return true;
    };
    QTRY_VERIFY_WITH_TIMEOUT(floodGaveWay(), Wait);
    QVERIFY(instance->offerQuestion().contains(QStringLiteral("\"m0.jpg\"")));
    // The genuine offer came about 950 ms after the flood, so its own time is not yet over when
    // the flood's runs out. Answering now puts it on show before it would lapse unseen.
    instance->answerQuestion(false);
    QVERIFY2(instance->offerQuestion().contains(QStringLiteral("\"f.jpg\"")), qPrintable(instance->offerQuestion()));
    // Now on show, it waits past the short while.
    QTest::qWait(UnseenMs + 50);
    QSignalSpy finished(instance, &CVDAppInstance::downloadFinish);
    // The answer comes 1550 ms after the question appeared, longer than an unseen offer lives. It
    // still leads to a download, so being on show has lengthened the offer's time.
    instance->answerQuestion(true);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, Wait);
    QVERIFY(finished.first().at(1).toBool());
}

// A few made-up names, first seen apart, fill every unpaired place and offer again as theirs
// expire: a genuine sender that comes after them still gets a place, keeps it while they go
// on offering, and is asked once the person has answered each of those names.
void TestTransferState::fewNamesLeaveAGenuineSenderAsked_data()
{
    QTest::addColumn<int>("names");
    QTest::newRow("four names") << 4;
    QTest::newRow("eight names") << 8;
}

void TestTransferState::fewNamesLeaveAGenuineSenderAsked()
{
    QFETCH(int, names);
    constexpr int UnseenMs = 2500;
    const QByteArray picture = "picture bytes";
    m_services->cloud.setReply("/files/f.jpg", FakeReply::file(picture));
    const QString url = m_services->cloud.baseUrl() + QStringLiteral("/files/f.jpg");
    CVDAppInstance *instance = startedInstance();
    instance->setAutoReceive(0);
    instance->setAutoOpen(false);
    auto phone = registerWithPhone(instance);
    QVERIFY(phone);
    CIMClient *book = instance->getMainController()->messageBook();
    // With a window of 0, names that arrive one after another are not grouped as one first
    // contact. Each gets places of its own, so a few names can fill the whole queue.
    book->setContactWindow(0);
    book->setUnseenOfferLifetime(UnseenMs);
    // Holds the seqids of the current batch only. It is cleared before each batch, so that
    // settled() does not ask about older offers that have expired and are neither waiting nor
    // refused.
    QStringList written;
    auto offer = [&](const QString &sender, const QString &file) {
        const P2pMessage made = strangerOffer(sender, file, url, picture.size());
        written << made.seqid;
        phone->write(made.toFrame().toUtf8());
        return made.seqid;
    };
    // Each offer of the last batch written is either waiting or refused.
    auto settled = [&] {
        return std::all_of(written.cbegin(), written.cend(), [&](const QString &seqid) {
            return book->pendingEntry(seqid) || refusedOnRelay(m_services->relay, seqid);
        });
    };
    // Each name offers as often as one unpaired sender may wait, taking turns: with four names,
    // made-up0 to made-up3, then made-up0 again. The batch is done when each offer is waiting or
    // refused.
    auto everyNameOffers = [&] {
        written.clear();
        for (int round = 0; round < CIMClient::UnpairedPlacesPerSender; ++round)
            for (int n = 0; n < names; ++n)
                offer(QStringLiteral("made-up%1").arg(n), QStringLiteral("m%1.jpg").arg(n));
        QTRY_VERIFY2_WITH_TIMEOUT(settled(), qPrintable(relayLog()), Wait);
    };
    everyNameOffers();
    // The names together have filled the queue to its limit, which is the situation a genuine
    // sender has to get through.
    QCOMPARE(book->pendingCount(), int(CIMClient::MaxWaitingUnpaired));
    // Waits 200 ms longer than an unseen offer lives, so the second batch meets places whose
    // offers have run out. The count after it is at the limit again and not above it.
    QTest::qWait(UnseenMs + 200);
    everyNameOffers();
    QCOMPARE(book->pendingCount(), int(CIMClient::MaxWaitingUnpaired));
    written.clear();
    // The queue is full at this moment, yet this offer has to get a place; settled() alone would
    // accept a refusal, so that is ruled out next.
    const QString genuine = offer(QStringLiteral("friend"), QStringLiteral("f.jpg"));
    QTRY_VERIFY_WITH_TIMEOUT(settled(), Wait);
    QVERIFY(!refusedOnRelay(m_services->relay, genuine));
    // Two more full batches try to push the waiting genuine offer out.
    everyNameOffers();
    everyNameOffers();
    QVERIFY(!refusedOnRelay(m_services->relay, genuine));
    int answered = 0;
    // Each "no" should deal with one name, so with four names at most four answers come before
    // f.jpg. A fifth ends the loop with answered at 5, and the check after it fails instead of the
    // loop running on.
    while (!instance->offerQuestion().contains(QStringLiteral("\"f.jpg\"")) && answered <= names) {
        // No question at all would mean that the genuine offer was lost from the queue.
        QVERIFY(!instance->offerQuestion().isEmpty());
        instance->answerQuestion(false);
        ++answered;
    }
    QVERIFY2(answered <= names, qPrintable(instance->offerQuestion()));
    QVERIFY(!book->pendingEntry(genuine)->expiry.hasExpired());
    QSignalSpy finished(instance, &CVDAppInstance::downloadFinish);
    instance->answerQuestion(true);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, Wait);
    QVERIFY(finished.first().at(1).toBool());
    QVERIFY(!refusedOnRelay(m_services->relay, genuine));
}

// From the question, the person refuses every unpaired offer: those waiting and those
// that come later, whoever sends them.
void TestTransferState::everyUnpairedOfferRefusedForTheRun()
{
    const QString url = m_services->cloud.baseUrl() + QStringLiteral("/files/p.jpg");
    CVDAppInstance *instance = startedInstance();
    instance->setAutoReceive(0);
    auto phone = registerWithPhone(instance);
    QVERIFY(phone);
    QStringList waiting;
    for (const char *sender : {"one", "two", "three"}) {
        const P2pMessage offer = strangerOffer(QString::fromLatin1(sender), QStringLiteral("p.jpg"), url);
        waiting << offer.seqid;
        phone->write(offer.toFrame().toUtf8());
    }
    QTRY_VERIFY2_WITH_TIMEOUT(instance->transferListModel()->rowCount() == 3, qPrintable(relayLog()), Wait);
    QVERIFY(!instance->offerQuestion().isEmpty());
    // Made only after the first question is up, so it counts new questions alone. Zero at the end
    // shows that neither the other waiting senders nor the later one raised any.
    QSignalSpy asked(instance, &CVDAppInstance::questionAsked);
    instance->refuseUnpairedOffers();
    for (const QString &seqid : qAsConst(waiting))
        QTRY_VERIFY_WITH_TIMEOUT(refusedOnRelay(m_services->relay, seqid), Wait);
    QCOMPARE(instance->offerQuestion(), QString());
    const P2pMessage later = strangerOffer(QStringLiteral("four"), QStringLiteral("p.jpg"), url);
    phone->write(later.toFrame().toUtf8());
    QTRY_VERIFY_WITH_TIMEOUT(refusedOnRelay(m_services->relay, later.seqid), Wait);
    QCOMPARE(instance->offerQuestion(), QString());
    QCOMPARE(asked.size(), 0);
}

void TestTransferState::refusedSendEndsWith500()
{
    // Set before the send, because the relay's reply to the exchange decides which way the picture
    // takes.
    m_services->relay.setExchangeStatus(405); // no direct link: the picture goes up first
    CVDAppInstance *instance = startedInstance();
    auto phone = registerWithPhone(instance);
    QVERIFY(phone);
    // Drops what the socket has received since it registered, so that the reader below begins with
    // what the send brings.
    phone->readAll();
    QTemporaryDir folder;
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString path = folder.filePath(QStringLiteral("red.png"));
    QVERIFY(picture.save(path));
    QSignalSpy ended(instance, &CVDAppInstance::iphoneSendEnd);
    instance->setCurrentTarget(QStringLiteral("phone"));
    instance->setFilePath(path);
    instance->sendSelectedFile();
    // The target is listed as soon as the send begins, before the phone has answered, so a refusal
    // later on does not depend on it.
    QCOMPARE(instance->recentTarget().first(), QStringLiteral("phone"));
    // The phone reads the offer and refuses it.
    P2pFrameReader reader;
    P2pMessage offer;
    bool offered = false;
    // The reader keeps state between calls, so a frame that arrives in pieces is put together over
    // several polls. Once the offer is found, the || stops further parsing, so a later frame
    // cannot overwrite it before it is answered.
    auto poll = [&] {
        for (const QByteArray &body : reader.feed(phone->readAll()))
            offered = offered || (offer.parse(body) && offer.method == P2pMessage::MethodSend);
        return offered;
    };
    QTRY_VERIFY_WITH_TIMEOUT(poll(), Wait);
    QCOMPARE(offer.file, QStringLiteral("red.png"));
    // The answer is made from the received offer, so that the instance can match it to the
    // transfer it started.
    phone->write(offer.makeAnswer(500, true).toFrame().toUtf8());
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, Wait);
    QCOMPARE(ended.first(), (QVariantList{QStringLiteral("iphoneSendEnd"), 500}));
    QCOMPARE(instance->transferListModel()->itemAt(0)->result, 500);
}

void TestTransferState::localAddressOutOfRange()
{
    CVDAppInstance *instance = startedInstance();
    // The text of the code names one of the machine's addresses, so without any there is nothing
    // to compare.
    if (instance->localIPList().isEmpty())
        QSKIP("this machine has no address other than loopback");
    const QString qrcode = instance->qrcodeString();
    QVERIFY(qrcode.endsWith(QStringLiteral("&account=anonymous")));
    QVERIFY(qrcode.contains(instance->localIPList().at(instance->localIPIndex()) + QStringLiteral(":9394")));
    QSignalSpy index(instance, &CVDAppInstance::localIPIndexChanged);
    // Three past the size is beyond the last valid index: with two addresses it asks for 5. The
    // change is signalled once, but the text of the code has to stay as it was, with an address
    // from the list.
    instance->setLocalIPIndex(instance->localIPList().size() + 3);
    QCOMPARE(index.size(), 1);
    QCOMPARE(instance->qrcodeString(), qrcode);
}

// The code carries a key only while the dialog is open, and each opening makes a different one, so
// a code seen earlier stops being of use.
void TestTransferState::phoneDialogShowsANewPairingKey()
{
    CVDAppInstance *instance = startedInstance();
    if (instance->localIPList().isEmpty())
        QSKIP("this machine has no address other than loopback");
    const QString keyField = QStringLiteral("&key=");
    QVERIFY(!instance->qrcodeString().contains(keyField));
    QSignalSpy changed(instance, &CVDAppInstance::qrcodeStringChanged);
    instance->setPhoneDialogOpen(true);
    // The signal is what makes a view draw the code again; one opening may cause only one.
    QCOMPARE(changed.size(), 1);
    const QString key = instance->getMainController()->pairingKey();
    QVERIFY(!key.isEmpty());
    QVERIFY(instance->qrcodeString().contains(keyField + key + QStringLiteral("&account=")));
    instance->setPhoneDialogOpen(false);
    QVERIFY(!instance->qrcodeString().contains(keyField));
    instance->setPhoneDialogOpen(true);
    QVERIFY(instance->qrcodeString().contains(keyField));
    // The first key is looked for in the second code. Not finding it shows that the key was made
    // anew and not just shown again.
    QVERIFY(!instance->qrcodeString().contains(key));
    instance->setPhoneDialogOpen(false);
}

void TestTransferState::automaticOpen_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("autoOpen");
    QTest::addColumn<bool>("success");
    QTest::addColumn<bool>("opened");
    // The paths in these rows are not created by the test, so whether a file counts as a picture
    // cannot depend on its contents here.
    QTest::newRow("picture") << "/r/p.jpg" << true << true << true;
    QTest::newRow("not a picture") << "/r/run.sh" << true << true << false;
    QTest::newRow("turned off") << "/r/p.jpg" << false << true << false;
    QTest::newRow("failed download") << "/r/p.jpg" << true << false << false;
}

void TestTransferState::automaticOpen()
{
    QFETCH(QString, file);
    QFETCH(bool, autoOpen);
    QFETCH(bool, success);
    QFETCH(bool, opened);
    CVDAppInstance *instance = startedInstance();
    OpeningWindow window;
    instance->setMainWindow(&window);
    instance->setAutoOpen(autoOpen);
    QSignalSpy finished(instance, &CVDAppInstance::downloadFinish);
    // The end of a download is reported directly, so this test needs no relay, phone or cloud
    // reply.
    instance->onDownloadFinish(QStringLiteral("g"), success, file);
    // The signal is sent within the call and in each row, a failed download included; only the
    // opening depends on the row.
    QCOMPARE(finished.size(), 1);
    // Lets a queued call to openDocument() arrive. Without it the rows that expect no opening
    // would pass before one could have been seen.
    QCoreApplication::processEvents();
    QCOMPARE(window.opened, opened ? QStringList{file} : QStringList());
    instance->setMainWindow(nullptr);
}

// The tests create widgets, so the main function has to come from QTEST_MAIN, which sets up a
// QApplication when the widgets module is in use. The moc file is included because the Q_OBJECT
// classes are defined in this source file.
QTEST_MAIN(TestTransferState)
#include "tst_transferstate.moc"
