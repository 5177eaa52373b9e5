/*
 * Runs the application singleton, the settings, the start-up login thread, the function parameters
 * and the update check against a fake web service whose replies each case sets. A networked case
 * starts a FakeBackEnd first, because that step replaces the settings singleton, and only then
 * fetches settings or instance. A canned reply travels through the real request code and ends in
 * signals, stored values and getters, which the cases read with spies. Between cases the user data
 * folder is wiped and the instance and settings are released, but the parameter and upgrade
 * singletons are not, so what they hold carries over to later cases.
 */
#include "MainWindowFixture.h"

#include "CFuncParamManage.h"
#include "CMainController.h"
#include "CPlatformAPI.h"
#include "CStartUpThread.h"
#include "CVDLocalizeManager.h"
#include "CVDTranslator.h"
#include "FakeCloudService.h"
#include "FileDownloadControllerInterface.h"
#include "FileUpdateRequestController.h"
#include "PlatformSysInfo.h"
#include "PrivateInstallation.h"
#include "upgradeBusinessImp.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QMutex>
#include <QSettings>
#include <QtTest>

#include <memory>

namespace {

// Milliseconds allowed for one network step. The Qt waits return as soon as their condition holds,
// so a generous limit costs time only when a case fails.
constexpr int Wait = 8000;
// Several cases search the captured log for this text to show that the token is not logged, so it
// must be a string that no unrelated message could contain.
const QString UserToken = QStringLiteral("USER-TOKEN-q7Zr");
const QString LoginRoute = QStringLiteral("/api/v1/pc/getUserInfo");
const QString ParamRoute = QStringLiteral("/api/v1/common/queryparambyname");
const QString UpgradeRoute = QStringLiteral("/upgradePackage/upgrade");
const QString PasswordLoginRoute = QStringLiteral("/api/v1/pc/pclogin");
const QString MessageRoute = QStringLiteral("/api/v1/user/message/getmessagelist");
// MD5 of "xyz", lower-case hexadecimal.
const QString XyzDigest = QStringLiteral("d16fb36f0911f878998c136191af705e");

// The fake service, and an installation of this test's own whose server addresses lead
// to it; the settings are made anew from it.
struct FakeBackEnd {
    // Members are destroyed in reverse order after the destructor body. The application folder is
    // therefore pointed back first, then the temporary folder is deleted, and the service goes
    // last.
    FakeCloudService fake;
    QTemporaryDir appDir;

    // Reports failure through the return value, and the callers wrap it in QVERIFY so that a case
    // ends here instead of going on against the default addresses. Pointers to the settings
    // fetched before this call must not be used after it.
    bool start()
    {
        if (!fake.start() || !PrivateInstallation::make(TestHelpers::runtimeDir(), appDir.path()))
            return false;
        QFile ini(appDir.filePath("setting/setting.ini"));
        if (!ini.open(QIODevice::ReadOnly))
            return false;
        QByteArray text = ini.readAll();
        ini.close();
        const QByteArray base = fake.baseUrl().toLatin1();
        // Both configured addresses, ports 8610 and 8611, become the single address of the fake,
        // so a request to either ends there. If the file held neither text, replace would change
        // nothing, and the comparison at the end would then fail for the back-end address.
        text.replace("http://127.0.0.1:8610", base).replace("http://127.0.0.1:8611", base);
        // The replacement can change the length of the text, so the file is truncated before
        // writing, and the number of bytes written is compared with the new size to catch a
        // partial write.
        if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate) || ini.write(text) != text.size())
            return false;
        // Closing flushes the buffered text. The settings object created below reads the
        // installation and could otherwise meet an empty or partial file.
        ini.close();
        // The existing settings object has to go before the folder is switched, because
        // GetInstance would otherwise return it with the old addresses.
        CVDAppSetting::ReleaseInstance();
        PlatformPaths::setApplicationDirForTesting(appDir.path());
        return CVDAppSetting::GetInstance()->getBackEndUrl() == fake.baseUrl();
    }
    // The settings made from this installation go with the test's cleanup.
    ~FakeBackEnd() { PlatformPaths::setApplicationDirForTesting(TestHelpers::runtimeDir()); }
};

// Stands in for the main window: records what the instance passes on.
class InstanceWindow : public QWidget
{
    Q_OBJECT

public:
    QList<QVariantList> processed;
    QList<QVariantList> userProcessed;

public slots:
    // This type is local to the test and QWidget has no such slots, so the instance can reach them
    // only by name through the meta-object. The names and parameter types are a contract: after a
    // rename the window would simply record nothing.
    void onImageProcessResult(int nType, int nCode, const QString &strFilePath, const QString &strUrl)
    {
        processed << QVariantList{nType, nCode, strFilePath, strUrl};
    }
    void onImageUserProcessResult(int nType, int nCode, const QJsonObject &arrParam)
    {
        // The object is flattened to compact JSON so that a whole call can be compared as one
        // list. For example, a result with url r.png is stored as {"url":"r.png"}.
        userProcessed << QVariantList{nType, nCode, QJsonDocument(arrParam).toJson(QJsonDocument::Compact)};
    }
};

// Records the downloads it is handed.
class RecordingDownloads : public FileDownloadControllerInterface
{
public:
    struct Task {
        QString path;
        QString url;
        QVariantMap params;
    };
    QList<Task> tasks;

    void addTask(const QString &filePath, const QString &url, const QVariantMap &params) override
    {
        // The task is only noted. No transfer starts and no completion is reported, so a task
        // stays listed for as long as the recorder lives.
        tasks << Task{filePath, url, params};
    }
    void stopTask(const QString &) override {}
    void setRequestHeaders(const std::map<QString, QString> &) override {}
    bool hasTask(const QString &filePath) override
    {
        // A task is recognised by its target path alone. The same file offered from a different
        // address counts as already present.
        return std::any_of(tasks.begin(), tasks.end(), [&](const Task &t) { return t.path == filePath; });
    }
};

// The running version with its build number raised by one.
QString nextBuild()
{
    QStringList parts = PlatformSysInfo::appFileVersion().split('.');
    // The part is raised as a number, so 99 becomes 100. A part that is not a number converts to 0
    // and would become 1.
    parts[3] = QString::number(parts[3].toLongLong() + 1);
    return parts.join('.');
}

// Keeps every message of its lifetime and passes each on.
class MessageCapture
{
public:
    MessageCapture() { previous = qInstallMessageHandler(&MessageCapture::handle); }
    ~MessageCapture() { qInstallMessageHandler(previous); }
    static QString text()
    {
        QMutexLocker lock(&mutex);
        return messages.join('\n');
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        {
            // The lock covers only the append and is released before the earlier handler runs.
            // QMutex is not recursive, so a handler that logged something itself would otherwise
            // block here for good.
            QMutexLocker lock(&mutex);
            messages << message;
        }
        previous(type, context, message);
    }
    // Qt takes a plain function pointer as message handler, so the state has to be static. Only
    // one capture may be alive at a time: a second would store handle as its own predecessor, and
    // each message would then call it without end.
    static inline QtMessageHandler previous = nullptr;
    static inline QMutex mutex;
    // The list is not emptied when a capture ends, so later captures also see earlier messages.
    // The cases use it only to check that a secret is absent, and for that the longer list is
    // merely stricter.
    static inline QStringList messages;
};

// Text that does not parse, or whose top level is not an array, gives an empty array. A typing
// error in a test literal would therefore look like a reply without entries.
QJsonArray jsonArray(const char *text)
{
    return QJsonDocument::fromJson(text).array();
}

} // namespace

// Records the folders handed to the desktop.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    // Registered with QDesktopServices under the name "open" and looked up as text, so the name
    // and the single QUrl parameter must stay as they are.
    void open(const QUrl &url) { urls << url; }
};

// Qt Test runs the private slots in the order of their declaration, and a slot ending in _data
// supplies the rows for the slot of the same name. The init and cleanup slots surround each row,
// so no row sees the stored settings of the one before.
class TestAppInstance : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { prepareApplicationFolders(); }

    // The folder is wiped before a case and not at its end, because releasing the instance still
    // writes pending values. Deleting first and releasing afterwards could bring the files back.
    void init() { QDir(userDataPath()).removeRecursively(); }

    void cleanup()
    {
        // The instance goes before the settings, since its release still stores values. This also
        // runs after a failed check has left the case early. Locals of the case, such as a
        // FakeBackEnd, are already destroyed by then.
        CVDAppInstance::ReleaseInstance();
        CVDAppSetting::ReleaseInstance();
    }

    void singleton()
    {
        CVDAppInstance *first = CVDAppInstance::GetInstance();
        QCOMPARE(CVDAppInstance::GetInstance(), first);
        CVDAppInstance::ReleaseInstance();
        // A second release with no object left must do nothing. The cases that release the
        // instance themselves rely on this, because cleanup releases it again.
        CVDAppInstance::ReleaseInstance();
        // Only non-null is checked. The allocator may hand out the old address again, so a
        // comparison with the first pointer would prove nothing.
        QVERIFY(CVDAppInstance::GetInstance());
    }

    void constructionDoesNotInitialise()
    {
        // Creation and start-up are two steps: before init there is no platform object, no version
        // text and no running message poll. Code that fetches the instance early has to allow for
        // a null platform object.
        CVDAppInstance *instance = CVDAppInstance::GetInstance();
        QCOMPARE(instance->getPlatformAPI(), nullptr);
        QCOMPARE(instance->appVersion(), QString());
        QCOMPARE(instance->localIPIndex(), -1);
        QVERIFY(!instance->messagePollTimer().isActive());
    }

    void transferSettingsDefaults()
    {
        CVDAppInstance *instance = CVDAppInstance::GetInstance();
        // The spy is attached between construction and init because the version is announced from
        // within init, so a later spy would miss the signal.
        QSignalSpy version(instance, &CVDAppInstance::appVersionChanged);
        instance->init();
        QCOMPARE(version.size(), 1);
        QCOMPARE(instance->appVersion(), QStringLiteral("V "));
        // The user data folder was wiped before this case, so these values come from the defaults
        // for absent entries: 2 for automatic receiving and true for automatic opening.
        QCOMPARE(instance->autoReceive(), 2);
        QCOMPARE(instance->autoOpen(), true);
        QCOMPARE(instance->recentTarget(), QStringList());
        QCOMPARE(instance->property("forMobileDevice").toBool(), false);
        QCOMPARE(instance->getBackEndSource(), QStringLiteral("31"));
        QCOMPARE(instance->currentSendType(), 0);

        const QString path = CVDAppSetting::GetInstance()->getConfigPath();
        CVDAppInstance::ReleaseInstance(); // writes the pending values
        QSettings file(path, QSettings::IniFormat);
        QCOMPARE(file.value("transfer/autoreceive").toInt(), 2);
        QCOMPARE(file.value("transfer/autoopen").toBool(), true);
        // The file later carries the account token: owner only.
        QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup
                                                   | QFile::WriteOther),
                 QFile::Permissions());
    }

    void storedTransferValues()
    {
        const QString path = CVDAppSetting::GetInstance()->getConfigPath();
        {
            // The inner scope ends before the instance is made, and the destructor of QSettings
            // writes the values out. The instance reads them during init.
            QSettings file(path, QSettings::IniFormat);
            // The stored list is split at colons and empty parts are dropped. This text splits
            // into a, an empty part, b and another empty part, which leaves a and b.
            file.setValue("transfer/recenttarget", "a::b:");
            // This value and the next differ from the defaults 2 and true, so the case cannot pass
            // with an instance that ignores the file.
            file.setValue("transfer/autoreceive", 0);
            file.setValue("transfer/autoopen", false);
        }
        CVDAppInstance *instance = CVDAppInstance::GetInstance();
        instance->init();
        QCOMPARE(instance->recentTarget(), (QStringList{"a", "b"}));
        QCOMPARE(instance->autoReceive(), 0);
        QCOMPARE(instance->autoOpen(), false);
    }

    // A crash between the scratch write and its rename left these; they may hold the token.
    void scratchLeftoversAreRemovedAtStart()
    {
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        const QString transfer = setting->getConfigPath();
        const QString config = setting->getUserSettingPath();
        // The wiped user data folder may not exist yet, and QFile does not create missing folders
        // when it opens a file for writing.
        QDir().mkpath(QFileInfo(transfer).absolutePath());
        // A leftover is recognised by the full settings file name followed by a dot and exactly
        // six letters or digits.
        const QStringList leftovers{transfer + ".aB3xY9", config + ".Q1w2E3"};
        // Near misses that have to survive: a suffix of three characters, one of seven and one of
        // five. A looser match would delete files that belong to somebody else, such as a backup.
        const QStringList kept{transfer + ".bak", transfer + ".aB3xY9z", config + ".12345"};
        for (const QString &path : leftovers + kept) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[transfer]\ntoken=left\n");
        }
        CVDAppInstance::GetInstance()->init();
        for (const QString &path : leftovers)
            QVERIFY2(!QFileInfo::exists(path), qPrintable(path));
        for (const QString &path : kept)
            QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    }

    void timersAndServices()
    {
        CVDAppInstance *instance = CVDAppInstance::GetInstance();
        instance->init();
        // The box timer is single-shot with a delay of 100 ms, so a message appears slightly after
        // the event that caused it. The waits in the login cases are chosen to be longer than
        // this.
        QCOMPARE(instance->messageBoxTimer().interval(), 100);
        QVERIFY(instance->messageBoxTimer().isSingleShot());
        QVERIFY(!instance->messageBoxTimer().isActive());
        // Here -1 means that the service has not given an interval. The poll still runs, with the
        // fallback of 600000 ms, which is ten minutes.
        QCOMPARE(instance->messagePollInterval(), -1);
        QCOMPARE(instance->messagePollTimer().interval(), 600000);
        QVERIFY(instance->messagePollTimer().isActive());

        // The controllers built so far: the platform services object.
        QVERIFY(qobject_cast<CPlatformAPI *>(instance->getPlatformAPI()));
        QVERIFY(instance->transferSettings());
        QVERIFY(QDir(instance->downloadFolder()).exists());

        // The last address is selected at the start. With an empty list the expression gives -1,
        // so the check also holds on a machine without a network.
        QCOMPARE(instance->localIPIndex(), instance->localIPList().size() - 1);
        QVERIFY(!instance->localIPList().contains("127.0.0.1"));
    }

    void writesEmitOnlyOnChange()
    {
        CVDAppInstance *instance = CVDAppInstance::GetInstance();
        instance->init();
        QSignalSpy target(instance, &CVDAppInstance::currentTargetChanged);
        instance->setProperty("currentTarget", "phone");
        // The second write of the same value must stay silent. The count of one also shows that
        // the property is declared, because a misspelt name would only create a dynamic property
        // and emit nothing.
        instance->setProperty("currentTarget", "phone");
        QCOMPARE(target.size(), 1);
        QSignalSpy open(instance, &CVDAppInstance::autoOpenChanged);
        // True is already the default after init, so this write changes nothing and must not be
        // announced.
        instance->setProperty("autoOpen", true);
        QCOMPARE(open.size(), 0);
    }

    void translatorGoesLastAndTheEngineLetsGo()
    {
        CVDAppInstance::GetInstance()->init();
        // The manager keeps the translator as a pointer and cleanup does not touch the manager.
        // The release of the instance therefore has to take the pointer out, or the manager would
        // go on using it afterwards.
        CVDLocalizeManager::GetInstance()->setLocalizeInterface(CVDTranslator::GetInstance());
        CVDAppInstance::ReleaseInstance();
        QCOMPARE(CVDLocalizeManager::GetInstance()->getLocalizeInterface(), nullptr);
    }

    // Runs first of the cases with a fake: the manager is made once per process and keeps
    // the address it was made with.
    void functionParameters()
    {
        FakeBackEnd backEnd;
        QVERIFY(backEnd.start());
        // Code 1 marks a refusal. The reply is set before the load so that neither query can be
        // answered with anything else.
        backEnd.fake.setReply(ParamRoute, FakeReply::json(R"({"code":1,"result":"refused"})"));
        CFuncParamManage *params = CFuncParamManage::GetInstance();
        QSignalSpy finished(params, &CFuncParamManage::loadSysFuncParamFinished);
        params->loadSysFuncParam();
        // This waits for the arrival of the two requests and not for the handling of their
        // replies, which is why a pause follows before the check that nothing changed.
        QVERIFY(backEnd.fake.waitForRequests(ParamRoute, 2, Wait));
        QStringList asked;
        for (const FakeRequest &request : backEnd.fake.requestsTo(ParamRoute))
            asked << request.queryValue("name") + "/" + request.queryValue("systype");
        // The two queries may arrive in either order, so the list is sorted before it is compared.
        asked.sort();
        QCOMPARE(asked, (QStringList{"aifunctions/5", "airttimer/3"}));
        // Refused replies change nothing.
        QTest::qWait(300);
        QCOMPARE(finished.size(), 0);
        QCOMPARE(params->getCount(), 0);
        QCOMPARE(params->getFuncConfigByName("aitext"), nullptr);
        QVERIFY(!params->getFuncEnable("aitext"));

        // The handler is called directly with code 0. Entries named aifunctions are stored under
        // their instruct text and airttimer under its own name, with "interval" playing no part.
        // The unknown name ends up under the empty key, where its value 7 is found below.
        params->onGetSysFuncParam(0, jsonArray(R"([
            {"name":"aifunctions","instruct":"aitext","value":"3","memo":"m"},
            {"name":"aifunctions","instruct":"aipoetry","value":"x"},
            {"name":"airttimer","instruct":"interval","value":"15"},
            {"name":"somethingelse","value":"7"}])"));
        QCOMPARE(finished.size(), 1);
        QVERIFY(params->getFuncEnable("aitext"));
        QCOMPARE(params->getFuncDetail("aitext"), QStringLiteral("aitext"));
        QCOMPARE(params->getFuncMemo("aitext"), QStringLiteral("m"));
        // The value "x" is not a number and so does not enable the function, whereas "3" and "15"
        // do.
        QVERIFY(!params->getFuncEnable("aipoetry"));
        QCOMPARE(params->getFuncValue("airttimer"), QStringLiteral("15"));
        QVERIFY(params->getFuncEnable("airttimer"));
        QCOMPARE(params->getFuncValue(QString()), QStringLiteral("7"));

        // A later reply replaces the keys it names and keeps the others; a failed one or
        // one without entries does nothing.
        params->onGetSysFuncParam(0, jsonArray(R"([{"name":"aifunctions","instruct":"aitext","value":"0"},
                                                  {"name":"aifunctions","instruct":"aitext","value":"2"}])"));
        // The reply names the same key twice and the later entry wins: "0" would disable the
        // function, and the "2" after it enables it.
        QVERIFY(params->getFuncEnable("aitext"));
        // An entry is replaced as a whole. The new one has no memo, so the earlier "m" is gone and
        // is not merged in.
        QCOMPARE(params->getFuncMemo("aitext"), QString());
        QCOMPARE(params->getFuncValue("airttimer"), QStringLiteral("15"));
        params->onGetSysFuncParam(-1, jsonArray(R"([{"name":"airttimer","value":"1"}])"));
        params->onGetSysFuncParam(0, QJsonArray());
        // Two signals in all, from the two good replies. The failed reply and the empty one must
        // not announce anything.
        QCOMPARE(finished.size(), 2);
        // The four keys are aitext, aipoetry, airttimer and the empty one. The repeated aitext
        // entries did not add to the count.
        QCOMPARE(params->getCount(), 4);
    }

    void autoLogin_data()
    {
        QTest::addColumn<QString>("autoLogin");
        QTest::addColumn<QString>("token");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("sent");
        // The login dialog is expected when no login could be tried or the service refused the
        // token. An unusable answer or a lost connection opens none, so a brief outage does not
        // push the user into a new login.
        QTest::addColumn<int>("dialogs");
        QTest::addColumn<bool>("logon");
        QTest::addColumn<QString>("account");

        // The reply has no nick name and carries a flag of the wrong type. Neither may stop the
        // login, and the user name stored earlier has to remain.
        const FakeReply accepted = FakeReply::json(
            R"({"code":0,"data":{"account":"acc9","userId":42,"flag":"wrong type","createTime":"2026-02-03"}})");
        FakeReply dropped;
        dropped.delivery = FakeReply::Delivery::DropAfter;
        QTest::newRow("automatic login off") << "n" << UserToken << accepted << false << 1 << false << "";
        QTest::newRow("no saved token") << "y" << "" << accepted << false << 1 << false << "";
        QTest::newRow("accepted without nick name") << "y" << UserToken << accepted << true << 0 << true << "acc9";
        QTest::newRow("refused") << "y" << UserToken << FakeReply::json(R"({"code":401,"result":"expired"})") << true
                                 << 1 << false << "";
        // A code sent as the text "0" is not the number 0, so this is neither a success nor a
        // refusal. The account x must not be taken over.
        QTest::newRow("code as text") << "y" << UserToken << FakeReply::json(R"({"code":"0","data":{"account":"x"}})")
                                      << true << 0 << false << "";
        QTest::newRow("not JSON") << "y" << UserToken << FakeReply::bytes("<html>", "text/html") << true << 0 << false
                                  << "";
        QTest::newRow("no answer") << "y" << UserToken << dropped << true << 0 << false << "";
        FakeReply cut = accepted;
        // A reply that breaks off early is handled like no answer at all: no login, no dialog, and
        // the saved token is kept.
        cut.delivery = FakeReply::Delivery::CutShort;
        cut.cutBy = 4;
        QTest::newRow("cut short") << "y" << UserToken << cut << true << 0 << false << "";
        QTest::newRow("array") << "y" << UserToken << FakeReply::json("[0]") << true << 0 << false << "";
        QTest::newRow("no data") << "y" << UserToken << FakeReply::json(R"({"code":0})") << true << 0 << false << "";
        QTest::newRow("data of wrong type") << "y" << UserToken << FakeReply::json(R"({"code":0,"data":[{"account":"a"}]})")
                                            << true << 0 << false << "";
    }

    void autoLogin()
    {
        QFETCH(QString, autoLogin);
        QFETCH(QString, token);
        QFETCH(FakeReply, reply);
        QFETCH(bool, sent);
        QFETCH(int, dialogs);
        QFETCH(bool, logon);
        QFETCH(QString, account);
        // Declared first and therefore destroyed last, so messages from starting and stopping the
        // back end are recorded too.
        MessageCapture capture;
        FakeBackEnd backEnd;
        QVERIFY(backEnd.start());
        backEnd.fake.setReply(LoginRoute, reply);
        // Fetched only after the back end has started, because starting it releases the previous
        // settings object.
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        setting->setAutoLogin(autoLogin);
        setting->setUserToken(token);
        setting->setUserName("before");
        QSignalSpy dialog(setting, &CVDAppSetting::showLoginDialog);
        QWidget window;
        CStartUpThread thread;
        thread.setMainWindow(&window);
        thread.start();
        // The wait keeps the event loop of this thread running. A plain blocking wait on the
        // thread would hold up anything queued to this thread in the meantime.
        QVERIFY(QTest::qWaitFor([&] { return thread.isFinished(); }, Wait));
        QCoreApplication::processEvents(); // the settings' writes from the thread

        // The network layer may send once more when the connection drops.
        QCOMPARE(!backEnd.fake.requestsTo(LoginRoute).isEmpty(), sent);
        if (sent) {
            // Only the first request is examined, since a dropped connection can lead to a repeat.
            // The token travels in the query, and the body is an empty JSON object.
            const FakeRequest request = backEnd.fake.requestsTo(LoginRoute).first();
            QCOMPARE(request.method, QByteArray("POST"));
            QCOMPARE(request.queryValue("token"), UserToken);
            QCOMPARE(request.body, QByteArray("{}"));
        }
        // The signal can come from the other thread and arrive through the event loop, so the
        // count is retried instead of read once. For the rows that expect 0 the comparison passes
        // at once.
        QTRY_COMPARE(dialog.size(), dialogs);
        QCOMPARE(setting->getUserLogon(), logon);
        QCOMPARE(setting->getAccountNo(), account);
        if (logon) {
            QCOMPARE(setting->getUserName(), QStringLiteral("before")); // no nick name sent
            QCOMPARE(setting->getUserId(), 42);
            QCOMPARE(setting->getRegisterTime(), QStringLiteral("2026-02-03"));
        }
        QVERIFY(!MessageCapture::text().contains(UserToken));
        // A refusal forgets the token; other failures keep it for the next start.
        const bool refused = QByteArray(QTest::currentDataTag()) == "refused";
        QCOMPARE(setting->getUserRealToken(), refused ? QString() : token);
    }

    void stopDuringLoginReturnsPromptly()
    {
        FakeBackEnd backEnd;
        QVERIFY(backEnd.start());
        // The reply is held back, so the thread is certain to be waiting for its answer when it is
        // told to stop.
        backEnd.fake.holdNext(LoginRoute);
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        setting->setAutoLogin("y");
        setting->setUserToken(UserToken);
        QWidget window;
        CStartUpThread thread;
        thread.setMainWindow(&window);
        thread.start();
        QVERIFY(backEnd.fake.waitForRequests(LoginRoute, 1, Wait));
        QElapsedTimer clock;
        clock.start();
        // Stop has to break off the pending request and wait for the thread to end. A stop that
        // let the request run on would not finish here, since the reply is released only
        // afterwards.
        thread.stop();
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(thread.isFinished());
        backEnd.fake.release(LoginRoute);
        // The released reply gets a moment to arrive. A late answer must not log the user in once
        // the thread has been stopped.
        QTest::qWait(100);
        QVERIFY(!setting->getUserLogon());
        QCOMPARE(setting->getAccountNo(), QString());
    }

    void newerVersion_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("newer");
        QTest::newRow("higher build") << "2.3.4.101" << true;
        // The first two parts are not compared: 9.9 against 2.3 makes no difference while the
        // third parts agree and build 101 is above 100.
        QTest::newRow("first parts ignored") << "9.9.4.101" << true;
        // Builds are compared as numbers, so 20 is below 100. A comparison as text would put "20"
        // after "100" and offer an older build.
        QTest::newRow("lower build, longer text") << "2.3.4.20" << false;
        QTest::newRow("same build") << "2.3.4.100" << false;
        // The third part has to be equal. With 5 against 4 the build number is not considered,
        // although 101 is higher.
        QTest::newRow("third part differs") << "2.3.5.101" << false;
        QTest::newRow("three parts") << "2.3.4" << false;
        QTest::newRow("build not a number") << "2.3.4.abc" << false;
        QTest::newRow("empty") << "" << false;
    }

    void newerVersion()
    {
        QFETCH(QString, server);
        QFETCH(bool, newer);
        // The order of the arguments matters: the version offered by the server comes first and
        // the running one second.
        QCOMPARE(upgradeBusinessImp::isNewVersion(server, QStringLiteral("2.3.4.100")), newer);
    }

    void updateCheckDownloadsInstaller()
    {
        FakeBackEnd backEnd;
        QVERIFY(backEnd.start());
        // The fake puts its own address in place of %BASE%, as the comparison of the queued
        // address below shows. The empty EReadme leads to the fallback text "no information".
        const QJsonObject data{{"versionNum", nextBuild()},
                               {"versionMsg", "fixes"},
                               {"EReadme", ""},
                               {"update", 1},
                               {"url", "%BASE%/upgrade/inkvane-setup.run?sig=1"}};
        backEnd.fake.setReply(UpgradeRoute, FakeReply::envelope(0, data));
        RecordingDownloads downloads;
        upgradeBusinessImp *upgrade = upgradeBusinessImp::GetInstance();
        upgrade->setDownloadController(&downloads);
        // The upgrade singleton outlives this case and holds a pointer to the local recorder. The
        // guard clears it even when a check fails, and because it is declared after the recorder
        // it runs before the recorder is destroyed.
        auto restore = qScopeGuard([upgrade] { upgrade->setDownloadController(nullptr); });

        QCOMPARE(upgrade->checkUpgradeInfo(), upgradeBusinessImp::CheckDownloading);
        // The task may be handed over after the check has returned, so the count is retried.
        QTRY_COMPARE(downloads.tasks.size(), 1);
        const FakeRequest request = backEnd.fake.requestsTo(UpgradeRoute).first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.queryValue("versionNum"), PlatformSysInfo::appFileVersion());
        QCOMPARE(request.queryValue("osType"), upgradeBusinessImp::getOsType());
        QCOMPARE(request.queryValue("source"), QStringLiteral("31"));
        // The local file name is taken from the path of the address without its query, so ?sig=1
        // is not part of it. The address that is queued keeps the query, as the next check shows.
        QCOMPARE(downloads.tasks.first().path, upgradeBusinessImp::upgradeFolder() + "inkvane-setup.run");
        QCOMPARE(downloads.tasks.first().url, backEnd.fake.baseUrl() + "/upgrade/inkvane-setup.run?sig=1");
        QCOMPARE(downloads.tasks.first().params,
                 (QVariantMap{{"obj_id", 0}, {"imageType", "upgrade"}}));
        QVERIFY(QDir(upgradeBusinessImp::upgradeFolder()).exists());
        QCOMPARE(upgrade->newVersion(), nextBuild());
        QCOMPARE(upgrade->updateNote(), QStringLiteral("fixes"));
        QCOMPARE(upgrade->releaseNote(), QStringLiteral("no information"));

        // The same installer again: nothing more is queued.
        QCOMPARE(upgrade->checkUpgradeInfo(), upgradeBusinessImp::CheckDownloading);
        QTest::qWait(50);
        QCOMPARE(downloads.tasks.size(), 1);
    }

    void updateCheckRefusals_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("result");
        // Takes a JSON value and not a string, so that one helper can also offer an address of the
        // wrong type, such as the number 7. The version is newer in each offer, which leaves the
        // address as the only reason for a refusal.
        const auto offer = [](const QJsonValue &url) {
            return FakeReply::envelope(0, QJsonObject{{"versionNum", nextBuild()}, {"url", url}});
        };
        QTest::newRow("redirect loop") << FakeReply::redirect("/loop") << int(upgradeBusinessImp::CheckNotReached);
        QTest::newRow("not newer") << FakeReply::envelope(0, QJsonObject{{"versionNum", "0.0.0.1"}})
                                   << int(upgradeBusinessImp::CheckUpToDate);
        // The version is newer, but the code in the envelope is 5. The code is decisive, and the
        // result is "not reached" instead of an update.
        QTest::newRow("code not 0") << FakeReply::envelope(5, QJsonObject{{"versionNum", nextBuild()}})
                                    << int(upgradeBusinessImp::CheckNotReached);
        // This row and the next two each lack something a download needs: a slash to find the file
        // name behind, an http scheme, and a file name after the last slash.
        QTest::newRow("address without slash") << offer("setup.run") << int(upgradeBusinessImp::CheckNotReached);
        QTest::newRow("not http") << offer("ftp://127.0.0.1/setup.run") << int(upgradeBusinessImp::CheckNotReached);
        QTest::newRow("no file name") << offer("%BASE%/upgrade/") << int(upgradeBusinessImp::CheckNotReached);
        QTest::newRow("url of wrong type") << offer(7) << int(upgradeBusinessImp::CheckNotReached);
        QTest::newRow("HTML") << FakeReply::bytes("<html></html>", "text/html")
                              << int(upgradeBusinessImp::CheckNotReached);
        QTest::newRow("array") << FakeReply::json("[1,2]") << int(upgradeBusinessImp::CheckNotReached);
        FakeReply cut = FakeReply::envelope(0, QJsonObject{{"versionNum", nextBuild()}});
        cut.delivery = FakeReply::Delivery::CutShort;
        cut.cutBy = 5;
        QTest::newRow("cut short") << cut << int(upgradeBusinessImp::CheckNotReached);
    }

    void updateCheckRefusals()
    {
        QFETCH(FakeReply, reply);
        QFETCH(int, result);
        FakeBackEnd backEnd;
        QVERIFY(backEnd.start());
        backEnd.fake.setReply(UpgradeRoute, reply);
        RecordingDownloads downloads;
        upgradeBusinessImp *upgrade = upgradeBusinessImp::GetInstance();
        upgrade->setDownloadController(&downloads);
        auto restore = qScopeGuard([upgrade] { upgrade->setDownloadController(nullptr); });
        QCOMPARE(int(upgrade->checkUpgradeInfo()), result);
        // A download might be queued only after the check has returned, so the loop runs for a
        // moment before the list is expected to be empty.
        QTest::qWait(50);
        QCOMPARE(downloads.tasks.size(), 0);
        // Only requests to /loop are counted. The first request went to the upgrade route, so the
        // number equals the redirects that were followed before the check gave up.
        if (QByteArray(QTest::currentDataTag()) == "redirect loop")
            QCOMPARE(backEnd.fake.requestsTo("/loop").size(), FileUpdateRequestController::MaxRedirects);
    }

    void startUpgradeShowsTheInstaller()
    {
        QTemporaryDir outside;
        const QString folder = userDataPath() + "upgrade/";
        // mkpath creates the upgrade folder as well as the subfolder, and the files written below
        // depend on both.
        QVERIFY(QDir().mkpath(folder + "keep"));
        // The file closes when the helper returns, so its content is on disk before the upgrade
        // starts to look at the folder.
        auto write = [](const QString &path) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
        };
        QVERIFY(write(folder + "setup.run"));
        QVERIFY(write(folder + "old-setup.run"));
        QVERIFY(write(folder + "keep/inner.txt"));
        QVERIFY(write(outside.filePath("target.txt")));
        // The link inside the upgrade folder points to a file outside it. Clearing the folder may
        // remove the link but must not follow it and delete the target.
        QVERIFY(QFile::link(outside.filePath("target.txt"), folder + "link.txt"));
        CVDAppInstance *instance = CVDAppInstance::GetInstance();
        QSignalSpy shown(instance, &CVDAppInstance::showMessageDialog);
        UrlRecorder opened;
        QDesktopServices::setUrlHandler("file", &opened, "open");
        // The handler refers to a local object, so it is removed even when a check fails.
        // Otherwise a later file address would be sent to a destroyed recorder.
        auto restore = qScopeGuard([] { QDesktopServices::unsetUrlHandler("file"); });

        // Other files in the upgrade folder are deleted, while the named installer and the
        // subfolder with its content stay. The installer is not run: its folder is opened and a
        // message says where it is.
        instance->StartUpgrade(folder + "setup.run");
        QVERIFY(QFile::exists(folder + "setup.run"));
        QVERIFY(QFile::exists(folder + "keep/inner.txt"));
        QVERIFY(!QFile::exists(folder + "old-setup.run"));
        // Asks about the link itself. An existence check follows the link, so it would answer for
        // the target instead.
        QVERIFY(!QFileInfo(folder + "link.txt").isSymLink());
        QVERIFY(QFile::exists(outside.filePath("target.txt")));
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.first().at(1).toString().startsWith("downloaded to "));
        QCOMPARE(opened.urls, (QList<QUrl>{QUrl::fromLocalFile(QDir(folder).absolutePath())}));
        // Nothing quit: the event loop still runs.
        bool ran = false;
        QTimer::singleShot(0, [&ran] { ran = true; });
        QTRY_VERIFY(ran);
    }

    void relayCarriesTheTokenOfTheMoment()
    {
        MessageCapture capture;
        FakeBackEnd backEnd;
        QVERIFY(backEnd.start());
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        // As long as nobody is logged on, requests carry this token. It is set before init because
        // init already sends queries of its own.
        setting->setSysInfoToken("DEVICE-TOKEN-4c");
        CVDAppInstance *instance = CVDAppInstance::GetInstance();
        instance->init();
        const QString styles = "/api/v2/tool/ai/style/queryall";
        QSignalSpy replies(instance, &CVDAppInstance::replyAIGCStyleList);
        instance->doGetAIGCStyleList();
        QVERIFY(backEnd.fake.waitForRequests(styles, 1, Wait));
        // The call passed no argument, so the text comes from the default of the parameter. The
        // second call passes "other" and that value is looked for instead.
        QVERIFY(backEnd.fake.requestsTo(styles).first().raw().contains("inkvane"));
        QCOMPARE(backEnd.fake.requestsTo(styles).first().queryValue("token"), QStringLiteral("DEVICE-TOKEN-4c"));
        QTRY_COMPARE_WITH_TIMEOUT(replies.size(), 1, Wait);

        setting->setUserToken(UserToken);
        // Token and state change after the first request, with no new init. The second request
        // must carry the user token, which shows that the token is read for each request and not
        // kept from the start.
        setting->setUserLogon(true);
        instance->doGetAIGCStyleList("other");
        QVERIFY(backEnd.fake.waitForRequests(styles, 2, Wait));
        QCOMPARE(backEnd.fake.requestsTo(styles).at(1).queryValue("token"), UserToken);
        QVERIFY(backEnd.fake.requestsTo(styles).at(1).raw().contains("other"));
        // The instance's own parameter query at start, after the AI controller's two.
        QVERIFY(backEnd.fake.waitForRequests(ParamRoute, 3, Wait));
        QStringList names;
        QString timerSystype;
        // The queries arrive in no fixed order. The loop collects the names for a sorted
        // comparison and picks out the type sent with messagetimer on the way.
        for (const FakeRequest &request : backEnd.fake.requestsTo(ParamRoute)) {
            names << request.queryValue("name");
            if (names.last() == QLatin1String("messagetimer"))
                timerSystype = request.queryValue("systype");
        }
        names.sort();
        QCOMPARE(names, (QStringList{"ai_model", "aiparam", "messagetimer"}));
        QCOMPARE(timerSystype, QStringLiteral("5"));
        // The platform bridge's upload reaches the service through the instance.
        QTemporaryDir dir;
        // The upload reads a file from disk, so a small but real image is saved first.
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(dir.filePath("p.png")));
        instance->getPlatformAPI()->uploadPublishedPict("png", dir.filePath("p.png"));
        QVERIFY(backEnd.fake.waitForRequests("/api/v4/album/photo/getuptoken", 1, Wait));
        // Gives the reply to the upload query time to be handled, so that messages logged on that
        // path are captured before the search for the tokens.
        QTest::qWait(200);
        QVERIFY(!MessageCapture::text().contains(UserToken));
        QVERIFY(!MessageCapture::text().contains("DEVICE-TOKEN-4c"));
    }

    void parameterWalk_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("emitted");
        // In milliseconds, while the service sends seconds. The value -1 means that the interval
        // stays unset and the timer keeps its fallback.
        QTest::addColumn<int>("interval");
        // The walk through the reply ends at the first name that is relayed. The timer entry
        // behind it is not read, so the interval stays at -1 in spite of its value 20.
        QTest::newRow("stops at a relayed name")
            << QByteArray(R"([{"name":"activitie"},{"name":"messagetimer","value":"20"}])") << 0 << 1 << -1;
        QTest::newRow("timer only") << QByteArray(R"([{"name":"messagetimer","value":"20"}])") << 0 << 0 << 20000;
        // The timer entry is used up without ending the walk: 30 seconds give 30000 ms, and the
        // following name is still relayed.
        QTest::newRow("timer then relayed")
            << QByteArray(R"([{"name":"messagetimer","value":"30"},{"name":"aiparam"}])") << 0 << 1 << 30000;
        QTest::newRow("one second: the floor") << QByteArray(R"([{"name":"messagetimer","value":"1"}])") << 0 << 0 << 10000;
        // Nine seconds would be 9000 ms and are raised to the lower limit of 10000 ms. Zero and
        // negative values are not raised but ignored.
        QTest::newRow("just under the floor") << QByteArray(R"([{"name":"messagetimer","value":"9"}])") << 0 << 0 << 10000;
        QTest::newRow("zero") << QByteArray(R"([{"name":"messagetimer","value":"0"}])") << 0 << 0 << -1;
        QTest::newRow("negative") << QByteArray(R"([{"name":"messagetimer","value":"-5"}])") << 0 << 0 << -1;
        QTest::newRow("not a number") << QByteArray(R"([{"name":"messagetimer","value":"soon"}])") << 0 << 0 << -1;
        // The service sends the seconds as text. A JSON number 20 is not accepted in its place, so
        // the interval stays unset.
        QTest::newRow("value of wrong type") << QByteArray(R"([{"name":"messagetimer","value":20}])") << 0 << 0 << -1;
        QTest::newRow("failed") << QByteArray(R"([{"name":"banner"}])") << -1 << 0 << -1;
        QTest::newRow("elements not objects") << QByteArray(R"([1,"banner",null])") << 0 << 0 << -1;
    }

    void parameterWalk()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, code);
        QFETCH(int, emitted);
        QFETCH(int, interval);
        CVDAppInstance *instance = CVDAppInstance::GetInstance();
        instance->init();
        QSignalSpy relayed(instance, &CVDAppInstance::queryParamByName);
        const QJsonArray array = QJsonDocument::fromJson(reply).array();
        instance->onQueryParamByName(code, array);
        QCOMPARE(relayed.size(), emitted);
        // The whole array is relayed and not only the entry that matched, so the receivers search
        // it themselves.
        if (emitted)
            QCOMPARE(relayed.first().at(1).toJsonArray(), array);
        QCOMPARE(instance->messagePollInterval(), interval);
        QCOMPARE(instance->messagePollTimer().interval(), interval == -1 ? 600000 : interval);
        QVERIFY(instance->messagePollTimer().isActive());
    }

    void onlineResultsReachTheWindow()
    {
        CVDAppInstance *instance = CVDAppInstance::GetInstance();
        instance->init();
        const QJsonObject result{{"url", "r.png"}};
        // Without a window both are dropped.
        instance->onImageUserProcessResult(4, 0, result);
        instance->onImageProcessResult(1, 0, "a.png", "b.png");
        InstanceWindow window;
        instance->setMainWindow(&window);
        instance->onImageUserProcessResult(4, 0, result);
        instance->onImageProcessResult(1, 2, "a.png", "b.png");
        // Exactly one entry each shows that the calls made without a window were dropped and not
        // saved up for the window that came later.
        QCOMPARE(window.userProcessed, (QList<QVariantList>{{4, 0, QByteArray(R"({"url":"r.png"})")}}));
        QCOMPARE(window.processed, (QList<QVariantList>{{1, 2, "a.png", "b.png"}}));
        // The controller's own job signals arrive the same way.
        emit instance->getMainController()->onlineUserImageProcess(2, 0, result);
        QCOMPARE(window.userProcessed.size(), 2);
        // The window is a local and is destroyed before cleanup releases the instance, so the
        // pointer is taken back first.
        instance->setMainWindow(nullptr);
    }

    void mainWindowIsKeptUntilCleared()
    {
        CVDAppInstance *instance = CVDAppInstance::GetInstance();
        QWidget widget;
        instance->setMainWindow(&widget);
        QCOMPARE(instance->getMainWindow(), &widget);
        instance->setMainWindow(nullptr);
        QCOMPARE(instance->getMainWindow(), nullptr);
    }

    // ---- Account: login, account information, messages ------------------------------------

    void loginSendsTheDigestAndStoresNoPassword()
    {
        MessageCapture capture;
        FakeBackEnd backEnd;
        QVERIFY(backEnd.start());
        CVDAppInstance *instance = CVDAppInstance::GetInstance();
        instance->init();
        // Both spies count signals and not changes of value, because a repeated login has to
        // announce itself even when it brings the same state.
        QSignalSpy logined(instance, &CVDAppInstance::userLoginedChanged);
        QSignalSpy names(instance, &CVDAppInstance::loginUserNameChanged);
        // No account yet: nothing goes out, but the digest is kept for the next try.
        instance->setPassword("xyz");
        instance->loginUser();
        instance->setUsername("abc");
        // An empty password does not replace the digest kept from the first try. The request below
        // therefore carries the digest of xyz, although the field is empty at that moment.
        instance->setPassword("");
        instance->loginUser();
        QVERIFY(backEnd.fake.waitForRequests(PasswordLoginRoute, 1, Wait));
        QTRY_COMPARE_WITH_TIMEOUT(logined.size(), 1, Wait);
        // Exactly one request shows that the first try, made without an account, did not reach the
        // service.
        QCOMPARE(backEnd.fake.requestsTo(PasswordLoginRoute).size(), 1);
        const QJsonObject body = QJsonDocument::fromJson(backEnd.fake.requestsTo(PasswordLoginRoute).first().body).object();
        QCOMPARE(body.value("account").toString(), QStringLiteral("abc"));
        QCOMPARE(body.value("password").toString(), XyzDigest);
        QVERIFY(instance->userLogined());
        // The displayed name comes from the reply of the service and not from the account abc that
        // was typed in.
        QCOMPARE(instance->loginUserName(), QStringLiteral("Fake User"));
        QCOMPARE(names.size(), 1);
        const QSettings *transfer = instance->transferSettings();
        QCOMPARE(transfer->value("username").toString(), QStringLiteral("Fake User"));
        QCOMPARE(transfer->value("token").toString(), QString::fromLatin1(FakeCloudService::loginToken()));
        QCOMPARE(transfer->value("password").toString(), QString());
        // The same reply again still announces both values.
        emit instance->getMainController()->userLogin(true, 0, QString(), "Fake User", "t");
        QCOMPARE(logined.size(), 2);
        QCOMPARE(names.size(), 2);
        // An empty password after a login sends the earlier digest.
        instance->loginUser();
        QVERIFY(backEnd.fake.waitForRequests(PasswordLoginRoute, 2, Wait));
        const QJsonObject again = QJsonDocument::fromJson(backEnd.fake.requestsTo(PasswordLoginRoute).at(1).body).object();
        QCOMPARE(again.value("password").toString(), XyzDigest);
        // The third announcement: the first login, the repeated signal and this login each add
        // one.
        QTRY_COMPARE_WITH_TIMEOUT(logined.size(), 3, Wait);
        QVERIFY(!capture.text().contains(XyzDigest));
        QVERIFY(!capture.text().contains(QString::fromLatin1(FakeCloudService::loginToken())));
    }

    void refusedLoginShowsOneBox_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("refused") << FakeReply::json(R"({"code":5,"result":"wrong password"})");
        QTest::newRow("not JSON") << FakeReply::bytes("<html>busy</html>", "text/html");
        // The body is valid JSON here and only the HTTP status is bad. It must end in the same
        // single box as a refusal or an unreadable page.
        QTest::newRow("server error") << FakeReply::json("{}", 500);
    }

    void refusedLoginShowsOneBox()
    {
        QFETCH(FakeReply, reply);
        FakeBackEnd backEnd;
        QVERIFY(backEnd.start());
        backEnd.fake.setReply(PasswordLoginRoute, reply);
        CVDAppInstance *instance = CVDAppInstance::GetInstance();
        instance->init();
        // A value from an earlier session is planted so that the check after the failure can see
        // it being cleared.
        instance->storeTransferValues({{"password", "earlier"}});
        QSignalSpy boxes(instance, &CVDAppInstance::showMessageDialog);
        QSignalSpy logined(instance, &CVDAppInstance::userLoginedChanged);
        instance->setUsername("abc");
        instance->setPassword("xyz");
        instance->loginUser();
        // The signal is expected although the state was false before and stays false. A view that
        // waits for the outcome thus learns that the attempt is over.
        QTRY_COMPARE_WITH_TIMEOUT(logined.size(), 1, Wait);
        QVERIFY(!instance->userLogined());
        QCOMPARE(instance->transferSettings()->value("password").toString(), QString());
        // The box is shown by the delayed timer and so comes later than the login signal, which is
        // why the count is retried.
        QTRY_COMPARE(boxes.size(), 1);
        // Two refusals close together: the second box replaces the first.
        instance->onUserLogin(false, 5, QString(), QString(), QString());
        instance->onUserLogin(false, 5, QString(), QString(), QString());
        QTRY_COMPARE(boxes.size(), 2);
        // Well beyond the 100 ms delay, so a separate box for the first of the two refusals would
        // have appeared by now. The total stays at two: one from the request and one for the pair.
        QTest::qWait(250);
        QCOMPARE(boxes.size(), 2);
        CVDTranslator *tr = CVDTranslator::GetInstance();
        QCOMPARE(boxes.first().at(0).toString(),
                 tr->getString("LANG_APP_NAME", QCoreApplication::applicationName()) + " "
                     + tr->getString("LANG_MSGBOX_INFO", "Information"));
        // The comparison above would accept a translated title as well, because it asks the
        // translator itself. This one pins the fallback text.
        QVERIFY(boxes.first().at(0).toString().endsWith("Information"));
        QVERIFY(boxes.first().at(1).toString().startsWith("The login failed"));
    }

    void accountInformation_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<bool>("success");
        QTest::newRow("accepted") << FakeReply::json(R"({"code":0,"data":{"nickName":"N","account":"acc7"}})") << true;
        QTest::newRow("refused") << FakeReply::json(R"({"code":401,"result":"expired"})") << false;
        QTest::newRow("not JSON") << FakeReply::bytes("oops", "text/plain") << false;
    }

    void accountInformation()
    {
        QFETCH(FakeReply, reply);
        QFETCH(bool, success);
        MessageCapture capture;
        FakeBackEnd backEnd;
        QVERIFY(backEnd.start());
        backEnd.fake.setReply(LoginRoute, reply);
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        CVDAppInstance *instance = CVDAppInstance::GetInstance();
        instance->init();
        // Without a token nothing is asked.
        setting->setSysInfoToken(QString());
        // The later count of exactly one request shows that this call, made while both tokens are
        // missing, sent nothing.
        instance->getUserInfo();
        // The planted value shows the difference between the outcomes: it survives an accepted
        // reply and is cleared by a failed one.
        instance->storeTransferValues({{"transfer/token", "kept"}});
        setting->setUserToken(UserToken);
        setting->setUserLogon(true);
        QSignalSpy boxes(instance, &CVDAppInstance::showMessageDialog);
        QSignalSpy folders(instance, &CVDAppInstance::updateUserInfo);
        instance->getUserInfo();
        QTRY_COMPARE_WITH_TIMEOUT(backEnd.fake.requestsTo(LoginRoute).size(), 1, Wait);
        QCOMPARE(backEnd.fake.requestsTo(LoginRoute).first().queryValue("token"), UserToken);
        // Waits for either outcome, the login or the box, so that a wrong result is reported by
        // the next check at once and not as a timeout.
        QTRY_COMPARE_WITH_TIMEOUT(instance->userLogined() || !boxes.isEmpty(), true, Wait);
        QCOMPARE(instance->userLogined(), success);
        QCOMPARE(instance->transferSettings()->value("transfer/token").toString(),
                 success ? QStringLiteral("kept") : QString());
        if (success) {
            // The account is shown here and not the nick name N, although the reply contains both.
            QCOMPARE(instance->loginUserName(), QStringLiteral("acc7"));
            QCOMPARE(folders.size(), 1);
            QCOMPARE(folders.first().at(0).toString(), QStringLiteral("acc7"));
        }
        // Longer than the delay of the box timer, so a box that should not appear after a success
        // would be counted.
        QTest::qWait(150);
        QCOMPARE(boxes.size(), success ? 0 : 1);
        QVERIFY(!capture.text().contains(UserToken));
    }

    void messagesThroughTheService()
    {
        FakeBackEnd backEnd;
        QVERIFY(backEnd.start());
        // Message 3 is read and message 8 is not. The highest id is therefore 8, and the unread
        // flag has to be set.
        backEnd.fake.setReply(MessageRoute, FakeReply::json(R"({"code":0,"data":[{"id":3,"status":1},{"id":8,"status":0}]})"));
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        setting->setUserToken(UserToken);
        setting->setUserLogon(true);
        CVDAppInstance *instance = CVDAppInstance::GetInstance();
        instance->init();
        QSignalSpy lists(instance, &CVDAppInstance::updateUserMessage);
        QSignalSpy unread(instance, &CVDAppInstance::updateUserMessageStatus);
        instance->getUserMessageList();
        // The first fetch clears the views before the reply fills them.
        QCOMPARE(lists.size(), 1);
        QCOMPARE(lists.first().at(0).toJsonArray(), QJsonArray());
        QTRY_COMPARE_WITH_TIMEOUT(unread.size(), 1, Wait);
        QCOMPARE(instance->highestMessageId(), 8);
        // One list from clearing the views and one from the reply. The unread signal is awaited
        // first, so the list of the reply is already there.
        QCOMPARE(lists.size(), 2);
        QCOMPARE(lists.at(1).at(0).toJsonArray().size(), 2);
        QCOMPARE(unread.first().at(0).toBool(), true);
        QVERIFY(setting->getUserMessageNotRead());
        const FakeRequest first = backEnd.fake.requestsTo(MessageRoute).first();
        QCOMPARE(first.queryValue("token"), UserToken);
        // The first query starts from id 0, since no message is known yet.
        QCOMPARE(QJsonDocument::fromJson(first.body).object().value("id").toInt(), 0);
        // Fetched once: a second plain fetch sends nothing, the poll asks from the highest id.
        instance->getUserMessageList(0);
        instance->onUserMessageTimeout();
        QVERIFY(backEnd.fake.waitForRequests(MessageRoute, 2, Wait));
        QCOMPARE(QJsonDocument::fromJson(backEnd.fake.requestsTo(MessageRoute).at(1).body).object().value("id").toInt(),
                 8);
        // The fake returns the same list again, and the unread state is still announced although
        // it did not change.
        QTRY_COMPARE_WITH_TIMEOUT(unread.size(), 2, Wait);
        // Marked read on the service: the flag goes.
        instance->viewUserMessage(8);
        QTRY_COMPARE_WITH_TIMEOUT(unread.size(), 3, Wait);
        QCOMPARE(unread.last().at(0).toBool(), false);
        QVERIFY(!setting->getUserMessageNotRead());
        QCOMPARE(QJsonDocument::fromJson(backEnd.fake.requestsTo("/api/v1/user/message/viewmessage").first().body)
                     .object()
                     .value("id")
                     .toInt(),
                 8);
        // A log-off through the settings starts the list afresh; the poll then stays quiet.
        setting->setUserLogon(false);
        QCOMPARE(instance->highestMessageId(), 0);
        instance->onUserMessageTimeout();
        QTest::qWait(200);
        // Still two requests, the first fetch and the one poll. Neither the second plain fetch nor
        // the poll after the log-off added another.
        QCOMPARE(backEnd.fake.requestsTo(MessageRoute).size(), 2);
    }

    void messageReplies_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("highest");
        QTest::addColumn<int>("emitted"); // -1: nothing, else the unread flag
        QTest::newRow("read and unread") << 0 << QByteArray(R"([{"id":7,"status":1},{"id":9,"status":0}])") << 9 << 1;
        // The highest id counts, not the last: 4 comes before 2 and is kept. Both status 1 and
        // status 2 count as read, so the flag is announced as false.
        QTest::newRow("all read") << 0 << QByteArray(R"([{"id":4,"status":1},{"id":2,"status":2}])") << 4 << 0;
        QTest::newRow("empty") << 0 << QByteArray("[]") << 0 << -1;
        QTest::newRow("refused") << 3 << QByteArray(R"([{"id":7,"status":0}])") << 0 << -1;
        // Elements that are not objects give id 0 and status 0. They do not raise the highest id,
        // but the list counts as unread.
        QTest::newRow("not objects") << 0 << QByteArray(R"([1,"x",null])") << 0 << 1;
        // Numbers sent as text are not converted. The id "12" leaves the highest at 0, and the
        // status "1" is not seen as read.
        QTest::newRow("id and status as text") << 0 << QByteArray(R"([{"id":"12","status":"1"}])") << 0 << 1;
        QTest::newRow("no status") << 0 << QByteArray(R"([{"id":5}])") << 5 << 1;
    }

    void messageReplies()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, reply);
        QFETCH(int, highest);
        QFETCH(int, emitted);
        CVDAppInstance *instance = CVDAppInstance::GetInstance();
        instance->init();
        QSignalSpy lists(instance, &CVDAppInstance::updateUserMessage);
        QSignalSpy unread(instance, &CVDAppInstance::updateUserMessageStatus);
        instance->onUserMessage(code, QJsonDocument::fromJson(reply).array());
        QCOMPARE(instance->highestMessageId(), highest);
        // List and flag are announced together or not at all, so an empty or refused reply leaves
        // the views as they are.
        QCOMPARE(unread.size(), emitted < 0 ? 0 : 1);
        QCOMPARE(lists.size(), emitted < 0 ? 0 : 1);
        if (emitted >= 0) {
            QCOMPARE(unread.first().at(0).toBool(), emitted == 1);
            QCOMPARE(CVDAppSetting::GetInstance()->getUserMessageNotRead(), emitted == 1);
        }
        // A refused mark-read changes nothing.
        instance->onReplyViewUserMessage(1);
        QCOMPARE(unread.size(), emitted < 0 ? 0 : 1);
    }

    void logoutClearsTheAccount()
    {
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        setting->setUserToken(UserToken);
        setting->setUserLogon(true);
        CVDAppInstance *instance = CVDAppInstance::GetInstance();
        instance->init();
        // Stands in for a finished login. The spies are attached only after it, so they count the
        // signals of the log-off alone.
        instance->onUserLogin(true, 0, QString(), "ann", "tok");
        QSignalSpy logined(instance, &CVDAppInstance::userLoginedChanged);
        QSignalSpy lists(instance, &CVDAppInstance::updateUserMessage);
        instance->logoutUser();
        QVERIFY(!instance->userLogined());
        QCOMPARE(logined.size(), 1);
        QCOMPARE(lists.size(), 1);
        QCOMPARE(lists.first().at(0).toJsonArray(), QJsonArray());
        QCOMPARE(setting->getUserRealToken(), QString());
        // The settings' own logged-on state is its caller's to change.
        QVERIFY(setting->getUserLogon());
        // The tray slots do nothing.
        instance->onIconActivated(QSystemTrayIcon::Trigger);
        instance->onMessageClicked();
        instance->onBlinkTimeout();
        QVERIFY(!instance->userLogined());
    }
};

// Supplies main with the application object that the widgets need. The moc output is included
// below it because classes with Q_OBJECT are defined in this source file and not in a header.
QTEST_MAIN(TestAppInstance)
#include "tst_appinstance.moc"
