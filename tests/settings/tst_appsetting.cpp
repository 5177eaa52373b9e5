/*
 * Exercises the settings singleton CVDAppSetting through its getters, setters and signals, and
 * through the config.ini it keeps in the user data folder. Each case runs between init and cleanup
 * with its own SettingsFixture, so the first GetInstance call in a case builds the object from the
 * files on disk at that moment. Installation, colour and user files that should count from the
 * start are therefore written before that call. To see what was stored, a case either opens
 * config.ini itself or releases the instance and fetches a new one over the same folders.
 */
#include "CPageBgProp.h"
#include "CVDAppSetting.h"
#include "Log.h"
#include "SettingsFixture.h"
#include "TestHelpers.h"

#include <QFontDatabase>
#include <QtTest>

#include <memory>

namespace {
// Collects every message that reaches the debug output while it lives.
struct MessageCatcher {
    // Qt takes a plain function as message handler, with no room for an object pointer, so the
    // collected lines sit in a static that the handler and the test can both reach.
    static QStringList &lines()
    {
        static QStringList all;
        return all;
    }
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message) { lines() << message; }
    QtMessageHandler previous;
    // qInstallMessageHandler returns the handler in force until now, which the destructor puts
    // back. Messages are stored and not passed on meanwhile. Clearing the static list keeps lines
    // of an earlier catcher out of the check.
    MessageCatcher() : previous(qInstallMessageHandler(handler)) { lines().clear(); }
    ~MessageCatcher() { qInstallMessageHandler(previous); }
};

} // namespace

// Qt Test runs the private slots as cases and calls init and cleanup around each one, and around
// each row of a data-driven one. A slot whose name ends in _data supplies the rows for the slot
// named without that ending.
class TestAppSetting : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rememberedPageBackground();

    void derivedAddressesFollowBackEnd();
    void addressesWithoutInstallationFile();
    void regionSwitchReadsOtherSet();
    void resetRegionSignals();
    void sysAndCpuInfo();

    void userInfoWithoutTypeLogsIn();
    void userInfoSkipsWrongTypes();
    void userInfoRejects_data();
    void userInfoRejects();
    void tokenRule();
    void logOffClearsStoredToken();
    void checkUserRecord_data();
    void checkUserRecord();
    void profileSettersFromAnotherThread();
    void tokenNeverLogged();

    void fontTableAt2560();
    void englishAndMobileSizes();
    void fontPlusSizeWaitsForDesktopChange();
    void desktopResizeSignalOrder();
    void checkFontFallsThrough();
    void narrowWindowsKeepTheCanvasItsShare_data();
    void narrowWindowsKeepTheCanvasItsShare();
    void workAreaPanels();

    void partialColourFileFillsEveryRole();
    void colourFileNotAnObject();
    void setThemePathSignalOrder();
    void skinPathsAndLocalForm();
    void shippedThemesHoldEveryRole();

    void shapeAttributeDefaults();
    void shapeAttributeRoundTrip();
    void rulerUnitWaitsForSave();
    void showToolBarSignal_data();
    void showToolBarSignal();
    void colourSwapOrder();
    void zeroPointAlwaysSaves();
    void settingValues_data();
    void settingValues();
    void alignAttributesText();
    void constantAnswers();
    void toolSlotOutsideRangeIgnored();
    void interfaceCast();

    void likes();
    void insertionSwitches();
    void playSettersEmitOnChange();
    void exportQrcForIos();
    void supportFileFormatRule_data();
    void supportFileFormatRule();

private:
    // Held by pointer so that the fixture can be built and destroyed around each case; a plain
    // member would live for the whole run and carry settings from one case to the next.
    std::unique_ptr<SettingsFixture> m_fx;
};

// Relies on cleanup having emptied m_fx. make_unique builds the new fixture before the assignment
// destroys an old one, so a leftover fixture would release the instance only after the folders had
// been changed under it.
void TestAppSetting::init()
{
    m_fx = std::make_unique<SettingsFixture>();
}

// Qt Test calls this after a failed case too, so a QVERIFY that returns early still releases the
// instance through the fixture's destructor.
void TestAppSetting::cleanup()
{
    m_fx.reset();
}

// ---- Server addresses -----------------------------------------------------------------

void TestAppSetting::derivedAddressesFollowBackEnd()
{
    // The two keys get different ports so that an address shows which one it was built from: the
    // seven service addresses must carry port 9 and the home page port 7.
    m_fx->writeInstallation("[transfer]\nBackEndUrl=http://127.0.0.1:9\nurl=http://127.0.0.1:7\n");
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    const QString base = "http://127.0.0.1:9";
    QCOMPARE(s->getBackEndUrl(), base);
    const QStringList derived{s->getUploadUrl(), s->getUpgradeUrl(), s->getFaceSegmentUrl(), s->getFaceStylizeUrl(),
                              s->getImageMattingUrl(), s->getSegmentSkyUrl(), s->getSuperResolutionUrl()};
    // The slash belongs to the check: with the bare base as prefix, an address on port 90 would
    // pass as well.
    for (const QString &url : derived)
        QVERIFY2(url.startsWith(base + "/"), qPrintable(url));
    QCOMPARE(s->getUploadUrl(), base + "/api/v1/upload");
    QCOMPARE(s->getUpgradeUrl(), base + "/upgradePackage/upgrade");
    QCOMPARE(s->getSuperResolutionUrl(), base + "/api/v2/tool/superResolution");
    QCOMPARE(s->getHomepageUrl(), QString("http://127.0.0.1:7/web-online-album-app/views/splash.html"));
    // The installation file has no key for these two, and they stay empty instead of being derived
    // from BackEndUrl. The port answers 80 in the same way, as no serverport is given.
    QVERIFY(s->getAigcWebUrl().isEmpty());
    QVERIFY(s->getHomepageApi().isEmpty());
    QCOMPARE(s->getServerPort(), 80);
}

// With no installation file the built-in addresses apply, and they differ from those derived from
// a configured back end. The home page interface, empty in the case above, now has an address, and
// the upgrade path is index.php/web/getUpgradePackageInfo instead of upgradePackage/upgrade.
void TestAppSetting::addressesWithoutInstallationFile()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    QVERIFY(s->getHelpUrl().isEmpty());
    QVERIFY(s->getHomepageApi().endsWith("/tabWebTop/showIndex"));
    QVERIFY(s->getUpgradeUrl().endsWith("/index.php/web/getUpgradePackageInfo"));
    const QStringList all{s->getBackEndUrl(), s->getHomepageUrl(), s->getHomepageApi(), s->getUpgradeUrl(),
                          s->getUploadUrl(), s->getFaceSegmentUrl(), s->getImageMattingUrl(),
                          s->getOfficialWebsite(), s->getAccountCenterUrl(), s->getOrreryUrl(),
                          s->getCloudPrintingUrl(), s->getDownloadAppUrl()};
    for (const QString &url : all)
        QVERIFY2(url.startsWith("http://127.0.0.1:"), qPrintable(url));
    QCOMPARE(s->getServerIp(), QString("127.0.0.1"));
}

void TestAppSetting::regionSwitchReadsOtherSet()
{
    // The two sections differ in their ports, 9 and 10, so one look at an address tells which
    // section was read. Only the second one holds a serverport.
    m_fx->writeInstallation("[transfer]\nBackEndUrl=http://127.0.0.1:9\nAigcWebUrl=http://127.0.0.1:9/aigc\n"
                            "[transfer_intl]\nBackEndUrl=http://127.0.0.1:10\nAigcWebUrl=http://127.0.0.1:10/aigc\n"
                            "serverport=81\n");
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    // -1 stands for no region chosen yet. A reload then takes the back end from [transfer], port
    // 9, but leaves the AIGC address empty although that section has one.
    QCOMPARE(s->getRegionIndex(), -1);
    s->reloadSetting();
    QCOMPARE(s->getBackEndUrl(), QString("http://127.0.0.1:9"));
    QVERIFY(s->getAigcWebUrl().isEmpty());

    // Each pair is a region index and the port expected after the reload. Index 1 reads
    // [transfer]; 0 and 2 both read [transfer_intl], so the last step returns to port 10 and a
    // stale address from step two would show.
    const QList<QPair<int, QString>> steps{{0, "10"}, {1, "9"}, {2, "10"}};
    for (const auto &step : steps) {
        s->setRegionIndex(step.first);
        s->reloadSetting();
        QCOMPARE(s->getBackEndUrl(), "http://127.0.0.1:" + step.second);
        QCOMPARE(s->getUploadUrl(), "http://127.0.0.1:" + step.second + "/api/v1/upload");
        QCOMPARE(s->getAigcWebUrl(), "http://127.0.0.1:" + step.second + "/aigc");
    }
    // The last step read [transfer_intl], whose serverport is 81. The file likewise holds the last
    // index set, 2, without a call to saveSetting.
    QCOMPARE(s->getServerPort(), 81);
    QSettings ini(m_fx->userDataPath() + "config.ini", QSettings::IniFormat);
    QCOMPARE(ini.value("VDSetting/SelectedRegionIndex").toInt(), 2);
}

void TestAppSetting::resetRegionSignals()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    QSignalSpy spy(s, &CVDAppSetting::enableResetRegionChanged);
    // The reset raises the flag and choosing region 1 lowers it, which makes two emissions.
    // Choosing region 0 afterwards changes the index but not the flag, so the count stays at 2.
    s->resetRegionIndex();
    QVERIFY(s->resetRegion());
    s->setRegionIndex(1);
    QCOMPARE(spy.count(), 2);
    QVERIFY(!s->resetRegion());
    s->setRegionIndex(0);
    QCOMPARE(spy.count(), 2);
}

void TestAppSetting::sysAndCpuInfo()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    QCOMPARE(s->getSysInfo(), QString("%1-%2-%3").arg(QSysInfo::prettyProductName(), QSysInfo::productType(),
                                                       QSysInfo::productVersion()));
    QFile cpu("/proc/cpuinfo");
    // A processor name is demanded only where the kernel lists a "model name", which not every
    // architecture does. The test for a line break below holds in either case, as an empty text
    // has none.
    if (cpu.open(QIODevice::ReadOnly) && cpu.readAll().contains("model name"))
        QVERIFY(!s->getCpuInfo().isEmpty());
    QVERIFY(!s->getCpuInfo().contains('\n'));
    QCOMPARE(s->getSoftWareVersion(), QStringLiteral(INKVANE_VERSION));
}

// ---- User profile ---------------------------------------------------------------------

void TestAppSetting::userInfoWithoutTypeLogsIn()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    QSignalSpy login(s, &CVDAppSetting::userLogin);
    QSignalSpy afterLogin(s, &CVDAppSetting::afterUserLogin);
    QSignalSpy typeChanged(s, &CVDAppSetting::userTypeChanged);
    // The record has no usertype, yet it counts as a login: the type becomes "free", not the
    // "none" of a refused record. One call gives one signal of each of the three kinds, however
    // many fields it fills.
    s->setUserInfo(R"({"token":"abc123","nickName":"Ann","userId":42,"account":"A7","flag":3,)"
                   R"("createTime":"2024-01-01","headimgurl":"http://127.0.0.1/a.png"})");
    QCOMPARE(s->getUserType(), QString("free"));
    QVERIFY(s->getUserLogon());
    QCOMPARE(login.count(), 1);
    QCOMPARE(afterLogin.count(), 1);
    QCOMPARE(typeChanged.count(), 1);
    QCOMPARE(s->getUserName(), QString("Ann"));
    QCOMPARE(s->getUserId(), 42);
    QCOMPARE(s->getAccountNo(), QString("A7"));
    QCOMPARE(s->getUserFlag(), 3);
    QCOMPARE(s->getRegisterTime(), QString("2024-01-01"));
    QCOMPARE(s->getUserToken(), QString("abc123"));
    QSettings ini(m_fx->userDataPath() + "config.ini", QSettings::IniFormat);
    // The token is in the file although nothing called saveSetting, so taking over a record also
    // stores it.
    QCOMPARE(ini.value("VDSetting/UserToken").toString(), QString("abc123"));
    // afterUserLogin is the answer of the object's own slot to userLogin.
    QVERIFY(disconnect(s, &CVDAppSetting::userLogin, s, &CVDAppSetting::onUserLogin));
    // A second record while logged on announces a login again, even without a token. With the
    // object's own slot disconnected, userLogin goes to 2 while afterUserLogin stays at 1.
    s->setUserInfo(R"({"nickName":"Ann again"})");
    QCOMPARE(login.count(), 2);
    QCOMPARE(afterLogin.count(), 1);
}

void TestAppSetting::userInfoSkipsWrongTypes()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    // The id is preset to 7 so that the two outcomes can be told apart: a text "99" that was
    // converted would give 99 and a cleared field 0, while a skipped one leaves 7.
    s->setUserId(7);
    s->setUserInfo(R"({"userId":"99","token":5,"usertype":"vip","nickName":"Bo"})");
    QCOMPARE(s->getUserId(), 7);
    QVERIFY(s->getUserRealToken().isEmpty());
    // A field of the wrong type costs only itself: the number given as token leaves the token
    // empty, and the texts beside it are still taken.
    QCOMPARE(s->getUserType(), QString("vip"));
    QCOMPARE(s->getUserName(), QString("Bo"));
}

void TestAppSetting::userInfoRejects_data()
{
    QTest::addColumn<QString>("text");
    // This row is valid JSON of 7 characters and is refused all the same. The array below has 17
    // characters, so it tests the demand for an object apart from the length, and the last row
    // breaks off after a comma.
    QTest::newRow("short") << R"({"a":1})";
    QTest::newRow("array") << R"([1,2,3,4,5,6,7,8])";
    QTest::newRow("broken") << R"({"nickName":"Ann",)";
}

void TestAppSetting::userInfoRejects()
{
    QFETCH(QString, text);
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    QSignalSpy spy(s, &CVDAppSetting::userLogin);
    s->setUserInfo(text);
    QVERIFY(!s->getUserLogon());
    // "none" is the type of a user who is not logged on. Had the refused text been treated as a
    // record without a type, this would read "free".
    QCOMPARE(s->getUserType(), QString("none"));
    QCOMPARE(spy.count(), 0);
}

void TestAppSetting::tokenRule()
{
    // The fixture has removed this folder and QFile does not create one, so it is made first. The
    // file has to be complete before GetInstance, because the stored token is read when the object
    // is built.
    QDir().mkpath(m_fx->userDataPath());
    QFile f(m_fx->userDataPath() + "config.ini");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[VDSetting]\nUserToken=stored\n");
    f.close();
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    // Logged off, getUserToken keeps the stored token back and only getUserRealToken shows it. The
    // device token set next is what getUserToken answers until logon, after which the stored one
    // takes over.
    QVERIFY(s->getUserToken().isEmpty());
    QCOMPARE(s->getUserRealToken(), QString("stored"));
    s->setSysInfoToken("device");
    QCOMPARE(s->getUserToken(), QString("device"));
    QSignalSpy after(s, &CVDAppSetting::afterUserLogin);
    s->setUserLogon(true);
    QCOMPARE(after.count(), 1);
    QCOMPARE(s->getUserToken(), QString("stored"));
    // While the user is logged on, emitLogin repeats the announcement without any change of state,
    // so the count goes from 1 to 2.
    s->emitLogin();
    QCOMPARE(after.count(), 2);
}

void TestAppSetting::logOffClearsStoredToken()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    s->setUserToken("secret");
    s->setUserName("Ann");
    s->setUserFlag(4);
    s->setUserLogon(true);
    // Saving on change is switched off before the log-off, so an empty token in the file below
    // cannot depend on that switch.
    s->setSaveWhenModify(false);
    QSignalSpy out(s, &CVDAppSetting::afterUserLogout);
    s->setUserLogon(false);
    QCOMPARE(out.count(), 1);
    QVERIFY(s->getUserName().isEmpty());
    QCOMPARE(s->getUserType(), QString("none"));
    // Logging off clears the name and sets the type back to "none", but the user flag keeps its 4.
    QCOMPARE(s->getUserFlag(), 4);
    const QString path = m_fx->userDataPath() + "config.ini";
    QSettings ini(path, QSettings::IniFormat);
    QVERIFY(ini.value("VDSetting/UserToken").toString().isEmpty());
    // The mask picks out three rights, reading by group, reading by others and writing by others,
    // and none may be set on the file that holds the token. Other bits, such as the owner's, do
    // not affect the result.
    QCOMPARE(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
}

void TestAppSetting::checkUserRecord_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("needsBinding");
    // Binding is needed when usertype is 0 and there is no username given as text; a username of 5
    // counts as none. A usertype that is text is treated like 0, whereas 1, null, an absent key
    // and unreadable text all answer false.
    QTest::newRow("new account") << R"({"usertype":0,"token":"w"})" << true;
    QTest::newRow("named") << R"({"usertype":0,"username":"Ann"})" << false;
    QTest::newRow("name not text") << R"({"usertype":0,"username":5})" << true;
    QTest::newRow("type text") << R"({"usertype":"x"})" << true;
    QTest::newRow("type 1") << R"({"usertype":1})" << false;
    QTest::newRow("type null") << R"({"usertype":null})" << false;
    QTest::newRow("no type") << R"({"token":"w"})" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("broken") << R"({"usertype":0)" << false;
}

void TestAppSetting::checkUserRecord()
{
    QFETCH(QString, text);
    QFETCH(bool, needsBinding);
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    QCOMPARE(s->checkUserRecord(text), needsBinding);
    // Two rows carry this token, "new account" and "no type". They give opposite answers, so the
    // token has to be kept whatever the function returns.
    if (text.contains("\"token\":\"w\""))
        QCOMPARE(s->getWeChatToken(), QString("w"));
    // Checking a record is only a question: even a complete one must not log the user on.
    QVERIFY(!s->getUserLogon());
}

void TestAppSetting::profileSettersFromAnotherThread()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    QThread *emittedOn = nullptr;
    // With a direct connection the lambda runs on the thread that emits, which is what emittedOn
    // has to record. A queued delivery would run it on the test's thread and the last comparison
    // would prove nothing.
    connect(s, &CVDAppSetting::userLogin, this, [&] { emittedOn = QThread::currentThread(); }, Qt::DirectConnection);
    std::unique_ptr<QThread> worker(QThread::create([s] {
        s->setUserName("Remote");
        s->setUserId(12);
        s->setAccountNo("R1");
        s->setUserLogon(true);
    }));
    worker->start();
    // wait blocks this thread without running its event loop, so calls handed over by the worker
    // are still pending when it returns. That is why the name and the logon are unchanged just
    // below.
    QVERIFY(worker->wait(5000));
    // Nothing is touched from the worker itself.
    QVERIFY(s->getUserName().isEmpty());
    QVERIFY(!s->getUserLogon());
    // QTRY_VERIFY runs the event loop until the condition holds, which lets the pending calls
    // through. The logon was requested last, so once it shows, the name, id and account number set
    // before it have arrived too.
    QTRY_VERIFY(s->getUserLogon());
    QCOMPARE(s->getUserName(), QString("Remote"));
    QCOMPARE(s->getUserId(), 12);
    QCOMPARE(s->getAccountNo(), QString("R1"));
    QCOMPARE(emittedOn, QThread::currentThread());
}

void TestAppSetting::tokenNeverLogged()
{
    const QString token = "tok-9f8e7d6c5b4a";
    QTemporaryDir logDir;
    openLog(logDir.filePath("log.txt"));
    {
        // Two outputs are watched, the debug output through the catcher and the log file opened
        // above. The inner block ends the catcher before the log is closed, so its check covers
        // just the settings calls.
        MessageCatcher catcher;
        CVDAppSetting *s = CVDAppSetting::GetInstance();
        s->setUserInfo(QString(R"({"token":"%1","nickName":"Ann"})").arg(token));
        s->setUserLogon(true);
        s->saveSetting();
        s->loadSetting();
        // Releasing and fetching the instance makes a new object read the token from the file, so
        // messages written while loading are collected as well.
        CVDAppSetting::ReleaseInstance();
        CVDAppSetting::GetInstance()->reloadSetting();
        // Shows that the token really was stored and read back. If it had been lost on the way,
        // its absence from the messages would mean nothing.
        QCOMPARE(CVDAppSetting::GetInstance()->getUserRealToken(), token);
        for (const QString &line : MessageCatcher::lines())
            QVERIFY2(!line.contains(token), qPrintable(line));
    }
    closeLog();
    QFile log(logDir.filePath("log.txt"));
    if (log.open(QIODevice::ReadOnly))
        QVERIFY(!log.readAll().contains(token.toUtf8()));
}

// ---- Screen and fonts -----------------------------------------------------------------

void TestAppSetting::fontTableAt2560()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    s->setLanguageIndex(1);
    // 2560 / 1920.0 is about 1.333; with two integers the division would give 1 and the table
    // would stay unscaled.
    s->SetFontSizeRatio(2560 / 1920.0);
    s->updateFontSizes();
    const QVariantMap sizes = s->fontSizes();
    QCOMPARE(sizes.size(), 56);
    QCOMPARE(sizes.value("font12").toInt(), 16);
    // Sizes are cut, not rounded: 8 × 1.333 is 10.67 and gives 10, while 12 × 1.333 gives exactly
    // 16. The table has 56 entries and font64 is not among them.
    QCOMPARE(sizes.value("font8").toInt(), 10);
    QVERIFY(!sizes.contains("font64"));
    QCOMPARE(s->getFontSize(12), 16);
}

void TestAppSetting::englishAndMobileSizes()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    s->setLanguageIndex(0);
    s->SetFontSizeRatio(2560 / 1920.0);
    // At language index 0 the sizes come out below the plain scale: 9 × 1.333 is 12 but gives 10,
    // and 14 × 1.333 is 18.67 but gives 16. The mobile sizes are reduced too, from 24 to 21 and
    // from 32 to 26.
    QCOMPARE(s->getFontSize(9), 10);
    QCOMPARE(s->getFontSize(14), 16);
    QCOMPARE(s->getMobileFontSize(18), 21);
    QCOMPARE(s->getMobileFontSize(24), 26);
    s->setLanguageIndex(2);
    // At index 2 nothing is taken off, so 18 × 1.333 gives the full 24. The table is rebuilt
    // before it is read, and its font9 shows 12 where index 0 gave 10.
    QCOMPARE(s->getMobileFontSize(18), 24);
    s->updateFontSizes();
    QCOMPARE(s->fontSizes().value("font9").toInt(), 12);
}

void TestAppSetting::fontPlusSizeWaitsForDesktopChange()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    const QVariantMap before = s->fontSizes();
    QSignalSpy spy(s, &CVDAppSetting::fontPlusSizeChanged);
    s->setFontPlusSize(2);
    QCOMPARE(spy.count(), 1);
    // The setter announces the new value but leaves the size table alone. The enlarged sizes
    // appear only after the desktop change below.
    QCOMPARE(s->fontSizes(), before);
    s->OnDeskTopResize(QRect());
    // The addition is applied after scaling: each entry grows by exactly 2, whatever its size.
    // That comparison works because the screen, and with it the scale, is the same before and
    // after.
    for (auto it = before.constBegin(); it != before.constEnd(); ++it)
        QCOMPARE(s->fontSizes().value(it.key()).toInt(), it.value().toInt() + 2);
    QSettings ini(m_fx->userDataPath() + "config.ini", QSettings::IniFormat);
    QCOMPARE(ini.value("VDSetting/FontPlusSize").toInt(), 2);
}

void TestAppSetting::desktopResizeSignalOrder()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    QStringList order;
    QSize newSize, oldSize;
    connect(s, &CVDAppSetting::desktopSizeChanged, this, [&](QSize n, QSize o) {
        order << "desktopSize";
        newSize = n;
        oldSize = o;
    });
    connect(s, &CVDAppSetting::heightRatioChanged, this, [&] { order << "heightRatio"; });
    connect(s, &CVDAppSetting::widthRatioChanged, this, [&] { order << "widthRatio"; });
    connect(s, &CVDAppSetting::fontSizesChanged, this, [&] { order << "fontSizes"; });
    // The 10 × 10 rectangle matches no real screen on purpose of the check that follows: the
    // reported size must equal the screen size the object gives itself, not the argument. All four
    // signals come although old and new size are equal.
    s->OnDeskTopResize(QRect(0, 0, 10, 10));
    QCOMPARE(order, (QStringList{"desktopSize", "heightRatio", "widthRatio", "fontSizes"}));
    QCOMPARE(newSize, QSize(s->getScreenWidth(), s->getScreenHeight()));
    QCOMPARE(oldSize, newSize);
    // The test screen is narrower than 1536 pixels: the scale stops at 0.8, where the
    // smallest type still reads, and the fonts follow the same scale.
    QVERIFY(s->getScreenWidth() < 1536);
    QVERIFY(qFuzzyCompare(s->getObjectWidthRatio(), 0.8f));
    // The float is widened to double before the comparison. 0.8f becomes about 0.800000012, too
    // far from 0.8 for qFuzzyCompare on doubles, so the font scale has to come from the float
    // width scale and not from a separate 0.8.
    QVERIFY(qFuzzyCompare(s->getFontSizeRatio(), double(s->getObjectWidthRatio())));
    QCOMPARE(s->getObjectHeightRatio(), s->getObjectWidthRatio());
    QCOMPARE(s->property("widthRatio").toFloat(), s->getObjectWidthRatio());
    QCOMPARE(s->isVerticalTablet(), s->getScreenWidth() < s->getScreenHeight());
}

void TestAppSetting::checkFontFallsThrough()
{
    const QStringList installed = QFontDatabase().families();
    // The list below needs the name of a family that is present, and first() must not be called on
    // an empty list.
    if (installed.isEmpty())
        QSKIP("no font installed");
    // Colons separate the names. The first is not installed, the second is, and the closing colon
    // leaves an empty name at the end that must not be reached.
    m_fx->writeInstallation(QString("[FontSetting]\nfont.family=\"NoSuchFamilyQz:%1:\"\n").arg(installed.first()).toUtf8());
    QTemporaryDir logDir;
    openLog(logDir.filePath("log.txt"));
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    s->checkFont();
    QCOMPARE(s->getFontFamily(), installed.first());
    // A new object is needed for the rewritten installation file. With no usable name in it, the
    // family falls back to a fixed name, whether or not that font is installed.
    CVDAppSetting::ReleaseInstance();
    m_fx->writeInstallation("[FontSetting]\nfont.family=\"NoSuchFamilyQz:\"\n");
    s = CVDAppSetting::GetInstance();
    s->checkFont();
    QCOMPARE(s->getFontFamily(), QString("Source Han Sans CN"));
    closeLog();
    QFile log(logDir.filePath("log.txt"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // Each of the two runs fails once on the first name. Only the second run reports an empty
    // font[1]; in the first run that place held the installed family, where the search stopped.
    QCOMPARE(text.count("font[0] name=NoSuchFamilyQz Failure!"), 2);
    QCOMPARE(text.count("font[1] name= Failure!"), 1);
}

// The test screen scales by 0.8: the right panel's 407 design pixels are 325, the top
// bar's reserves 544 and 320; a narrower window bounds them by a share of its width.
void TestAppSetting::narrowWindowsKeepTheCanvasItsShare_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<int>("rightPanel");
    QTest::addColumn<float>("attachedReserve");
    QTest::addColumn<float>("detachedReserve");
    // The panel is bounded by 0.32 of the window width and the reserve by 0.36. At 1280 the
    // attached bar gets 460.8 instead of 544. At 1024 the panel's share, 327.68, still exceeds
    // 325, but at 900 it is 288 and takes over. The detached 320 holds at 900, where the share is
    // 324, and gives way to 288 at 800.
    QTest::newRow("design width") << 1920 << 325 << 544.0f << 320.0f;
    QTest::newRow("1280") << 1280 << 325 << 460.8f << 320.0f;
    QTest::newRow("smallest layout") << 1024 << 325 << 368.64f << 320.0f;
    QTest::newRow("900") << 900 << 288 << 324.0f << 320.0f;
    QTest::newRow("800") << 800 << 256 << 288.0f << 288.0f;
    // A window without a width yields zeros, not the design sizes.
    QTest::newRow("no width") << 0 << 0 << 0.0f << 0.0f;
}

void TestAppSetting::narrowWindowsKeepTheCanvasItsShare()
{
    QFETCH(int, windowWidth);
    QFETCH(int, rightPanel);
    QFETCH(float, attachedReserve);
    QFETCH(float, detachedReserve);
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    // The rows are worked out for this scale, so a screen with another one fails here and not on a
    // puzzling width further down.
    QVERIFY(qFuzzyCompare(s->getObjectWidthRatio(), 0.8f));
    QCOMPARE(s->workArea().value("rightPanelWidth").toInt(), 407);
    // The cast cuts 407 × 0.8 = 325.6 to the 325 in the table; the stored design width itself
    // stays at 407.
    QCOMPARE(int(s->rightPanelWidthIn(windowWidth)), rightPanel);
    // The bounds are float products such as 1024 × 0.36 = 368.64, so they are compared with a
    // tolerance. 680 and 400 are the unscaled reserves of the attached and the detached bar.
    QVERIFY2(qAbs(s->topBarReserveIn(windowWidth, 680.0f) - attachedReserve) < 0.01f,
             qPrintable(QString::number(s->topBarReserveIn(windowWidth, 680.0f))));
    QVERIFY(qAbs(s->topBarReserveIn(windowWidth, 400.0f) - detachedReserve) < 0.01f);
}

void TestAppSetting::workAreaPanels()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    const QVariantMap area = s->workArea();
    QCOMPARE(area.value("top").toInt(), 45);
    QCOMPARE(area.value("rightPanelWidth").toInt(), 407);
    QCOMPARE(s->getLeftPanelSize(), 0.0);
    QSignalSpy spy(s, &CVDAppSetting::workAreaChanged);
    s->setVPPanelExtend(true);
    // For "other" the maximum is 480 even with the panel extended. The extended state counts for
    // "programObject", whose maximum is 1056 with it and 680 without, and the size has to be set
    // again after the state changes.
    s->setRightPanelSize("max", "other");
    QCOMPARE(s->workArea().value("rightPanelWidth").toInt(), 480);
    s->setRightPanelSize("max", "programObject");
    QCOMPARE(s->workArea().value("rightPanelWidth").toInt(), 1056);
    s->setVPPanelExtend(false);
    s->setRightPanelSize("max", "programObject");
    QCOMPARE(s->workArea().value("rightPanelWidth").toInt(), 680);
    s->setRightPanelSize("min", "programObject");
    QCOMPARE(s->workArea().value("rightPanelWidth").toInt(), 52);
    s->setRightPanelSize(300.5);
    QCOMPARE(s->workArea().value("rightPanelWidth").toDouble(), 300.5);
    // Five signals match the five calls that set a panel size; the two changes of the extended
    // state add none.
    QCOMPARE(spy.count(), 5);
    QVariantMap without = s->workArea();
    // An area without "left" must not replace the stored one: the key is still there afterwards,
    // and no sixth signal is sent.
    without.remove("left");
    s->setWorkArea(without);
    QCOMPARE(s->getLeftPanelSize(), 0.0);
    QVERIFY(s->workArea().contains("left"));
    QCOMPARE(spy.count(), 5);
}

// ---- Theme ----------------------------------------------------------------------------

void TestAppSetting::partialColourFileFillsEveryRole()
{
    m_fx->writeFile("skin/dark/color.json",
                    R"({"mainBg":"#123456","lightBg":5,"mainBgColor":"#999999","spinVaBbgNormalColor":"#010203"})");
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    const QVariantMap colours = s->themeColor();
    // 57 built-in roles plus the one key of the file that is not among them, spinVaBbgNormalColor,
    // make 58.
    QCOMPARE(colours.size(), 58);
    QCOMPARE(colours.value("mainBg").toString(), QString("#123456"));
    // A value that is not text gives an empty colour, not the built-in one. mainBgColor is the
    // other special case, as it stays #555555 whatever the file says, while roles absent from the
    // file get their defaults.
    QCOMPARE(colours.value("lightBg").toString(), QString());
    QCOMPARE(colours.value("mainBgColor").toString(), QString("#555555"));
    QCOMPARE(colours.value("spinVaBbgNormalColor").toString(), QString("#010203"));
    QCOMPARE(colours.value("btnDisabledText").toString(), QString("#AAAAAA"));
    QCOMPARE(colours.value("mainBordColor").toString(), QString("black"));
    QCOMPARE(s->getThemeColor().size(), 58);
}

void TestAppSetting::colourFileNotAnObject()
{
    m_fx->writeFile("skin/dark/color.json", "[1,2]");
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    // The array is readable JSON but holds no roles, so the 57 defaults remain. Text that cannot
    // be parsed, as in the next step, leaves no colours at all.
    QCOMPARE(s->themeColor().size(), 57);
    CVDAppSetting::ReleaseInstance();
    m_fx->writeFile("skin/dark/color.json", "{\"mainBg\":");
    QVERIFY(CVDAppSetting::GetInstance()->themeColor().isEmpty());
    // The instance is not released here. Its colours are empty, and the next question reads the
    // file again, so a mended file takes effect without a restart.
    m_fx->writeFile("skin/dark/color.json", "{}");
    QCOMPARE(CVDAppSetting::GetInstance()->themeColor().size(), 57);
}

void TestAppSetting::setThemePathSignalOrder()
{
    m_fx->writeFile("skin/light/color.json", R"({"mainText":"#010101"})");
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    QStringList order;
    connect(s, &CVDAppSetting::fullSkinPathChanged, this, [&] { order << "fullSkinPath"; });
    connect(s, &CVDAppSetting::commonSkinPathChanged, this, [&] { order << "commonSkinPath"; });
    connect(s, &CVDAppSetting::themeColorChanged, this, [&] { order << "themeColor"; });
    connect(s, &CVDAppSetting::themePathChanged, this, [&] { order << "themePath"; });
    const QStringList expected{"fullSkinPath", "commonSkinPath", "themeColor", "themePath"};
    s->setThemePath("light");
    QCOMPARE(order, expected);
    QCOMPARE(s->themeColor().value("mainText").toString(), QString("#010101"));
    order.clear();
    // Setting the same theme again runs the whole sequence a second time; the setter does not stop
    // at an unchanged name.
    s->setThemePath("light");
    QCOMPARE(order, expected);
    // A theme without a colour file is still accepted as the current name, but its colours are
    // empty and not those of the theme before.
    s->setThemePath("nosuch");
    QVERIFY(s->getThemeColor().isEmpty());
    QCOMPARE(s->property("themePath").toString(), QString("nosuch"));
}

void TestAppSetting::skinPathsAndLocalForm()
{
    m_fx->writeInstallation("[VDSetting]\nShowSkinSettings=true\n");
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    s->setThemePath("light");
    const QString skin = m_fx->appDir.path() + "/skin/";
    // The argument chooses the form: false gives a plain folder path and true a file URL. The full
    // and common skin paths are URLs, and only the local variant turns the common one back into a
    // path.
    QCOMPARE(s->getSkinPath(false), skin + "light/");
    QCOMPARE(s->getSkinPath(true), QUrl::fromLocalFile(skin + "light/").toString());
    QCOMPARE(s->getFullSkinPath(), QUrl::fromLocalFile(skin + "light/").toString());
    QCOMPARE(s->getCommonSkinPath(), QUrl::fromLocalFile(skin + "common/").toString());
    QCOMPARE(s->getCommonSkinLocalPath(), skin + "common/");
    QSignalSpy spy(s, &CVDAppSetting::commonSkinPathChanged);
    // This path has no file scheme, so QUrl's toLocalFile would give an empty text for it. It has
    // to come back unchanged.
    s->setCommonSkinPath("/plain/folder/");
    QCOMPARE(s->getCommonSkinLocalPath(), QString("/plain/folder/"));
    QCOMPARE(spy.count(), 1);
    CVDAppSetting::ReleaseInstance();
    QCOMPARE(CVDAppSetting::GetInstance()->getThemePath(), QString("light"));
}

void TestAppSetting::shippedThemesHoldEveryRole()
{
    // Replaces the fixture's empty folder with the one holding the real skins, before the instance
    // is built. The next fixture sets its own folder again.
    PlatformPaths::setApplicationDirForTesting(TestHelpers::runtimeDir());
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    QSet<QString> darkKeys;
    for (const QString &theme : {QString("dark"), QString("light")}) {
        QFile file(s->getSkinBasePath() + theme + "/color.json");
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        QVERIFY(object.size() >= 57 + 217);
        s->setThemePath(theme);
        const QVariantMap colours = s->themeColor();
        // Equal sizes mean that the file names every built-in role: a role it lacked would be
        // filled in and make the map larger than the file.
        QCOMPARE(colours.size(), object.size());
        // An empty text is no valid colour, so this also catches a value in the file that is not
        // text.
        for (auto it = colours.constBegin(); it != colours.constEnd(); ++it)
            QVERIFY2(QColor(it.value().toString()).isValid(), qPrintable(theme + ": " + it.key()));
        const QStringList keys = object.keys();
        // The dark theme, first in the list, fills the set and the light theme is compared with
        // it, so a role added to one file alone fails here.
        if (darkKeys.isEmpty())
            darkKeys = QSet<QString>(keys.begin(), keys.end());
        else
            QCOMPARE(QSet<QString>(keys.begin(), keys.end()), darkKeys);
    }
    // QImage is null for a file that is absent and for one it cannot decode. The cursor below is
    // checked for existence only, since QImage reads SVG just with Qt's SVG plug-in.
    for (const char *name : {"bg01.png", "bg05.png", "bg-transparent.png", "active_success.png", "fill_gradient.png",
                             "image_loading_mark.gif"})
        QVERIFY2(!QImage(s->getCommonSkinLocalPath() + name).isNull(), name);
    QVERIFY(QFileInfo::exists(s->getCommonSkinLocalPath() + "cursor/image_choice.svg"));
}

// ---- Editor options -------------------------------------------------------------------

void TestAppSetting::shapeAttributeDefaults()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    // A type that was never set up gets the five defaults, and after the question the map has an
    // entry under the text "-4". The colours put alpha first: #FFFF0000 is opaque red and
    // #00FF0000 is fully transparent.
    const QVariantMap attributes = s->getShapeTypeAttributes(-4);
    QCOMPARE(attributes.size(), 5);
    QCOMPARE(attributes.value("genStandardShape").toBool(), false);
    QCOMPARE(attributes.value("strokeColor").toString(), QString("#FFFF0000"));
    QCOMPARE(attributes.value("strokeWidth").toInt(), 1);
    QCOMPARE(attributes.value("strokeStyle").toInt(), 0);
    QCOMPARE(attributes.value("fillColor").toString(), QString("#00FF0000"));
    QVERIFY(s->getShapeAttributes().contains("-4"));
}

void TestAppSetting::shapeAttributeRoundTrip()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    // Setting one attribute of a new type also brings in the defaults: five of them, with
    // strokeWidth now 5, plus "custom" make six. Both changes and the current type must survive
    // the release below.
    s->setShapeAttributeForType(3, "strokeWidth", 5);
    s->setShapeAttributeForType(3, "custom", "x");
    s->setShapeType(3);
    QVariantMap attributes = s->getShapeTypeAttributes(3);
    QCOMPARE(attributes.size(), 6);
    QCOMPARE(attributes.value("strokeWidth").toInt(), 5);
    QCOMPARE(attributes.value("strokeColor").toString(), QString("#FFFF0000"));
    CVDAppSetting::ReleaseInstance();
    s = CVDAppSetting::GetInstance();
    QCOMPARE(s->getShapeType(), 3);
    attributes = s->getShapeTypeAttributes(3);
    QCOMPARE(attributes.value("strokeWidth").toInt(), 5);
    QCOMPARE(attributes.value("custom").toString(), QString("x"));
    QCOMPARE(attributes.value("genStandardShape").toBool(), false);
}

void TestAppSetting::rulerUnitWaitsForSave()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    const QString path = m_fx->userDataPath() + "config.ini";
    s->setSaveWhenModify(false);
    s->setRulerUnit("mm");
    QCOMPARE(s->getRulerUnit(), QString("mm"));
    // The file already says px, so a value is there before any save. The change to mm lives only
    // in memory until saveSetting, and with saving switched on again showRuler reaches the file at
    // once.
    QCOMPARE(QSettings(path, QSettings::IniFormat).value("VDSetting/RulerUnit").toString(), QString("px"));
    s->saveSetting();
    QCOMPARE(QSettings(path, QSettings::IniFormat).value("VDSetting/RulerUnit").toString(), QString("mm"));
    s->setSaveWhenModify(true);
    s->setShowRuler("y");
    QCOMPARE(QSettings(path, QSettings::IniFormat).value("VDSetting/ShowRuler").toString(), QString("y"));
}

void TestAppSetting::showToolBarSignal_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("shown");
    QTest::newRow("Y") << "Y" << true;
    QTest::newRow("y") << "y" << true;
    // Only the single letter counts as yes, in either case; the whole word does not.
    QTest::newRow("yes") << "yes" << false;
    QTest::newRow("empty") << "" << false;
}

void TestAppSetting::showToolBarSignal()
{
    QFETCH(QString, text);
    QFETCH(bool, shown);
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    QSignalSpy spy(s, &CVDAppSetting::showToolBarChanged);
    s->setShowToolBar(text);
    QCOMPARE(spy.count(), 1);
    // The signal carries the interpreted value, not the text, so receivers need not know the rule.
    // The three switches below read their text by the same rule.
    QCOMPARE(spy.at(0).at(0).toBool(), shown);
    s->setShowDeformBox(text);
    QCOMPARE(s->isShowDeformBox(), shown);
    s->setShowMsgWithCursor(text);
    QCOMPARE(s->isShowMsgWithCursor(), shown);
    s->setDisplayCheck(text);
    QCOMPARE(s->isDisplayCheck(), shown);
}

void TestAppSetting::colourSwapOrder()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    QStringList order;
    connect(s, &CVDAppSetting::foregroundColorChanged, this, [&] { order << "fg"; });
    connect(s, &CVDAppSetting::backgroundColorChanged, this, [&] { order << "bg"; });
    // Both colours are still invalid and therefore equal, so a swap changes nothing and stays
    // silent. Setting red twice is silent the second time for the same reason.
    s->exchangingColorValues();
    QVERIFY(order.isEmpty());
    s->setForegroundColor(Qt::red);
    s->setForegroundColor(Qt::red);
    s->setBackgroundColor(Qt::blue);
    QCOMPARE(order, (QStringList{"fg", "bg"}));
    order.clear();
    s->exchangingColorValues();
    QCOMPARE(order, (QStringList{"fg", "bg"}));
    QCOMPARE(s->getForegroundColor(), QColor(Qt::blue));
    QCOMPARE(s->getBackgroundColor(), QColor(Qt::red));
}

void TestAppSetting::zeroPointAlwaysSaves()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    const QString path = m_fx->userDataPath() + "config.ini";
    // The file is removed so that finding it at the end proves a write. The zero point is set to
    // its present value with saving on change switched off, and it is still announced and stored.
    QFile::remove(path);
    QSignalSpy spy(s, &CVDAppSetting::zeroPointChanged);
    s->setSaveWhenModify(false);
    s->setZeroPoint(s->getZeroPoint());
    QCOMPARE(spy.count(), 1);
    QVERIFY(QFileInfo::exists(path));
}

void TestAppSetting::settingValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("auto_save") << "auto_save" << QVariant(QString("y"));
    QTest::newRow("auto_save_time") << "auto_save_time" << QVariant(5);
    QTest::newRow("auto_select") << "auto_select" << QVariant(QString("y"));
    // Keys are compared by case, and an unknown key gives an invalid QVariant instead of a
    // default.
    QTest::newRow("capitals") << "AUTO_SAVE_TIME" << QVariant();
}

void TestAppSetting::settingValues()
{
    QFETCH(QString, key);
    QFETCH(QVariant, expected);
    QCOMPARE(CVDAppSetting::GetInstance()->getSettingValue(key), expected);
}

void TestAppSetting::alignAttributesText()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    s->setAlignAttributes("grid", true);
    // A second value for the same key replaces the first, so the size stays 1 and the text,
    // compact JSON without spaces, holds false only.
    s->setAlignAttributes("grid", false);
    QCOMPARE(s->getAlignAttributes().size(), 1);
    QCOMPARE(s->getAlignAttributes().value("grid").toBool(), false);
    QCOMPARE(s->getAlignAttributesText(), QString("{\"grid\":false}"));
    s->setDisplayAttributes("ruler", true);
    QCOMPARE(s->getDisplayAttributesText(), QString("{\"ruler\":true}"));
    QVERIFY(!s->isAlignCheck());
}

void TestAppSetting::constantAnswers()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    QVERIFY(s->getVectorShapeAttributes().isEmpty());
    QVERIFY(s->getShapeTypeName(3).isEmpty());
    QVERIFY(!s->isOptionEnabled());
    QCOMPARE(s->getIntOption(), 1);
    QCOMPARE(s->getRealOption(), 12.0);
    // No foreground colour exists until one is set, which is why the swap test above can start
    // from two invalid colours.
    QVERIFY(!s->getForegroundColor().isValid());
    QCOMPARE(s->getVersion(), QStringLiteral(INKVANE_VERSION));
    QCOMPARE(s->getFileExt(), QString(".pnd"));
    QVERIFY(!s->isEnableAnimation() && !s->isEnableSound() && !s->isEnableVideo());
    QCOMPARE(s->getRightAIGCWindowStatus(), 1);
}

void TestAppSetting::toolSlotOutsideRangeIgnored()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    s->setCurrentToolType(3, 304);
    QCOMPARE(s->getCurrentToolSlot(), 3);
    // 7 is the highest slot accepted. 8, -1 and a very large number leave the slot at 3, so a slot
    // taken from here never goes past the range tested.
    s->setCurrentToolType(8, 305);
    s->setCurrentToolType(-1, 305);
    s->setCurrentToolType(1000000, 305);
    QCOMPARE(s->getCurrentToolSlot(), 3);
    s->setCurrentToolType(7, 305);
    QCOMPARE(s->getCurrentToolSlot(), 7);
}

void TestAppSetting::interfaceCast()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    IAppSetting *viaCast = qobject_cast<IAppSetting *>(s);
    // The interface is a second base class, so its address may differ from the object's. Both the
    // cast and the lookup by name must give the adjusted address, or calls through the pointer
    // would go astray.
    QCOMPARE(viaCast, static_cast<IAppSetting *>(s));
    QCOMPARE(s->qt_metacast("IAppSetting"), static_cast<void *>(viaCast));
    QCOMPARE(viaCast->getAppDataPath(false), m_fx->userDataPath());
    QCOMPARE(viaCast->getAutosaveMinutes(), 5);
    QCOMPARE(viaCast->getUndoLimit(), 50);
    QCOMPARE(viaCast->getRulerUnit(), QString("px"));
}

// ---- Further preferences --------------------------------------------------------------

void TestAppSetting::likes()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    // Removing a name that was never added does nothing. m1 is added twice and gone after one
    // removal, so the list keeps no duplicates.
    s->removeLike("absent");
    s->addLike("m1");
    s->addLike("m1");
    QVERIFY(s->checkLike("m1"));
    s->removeLike("m1");
    QVERIFY(!s->checkLike("m1"));
    s->addLike("m2");
    s->clearLike();
    QVERIFY(!s->checkLike("m2"));
}

void TestAppSetting::insertionSwitches()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    const QString path = m_fx->userDataPath() + "config.ini";
    s->setSaveWhenModify(false);
    s->setAddObjSelected(true);
    QVERIFY(!s->getAddObjSelected());
    s->setClassroomMode(true);
    QCOMPARE(QSettings(path, QSettings::IniFormat).value("VDSetting/classroomMode").toBool(), true);
    // The first call stored true although saving on change is off. The second argument holds the
    // write back here, and the file keeps true while the mode changes.
    s->setClassroomMode(false, false);
    QCOMPARE(QSettings(path, QSettings::IniFormat).value("VDSetting/classroomMode").toBool(), true);
    s->setAddObjKeepPrint(true);
    QCOMPARE(QSettings(path, QSettings::IniFormat).value("VDSetting/addObjKeepPrint").toBool(), true);
    QSignalSpy top(s, &CVDAppSetting::topMenuTextChanged);
    s->setTopMenuText(true);
    // The repeated value is announced again, giving 2, and so is the AIGC window status 1, which
    // is already the starting value. The play settings below behave differently.
    s->setTopMenuText(true);
    QCOMPARE(top.count(), 2);
    QSignalSpy aigc(s, &CVDAppSetting::rightAIGCWindowStatusChanged);
    s->setRightAIGCWindowStatus(1);
    QCOMPARE(aigc.count(), 1);
}

void TestAppSetting::playSettersEmitOnChange()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    QSignalSpy spy(s, &CVDAppSetting::playModeChanged);
    // 0 is the starting mode, so nothing is sent; only a real change emits. The range is set by
    // property name to cover the property's write function as well.
    s->setPlayMode(0);
    QCOMPARE(spy.count(), 0);
    s->setPlayMode(1);
    QCOMPARE(spy.count(), 1);
    QSignalSpy range(s, &CVDAppSetting::playRangeChanged);
    s->setProperty("playRange", 2);
    QCOMPARE(range.count(), 1);
    QCOMPARE(s->playRange(), 2);
}

void TestAppSetting::exportQrcForIos()
{
    m_fx->writeFile("android/assets/top.png", "x");
    // The file in a subfolder makes sure that the search goes down the tree and writes paths
    // relative to the application folder.
    m_fx->writeFile("android/assets/sub/inner.qml", "y");
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    s->exportQrcForIos();
    QFile qrc(m_fx->appDir.filePath("file.qrc"));
    QVERIFY(qrc.open(QIODevice::ReadOnly));
    const QByteArray text = qrc.readAll();
    // The file is opened without the Text flag, so the line ends are compared exactly as written.
    // The entries are looked up one at a time, which leaves their order open, and the count of two
    // rules out entries for folders.
    QVERIFY(text.startsWith("<RCC>\r\n  <qresource prefix=\"/\">\r\n"));
    QVERIFY(text.endsWith("  </qresource>\r\n</RCC>"));
    QCOMPARE(text.count("<file>"), 2);
    QVERIFY(text.contains("    <file>android/assets/top.png</file>\r\n"));
    QVERIFY(text.contains("    <file>android/assets/sub/inner.qml</file>\r\n"));
}

void TestAppSetting::supportFileFormatRule_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("supported");
    // A name without a dot is taken as the suffix itself, so "png" is supported and "readme" is
    // not. The other rows show that capitals do not matter and that a whole path or file URL may
    // be given.
    QTest::newRow("bare png") << "png" << true;
    QTest::newRow("bare readme") << "readme" << false;
    QTest::newRow("piece .t") << "a.t" << true;
    QTest::newRow("raw nef upper") << "/p/x.NEF" << true;
    QTest::newRow("url") << "file:///home/u/b.pvd" << true;
    QTest::newRow("doc") << "x.docx" << false;
}

void TestAppSetting::supportFileFormatRule()
{
    QFETCH(QString, name);
    QFETCH(bool, supported);
    QCOMPARE(CVDAppSetting::GetInstance()->supportFileFormat(name), supported);
}

void TestAppSetting::rememberedPageBackground()
{
    CVDAppSetting *s = CVDAppSetting::GetInstance();
    QVERIFY(!s->getBgProp());
    // A null pointer is accepted and does not create a background.
    s->setBgProp(nullptr);
    QVERIFY(!s->getBgProp());

    CPageBgProp first;
    first.setFillType(CPageBgProp::FillColor);
    first.setColor(QColor(10, 20, 30));
    s->setBgProp(&first);
    CPageBgProp *held = s->getBgProp();
    // The object keeps its own copy. first is a local that dies with this function, while the
    // instance lives on until cleanup.
    QVERIFY(held && held != &first);
    QCOMPARE(held->color(), QColor(10, 20, 30));

    CPageBgProp second;
    second.setColor(QColor(200, 0, 0));
    // The second background is copied into the object already held, so the pointer fetched earlier
    // shows the new colour without being fetched again.
    s->setBgProp(&second);
    QCOMPARE(s->getBgProp(), held); // handed-out pointers stay valid
    QCOMPARE(held->color(), QColor(200, 0, 0));
}

// Supplies a main with a GUI application object, which the screen and font cases need. The moc
// file is included below because the class with Q_OBJECT is defined in this source file and not in
// a header.
QTEST_MAIN(TestAppSetting)
#include "tst_appsetting.moc"
