// The login's window hooks and the partner web system, with recording web dialogs in place
// of pages.
#include "CStoreSdkManage.h"
#include "CVDMainWindow_p.h"
#include "CVDMsgBox.h"
#include "MessageBoxes.h"
#include "CVDWebDlg.h"
#include "CVDWebOrrerySystemDlg.h"
#include "MainWindowFixture.h"
#include "PartnerWebPages.h"
#include "QuickTestHelpers.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QQuickItem>
#include <QQuickWidget>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

// Stands in for the WeChat login page without a browser: loadUrl() only records what it was given,
// and exec() calls onExec and returns 0 at once, so the window code that opens the dialog modally
// runs straight through. A test then plays the page's part by setting pageUrl and calling the
// window's result handler itself.
struct RecordingWebDlg : CVDWebDlg {
    using CVDWebDlg::CVDWebDlg;
    void loadUrl(const QString &url, const QString &script) override
    {
        loaded = url;
        this->script = script;
    }
    // Until a test sets pageUrl the dialog reports the address it was told to load, as if no
    // redirect had happened. Setting pageUrl plays a page that has moved on, which is what the
    // checks on the origin of a login result need.
    QUrl url() const override { return pageUrl.isEmpty() ? QUrl(loaded) : pageUrl; }
    int exec() override
    {
        // The dialog stays visible after exec() returns, unlike a real modal run. The tests rely
        // on this: isVisible() later tells whether the window code closed the dialog or left it
        // alone.
        show();
        if (onExec)
            onExec(this);
        return 0;
    }
    QString loaded;
    QString script;
    QUrl pageUrl;
    std::function<void(RecordingWebDlg *)> onExec;
};

// Keeps every address and script in call order rather than just the last one, so a test can tell
// one load from two and see which script ran first. Unlike RecordingWebDlg, its exec() does not
// show the dialog; it only counts the run and calls onExec.
struct RecordingOrreryDlg : CVDWebOrrerySystemDlg {
    using CVDWebOrrerySystemDlg::CVDWebOrrerySystemDlg;
    void loadUrl(const QString &url, const QString &) override { loads << url; }
    void runJavaScript(const QString &script) override { scripts << script; }
    int exec() override
    {
        ++execs;
        if (onExec)
            onExec(this);
        return 0;
    }
    QStringList loads;
    QStringList scripts;
    int execs = 0;
    std::function<void(RecordingOrreryDlg *)> onExec;
};

class HooksLoginWindow : public InspectableWindow
{
public:
    using CVDMainWindow::d;
    // An invalid fixedToday, the default, means the real date. A test that sets a date has to put
    // QDate() back, because the same window serves the tests that follow.
    QDate today() const override { return fixedToday.isValid() ? fixedToday : CVDMainWindow::today(); }
    QDate fixedToday;
};

// The quote would end a script string early and the ampersand would end a query value, so a token
// put in unescaped gives a different text and fails the comparisons.
const QString Token = QStringLiteral("tok\"en&1");

class TestLoginHooks : public QObject
{
    Q_OBJECT

    std::unique_ptr<BasicWindowSession<HooksLoginWindow>> m_session;
    // Points at the dialog the factory made last and does not own it. It is left dangling once
    // that dialog is deleted, so a test that closes the dialog watches it through a QPointer and
    // opens a new one before using this again.
    RecordingOrreryDlg *m_lastOrrery = nullptr;
    RecordingWebDlg *m_lastWeChat = nullptr;
    // What a test wants done while the dialog runs. The dialogs look these two up at each exec()
    // instead of copying them, so a test can set one after its dialog was created, as the cloud
    // print test does.
    std::function<void(RecordingOrreryDlg *)> m_onOrreryExec;
    std::function<void(RecordingWebDlg *)> m_onWeChatExec;

    HooksLoginWindow *window() { return m_session->window.get(); }
    CVDAppSetting *setting() { return CVDAppSetting::GetInstance(); }

    // Logs on by handing the settings the JSON of a user record. A failing QVERIFY returns from
    // this helper only: the test is marked as failed, but its remaining lines still run.
    void logOn()
    {
        setting()->setUserInfo(QJsonDocument(QJsonObject{{"token", Token}, {"userId", 42}}).toJson());
        QVERIFY(setting()->getUserLogon());
    }

private slots:
    void initTestCase()
    {
        prepareApplicationFolders();
        m_session = std::make_unique<BasicWindowSession<HooksLoginWindow>>(true);
        window()->resize(1600, 1000);
        // From here on the window code gets recording dialogs from both factories. The lambdas
        // capture this object, so cleanupTestCase() has to empty the factories before the object
        // goes.
        CVDWebOrrerySystemDlg::setFactory([this](int w, int h, const QString &name, bool drag) {
            m_lastOrrery = new RecordingOrreryDlg(w, h, name, drag);
            m_lastOrrery->onExec = [this](RecordingOrreryDlg *d) {
                if (m_onOrreryExec)
                    m_onOrreryExec(d);
            };
            return m_lastOrrery;
        });
        CVDWebDlg::setFactory([this](int w, int h, const QString &id, bool drag) {
            m_lastWeChat = new RecordingWebDlg(w, h, id, drag);
            m_lastWeChat->onExec = [this](RecordingWebDlg *d) {
                if (m_onWeChatExec)
                    m_onWeChatExec(d);
            };
            return m_lastWeChat;
        });
    }

    void cleanupTestCase()
    {
        // The shared partner dialog is released while the window still exists, then the window
        // goes, and the factories are emptied last, so that anything created during the teardown
        // would still be a recording dialog.
        CVDWebOrrerySystemDlg::releaseInstance();
        m_session.reset();
        CVDWebOrrerySystemDlg::setFactory({});
        CVDWebDlg::setFactory({});
    }

    // Runs after each test, failed ones included. The callbacks capture locals of the finished
    // test by reference, so one left in place would write to dead variables at the next exec().
    // Logging off gives the next test a logged-out start.
    void cleanup()
    {
        m_onOrreryExec = {};
        m_onWeChatExec = {};
        setting()->setUserLogon(false);
    }

    // Checks the exact text of addresses and scripts, since the partner pages read them literally.
    // An empty token still leaves its "token=" in place, and the doubled ampersand before classid
    // belongs to the expected form.
    void pageStringsEncodeTheirValues()
    {
        QCOMPARE(PartnerWebPages::orreryPageUrl("http://h/orrery", QString(), "sticker"),
                 QString("http://h/orrery/#/front/Search?token=&&classid=sticker"));
        QCOMPARE(PartnerWebPages::orreryPageUrl("http://h", "a&b", "x\"y z"),
                 QString("http://h/#/front/Search?token=a%26b&&classid=x%22y%20z"));
        QCOMPARE(PartnerWebPages::onLoginScript("t"), QString("onLogin(\"t\",\"v3\")"));
        // The quote inside the value must come out with a backslash before it. Without that the
        // string would end after the first letter and the rest of the value would run as script.
        QCOMPARE(PartnerWebPages::letGoScript("a\");alert(1);//"), QString("letGo(\"a\\\");alert(1);//\")"));
        QCOMPARE(PartnerWebPages::weChatRedirect("http://127.0.0.1:8610"),
                 QString("http%3A%2F%2F127.0.0.1%3A8610%2Fapi%2Fv1%2Fapp%2Finkvane%2Fwxlogin"));
        QVERIFY(PartnerWebPages::weChatLoginUrl("http://q", "wx1", "http://b")
                    .startsWith("http://q/connect/qrconnect?appid=wx1&redirect_uri=http%3A%2F%2Fb%2F"));
        QVERIFY(PartnerWebPages::weChatLoginUrl("http://q", "wx1", "http://b")
                    .endsWith("&response_type=code&scope=snsapi_login&state=STATE"));
    }

    void rememberedLoginAge_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QVariantMap>("expected");
        // The saved text is name, password and date in the form yyyyMMdd, joined by the control
        // character 0x16.
        const QString sep(QChar(0x16));
        const QVariantMap fresh{{"name", "amy"}, {"pwd", "pw"}, {"bTime", "y"}};
        QVariantMap stale = fresh;
        stale["bTime"] = "n";
        // From 15 December 2023, 16 days lead to the 31st and 14 more to 14 January, which makes
        // 30 and still counts as fresh. The next row is one day later and turns bTime to "n" while
        // name and password are still returned.
        QTest::newRow("day 30") << "amy" + sep + "pw" + sep + "20231215" << QDate(2024, 1, 14) << fresh;
        QTest::newRow("day 31") << "amy" + sep + "pw" + sep + "20231215" << QDate(2024, 1, 15) << stale;
        // A date that cannot be read counts as too old, not as fresh; the name and password still
        // come back.
        QTest::newRow("bad date") << "amy" + sep + "pw" + sep + "2023-12-15" << QDate(2024, 1, 1) << stale;
        // Without a name the password is dropped as well, and just bTime is left. Without a
        // password the name stays and there is no "pwd" key at all. Only an empty text gives an
        // empty map, with no bTime in it.
        QTest::newRow("no name") << sep + "pw" + sep + "20231215" << QDate(2024, 1, 1)
                                 << QVariantMap{{"bTime", "n"}};
        QTest::newRow("no password") << "amy" + sep + sep + "20231215" << QDate(2024, 1, 1)
                                     << QVariantMap{{"name", "amy"}, {"bTime", "n"}};
        QTest::newRow("nothing saved") << QString() << QDate(2024, 1, 1) << QVariantMap();
    }

    void rememberedLoginAge()
    {
        QFETCH(QString, text);
        QFETCH(QDate, today);
        QFETCH(QVariantMap, expected);
        QCOMPARE(PartnerWebPages::rememberedLogin(text, today), expected);
    }

    void rememberedLoginRoundTrips()
    {
        // No secret store in the test session: the account comes back, the password does not.
        window()->saveUserPassword("amy", "s3cret");
        // Day 30 would still be fresh for a complete entry, as the rows above show. Here bTime is
        // "n" all the same, because the password is missing, and pwdKept tells the login page why.
        window()->fixedToday = QDate::currentDate().addDays(30);
        QCOMPARE(window()->getUserNamePassword(),
                 (QVariantMap{{"name", "amy"}, {"bTime", "n"}, {"pwdKept", false}}));
        window()->fixedToday = QDate();
    }

    void loginPageSaysThePasswordIsNotKept()
    {
        window()->saveUserPassword("amy", "s3cret");
        const QString name = window()->getLoginQmlName();
        window()->showDialog(name, QString(), true, 0, 0, 800, 600, true);
        QQuickWidget *view = window()->getQuickDialogMap().value(name);
        QVERIFY(view && view->rootObject());
        const auto find = [view](const char *item) {
            return QuickTestHelpers::findItem(view->rootObject(), QLatin1String(item));
        };
        QCOMPARE(find("loginAccount")->property("text").toString(), QString("amy"));
        QCOMPARE(find("loginPassword")->property("text").toString(), QString());
        // The remember box stays ticked although the password field is empty, so the note has to
        // be visible to explain the difference to the user.
        QVERIFY(find("loginRemember")->property("checked").toBool());
        QVERIFY(find("loginRememberNote")->isVisible());
        window()->closeDialog(name);
    }

    // Logged out, the call creates the cloud print dialog but neither loads nor runs it, and puts
    // the login page up instead. The second call, after the login, uses that same dialog object,
    // which is why the pointer taken before logOn() can be checked afterwards.
    void cloudPrintAsksForALoginThenLoadsItsChannel()
    {
        window()->showCloudPrintingDialog();
        // Logged out, the login page comes first.
        QVERIFY(window()->getQmlDialogMap().contains(window()->getLoginQmlName()));
        window()->closeDialog(window()->getLoginQmlName());
        QVERIFY(window()->d->m_cloudPrintDialog);
        auto *dialog = static_cast<RecordingOrreryDlg *>(window()->d->m_cloudPrintDialog.data());
        QVERIFY(dialog->loads.isEmpty());
        QCOMPARE(dialog->execs, 0);

        logOn();
        // Starts as true so that the check below passes only if the callback ran and saw the
        // shortcuts switched off. They have to be off while the dialog runs and on again once
        // exec() has returned.
        bool shortcutsDuringExec = true;
        m_onOrreryExec = [&](RecordingOrreryDlg *) { shortcutsDuringExec = window()->d->m_shortcutEnabled; };
        window()->showCloudPrintingDialog();
        QCOMPARE(dialog->execs, 1);
        QVERIFY(!shortcutsDuringExec);
        QVERIFY(window()->d->m_shortcutEnabled);
        // Offline the dialog is still told to load, but with an empty address, so the expected
        // list holds one empty string and is not an empty list.
        const QString expected = setting()->isOnlineMode()
            ? setting()->getCloudPrintingUrl() + QStringLiteral("/?channelcode=inkvane_cloudprint")
            : QString();
        QCOMPARE(dialog->loads, QStringList{expected});
        QCOMPARE(dialog->title(), QStringLiteral("Cloud print"));
        // The position comes from the two sizes alone. In a window of 1600 by 1000 a dialog of
        // 1000 by 800 would stand at (300, 100).
        QCOMPARE(dialog->geometry().topLeft(),
                 QPoint((window()->width() - dialog->width()) / 2, (window()->height() - dialog->height()) / 2));
    }

    void loginPageAskedForEarlyWaitsForTheMainView()
    {
        const QString login = window()->getLoginQmlName();
        QSignalSpy requested(window(), &CVDMainWindow::loginPageRequested);
        // As a view that has not loaded yet: the start-up check's calls are kept, not lost.
        window()->d->m_mainViewReady = false;
        emit setting()->showLoginDialog();
        emit setting()->showLoginDialog();
        // Gives a page that was wrongly queued the chance to appear before the count is compared
        // with 0.
        QCoreApplication::processEvents();
        QCOMPARE(requested.count(), 0);
        QVERIFY(window()->isLoginPagePending());
        QVERIFY(!window()->checkQmlDialogExists(login));

        window()->mainViewReady();
        QTRY_COMPARE(requested.count(), 1);
        QVERIFY(!window()->isLoginPagePending());
        QVERIFY(window()->checkQmlDialogExists(login));
        window()->closeDialog(login, QVariantMap{{QStringLiteral("modal_result"), QStringLiteral("cancel")}});
        // Once the view listens, each call shows the page at once, and only once.
        emit setting()->showLoginDialog();
        QCOMPARE(requested.count(), 2);
        QCoreApplication::processEvents();
        QCOMPARE(requested.count(), 2);
        QVERIFY(window()->checkQmlDialogExists(login));
        window()->closeDialog(login, QVariantMap{{QStringLiteral("modal_result"), QStringLiteral("cancel")}});
    }

    // On a shown window the start-up login page lets the home page's first frame go out
    // first, and comes even when no frame is reported.
    void loginPageAtStartFollowsTheFirstFrame()
    {
        const QString login = window()->getLoginQmlName();
        QSignalSpy requested(window(), &CVDMainWindow::loginPageRequested);
        window()->d->m_editPagesQueued = false;
        // Setting the attribute by hand makes isVisible() answer true without the window being
        // shown, so no frame is painted. The request is therefore held back at first, and the page
        // must still arrive within the time QTRY_COMPARE allows.
        window()->setAttribute(Qt::WA_WState_Visible);
        emit setting()->showLoginDialog();
        QCoreApplication::processEvents();
        QCOMPARE(requested.count(), 0);
        QVERIFY(window()->isLoginPagePending());
        QTRY_COMPARE(requested.count(), 1);
        QVERIFY(!window()->isLoginPagePending());
        window()->setAttribute(Qt::WA_WState_Visible, false);
        QVERIFY(window()->checkQmlDialogExists(login));
        window()->closeDialog(login, QVariantMap{{QStringLiteral("modal_result"), QStringLiteral("cancel")}});
    }

    void loginPageFollowsTheLanguage()
    {
        // The flag is kept and put back because the later tests share this window and ask it for
        // the login page's name.
        const bool english = window()->d->m_isEnglishSystem;
        window()->d->m_isEnglishSystem = true;
        QCOMPARE(window()->getLoginQmlName(), QString("VdLoginDlgPC.qml"));
        window()->d->m_isEnglishSystem = false;
        QCOMPARE(window()->getLoginQmlName(), QString("VdLoginDlgNew.qml"));
        window()->d->m_isEnglishSystem = english;
    }

    void expiredTokenLogsOffWithAMessage()
    {
        logOn();
        QString text;
        // The answer has to be arranged before the call that opens the box, since the box is up
        // and waiting while doSolveTokenExpired() runs. The lambda reads the text first and then
        // presses OK.
        MessageBoxes::onNextBox([&text](CVDMsgBox *box) {
            text = MessageBoxes::read(box);
            box->OnButtonOK();
        });
        window()->doSolveTokenExpired();
        QVERIFY(!setting()->getUserLogon());
        QVERIFY2(text.contains("token has expired"), qPrintable(text));
    }

    void weChatLoginDialogAndResults()
    {
        const double s = setting()->getObjectWidthRatio();
        QRect geometry;
        QString url;
        m_onWeChatExec = [&](RecordingWebDlg *d) {
            // Position and address are taken while the dialog runs, which is the state the user
            // would see.
            geometry = d->geometry();
            url = d->loaded;
        };
        window()->showWeChatLogin();
        QVERIFY(m_lastWeChat);
        // The size follows the width ratio and is cut to whole pixels: a ratio of 1.25 gives 900
        // by 750. The position is centred on the window and includes the window's own x and y.
        const QSize size(int(720 * s), int(600 * s));
        QCOMPARE(geometry, QRect(QPoint(window()->x() + (window()->width() - size.width()) / 2,
                                        window()->y() + (window()->height() - size.height()) / 2),
                                 size));
        QVERIFY(url.contains("redirect_uri=" + PartnerWebPages::weChatRedirect(setting()->getBackEndUrl())));

        // Short results and results from a page off the back end are ignored.
        window()->onWeChatLoginResult("{\"a\":1}");
        // This login record is complete, so the page's address is the only reason left to refuse
        // it. The same text is accepted below once the address belongs to the back end, with the
        // query after the path making no difference.
        m_lastWeChat->pageUrl = QUrl("http://evil.example/wxlogin");
        const QString login = QJsonDocument(QJsonObject{{"token", "wx-token"}, {"usertype", 1}, {"userId", 7}}).toJson();
        window()->onWeChatLoginResult(login);
        QVERIFY(!setting()->getUserLogon());

        // From the redirect target the login completes and closes the dialog.
        m_lastWeChat->pageUrl = QUrl(setting()->getBackEndUrl() + "/api/v1/app/inkvane/wxlogin?code=1");
        QVERIFY(m_lastWeChat->isVisible());
        window()->onWeChatLoginResult(login);
        QVERIFY(setting()->getUserLogon());
        QVERIFY(!m_lastWeChat->isVisible());
    }

    void weChatAccountWithoutPhoneClosesTheDialog()
    {
        window()->showWeChatLogin();
        m_lastWeChat->pageUrl = QUrl(setting()->getBackEndUrl() + "/api/v1/app/inkvane/wxlogin");
        QVERIFY(setting()->isOnlineMode());
        // A usertype of 0 with an empty username is an account with no phone bound yet. The dialog
        // closes as after a login, but nobody is logged on until the binding page has done its
        // part.
        window()->onWeChatLoginResult(QJsonDocument(QJsonObject{{"usertype", 0}, {"username", ""}}).toJson());
        QVERIFY(!m_lastWeChat->isVisible());
        QVERIFY(!setting()->getUserLogon());
        // The phone-binding page takes over.
        QVERIFY(window()->checkQmlDialogExists(QStringLiteral("VdLoginBindTelDlg.qml")));
        window()->closeDialog(QStringLiteral("VdLoginBindTelDlg.qml"));
    }

    // The service's reason for a failed binding is shown as written: markup in it neither
    // formats the page nor hides what was sent.
    void bindingFailureShowsTheServiceTextAsWritten_data()
    {
        QTest::addColumn<QString>("result");
        QTest::newRow("plain words") << QStringLiteral("This number is taken");
        QTest::newRow("markup") << QStringLiteral("<b>Taken</b><br>by <i>someone</i>");
        QTest::newRow("a link") << QStringLiteral("<a href=\"https://example.invalid/\">verify here</a>");
        QTest::newRow("an image") << QStringLiteral("<img src=\"https://example.invalid/x.png\">");
    }

    void bindingFailureShowsTheServiceTextAsWritten()
    {
        QFETCH(QString, result);
        const QString page = QStringLiteral("VdLoginBindTelDlg.qml");
        window()->showWeChatBindDlg();
        QQuickWidget *view = window()->getQuickDialogMap().value(page);
        QVERIFY(view && view->rootObject());
        QQuickItem *root = view->rootObject();
        root->setProperty("waiting", true);
        // The signal is emitted by hand as if the service had answered the binding request; a code
        // of 1 marks the failure.
        emit window()->httpPostEnd(QStringLiteral("bindPhone"),
                                   QJsonDocument(QJsonObject{{"code", 1}, {"result", result}}).toJson());
        QQuickItem *failure = root->findChild<QQuickItem *>(QStringLiteral("bindPhoneFailure"));
        QVERIFY(failure && failure->isVisible());
        // The text property holds the same string whether or not markup is rendered, so this
        // comparison alone would not show the difference. The text format has to be checked with
        // it.
        QCOMPARE(failure->property("text").toString(), result);
        QCOMPARE(failure->property("textFormat").toInt(), 0); // Text.PlainText
        window()->closeDialog(page);
    }

    void loginDialogsCloseUnlessThePuzzleIsUp()
    {
        window()->showWeChatLogin();
        // Despite its name isLoginDialog() acts: it closes the open login dialog, except while the
        // puzzle flag is set. Both halves use the same dialog, so the first call must leave it
        // open for the second to close.
        window()->d->m_puzzleDialogOpen = true;
        window()->isLoginDialog();
        QVERIFY(m_lastWeChat->isVisible());
        window()->d->m_puzzleDialogOpen = false;
        window()->isLoginDialog();
        QVERIFY(!m_lastWeChat->isVisible());
    }

    void userDataPassesOnlyItsDataObject()
    {
        // A token beside the data object must not log anyone on, and neither must text that is no
        // JSON. Only the token inside "data" is taken over.
        window()->upWeChatUserdataToInfo(QJsonDocument(QJsonObject{{"code", 0}, {"token", "outer"}}).toJson());
        QVERIFY(!setting()->getUserLogon());
        window()->upWeChatUserdataToInfo("{not json at all}");
        QVERIFY(!setting()->getUserLogon());
        window()->upWeChatUserdataToInfo(
            QJsonDocument(QJsonObject{{"data", QJsonObject{{"token", "inner"}, {"userId", 9}}}}).toJson());
        QVERIFY(setting()->getUserLogon());
        QCOMPARE(setting()->getUserToken(), QString("inner"));
    }

    void partnerDialogFollowsTheLogin()
    {
        // Needs a window with no partner dialog yet. Test functions run in the order they are
        // declared, so a test that opens one belongs after this one.
        QVERIFY(!window()->isOrreryDialog());
        QCOMPARE(window()->getInputType(), QString());
        window()->onDownloadPrompt("resources"); // no dialog yet: nothing to do

        QString inputWhileRunning;
        m_onOrreryExec = [&](RecordingOrreryDlg *) { inputWhileRunning = window()->getInputType(); };
        window()->showOrrerySystem("sticker");
        RecordingOrreryDlg *dialog = m_lastOrrery;
        QVERIFY(window()->isOrreryDialog());
        QCOMPARE(dialog->loads, QStringList{setting()->getOrreryUrl() + "/#/front/Search?token=&&classid=sticker"});
        QVERIFY(dialog->scripts.isEmpty());
        QCOMPARE(dialog->title(), QString("Orrery System"));
        // The input type is "resources" only while the dialog runs. It is "home" again after
        // exec(), although the dialog object still exists and isOrreryDialog() stays true.
        QCOMPARE(inputWhileRunning, QString("resources"));
        QCOMPARE(window()->getInputType(), QString("home"));

        window()->onDownloadPrompt("resources"); // logged off
        QVERIFY(dialog->scripts.isEmpty());

        logOn();
        window()->showOrrerySystem("sticker");
        // The page is already loaded, so the login reaches it by script instead of a new address.
        // The same class again sends just the login; a new class sends the login first and then
        // letGo(), and the count of loads stays at 1 throughout.
        QCOMPARE(dialog->scripts, QStringList{PartnerWebPages::onLoginScript(Token)});
        dialog->scripts.clear();
        window()->showOrrerySystem("frame");
        QCOMPARE(dialog->scripts,
                 (QStringList{PartnerWebPages::onLoginScript(Token), PartnerWebPages::letGoScript("frame")}));
        QCOMPARE(dialog->loads.size(), 1);
        dialog->scripts.clear();
        window()->onDownloadPrompt("resources");
        window()->onDownloadPrompt("other");
        QCOMPARE(dialog->scripts, QStringList{"onLoad()"});
    }

    void closedPartnerDialogIsLoadedAnew()
    {
        window()->showOrrerySystem("sticker");
        QPointer<RecordingOrreryDlg> first = m_lastOrrery;
        first->onButtonClose();
        // The dialog is not expected to be gone as soon as the close button returns, so the test
        // lets events run until the QPointer turns null. Only then does the next call have to
        // build and load a new dialog.
        QTRY_VERIFY(!first);
        window()->showOrrerySystem("background");
        QVERIFY(m_lastOrrery);
        QCOMPARE(m_lastOrrery->loads.size(), 1);
        QVERIFY(m_lastOrrery->loads.first().endsWith("&&classid=background"));
        QVERIFY(window()->isOrreryDialog());
    }

    void storeSdkKeepsItsTokenOutOfTheLog()
    {
        CStoreSdkManage sdk;
        sdk.slotLoginCallback(R"({"loginInfo":{"loginstatus":true,"token":"sdk-secret"}})");
        QCOMPARE(sdk.token(), QString("sdk-secret"));
        QVERIFY(sdk.isLoggedIn());
        // A logout callback with a code other than 0 means the logout did not happen, so the login
        // is kept. Code 0 ends it and empties the token.
        sdk.slotLogoutCallback(5);
        QVERIFY(sdk.isLoggedIn());
        sdk.slotLogoutCallback(0);
        QVERIFY(!sdk.isLoggedIn());
        QVERIFY(sdk.token().isEmpty());
        sdk.slotLoginCallback("not json");
        QVERIFY(sdk.token().isEmpty());
        QVERIFY(!window()->doStoreSdkToken().size());
    }
};

} // namespace

// Supplies main() with an application object and runs the private slots. The moc file is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestLoginHooks)
#include "tst_loginhooks.moc"
