// The login's pieces that touch the window: an expired token, the login pages, the
// remembered login, the WeChat QR login and the personal page; and the partner's web
// catalogue: its dialog, the page's login state and download prompt, and the docked home
// view (which nothing creates yet).
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CEvaluateController.h"
#include "CPadController.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CHttpApi.h"
#include "CVDHomeOrrerySystem.h"
#include "CloudEnvelope.h"
#include "CVDMsgBox.h"
#include "CVDMsgBoxQueue.h"
#include "CVDTranslator.h"
#include "CVDWebDlg.h"
#include "CVDWebOrrerySystemDlg.h"
#include "EncryptedFileStore.h"
#include "Log.h"
#include "PartnerWebPages.h"

#include <QFrame>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQuickWidget>
#include <QShortcut>
#include <QTimer>
#include <QUrl>

namespace {

// Design size of the WeChat login page.
constexpr int kWeChatDialogWidth = 720;
constexpr int kWeChatDialogHeight = 600;
// The page hands over user information only when it holds more than this.
constexpr int kMinUserInfoLength = 10;

const QString PuzzlePage = QStringLiteral("PuzzleMain.qml");
const QString BindPhonePage = QStringLiteral("VdLoginBindTelDlg.qml");
// The same string opens the page, finds its container and view in the dialog maps and closes it
// again, so showMyInfo must use this one constant for all of them.
const QString PersonalPage = QStringLiteral("./pad/community/VdPersonalHomePage.qml");

// Compares scheme, host and port only; path and query play no part. A missing port counts as 443
// for https and as 80 for any other scheme, so an https address without a port matches the same
// one written with 443.
bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host() == b.host() && a.port(a.scheme() == QLatin1String("https") ? 443 : 80)
        == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

// Design size of the partner dialog.
constexpr int kOrreryDialogWidth = 1280;
constexpr int kOrreryDialogHeight = 768;
// The home view leaves the right panel and the status line of the main frame free.
constexpr int kHomeViewRightMargin = 356;
constexpr int kHomeViewBottomMargin = 29;

// The two values m_inputType takes here. The download prompt methods compare their argument with
// them to pick the view that gets the script: resources for the dialog, home for the docked view.
const QString InputResources = QStringLiteral("resources");
const QString InputHome = QStringLiteral("home");

// Empty while nobody is logged on, even if the settings still hold a token, so that an old token
// does not end up in the partner page's address.
QString userTokenIfLoggedOn()
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    return setting->getUserLogon() ? setting->getUserToken() : QString();
}

} // namespace

// Leaves whatever is in the foreground before logging off: first the evaluation module, then a
// presented canvas page. Both ways out end in the same lambda, which clears the logon state before
// it queues the message.
void CVDMainWindow::doSolveTokenExpired()
{
    const auto logOffWithMessage = [this] {
        CVDAppSetting::GetInstance()->setUserLogon(false);
        CVDMsgBoxQueue::instance()->ask(
            {translated(QStringLiteral("IDS_MSGBOX_WARN_TITLE"), QString()),
             translated(QStringLiteral("IDS_MSG_TOKEN_EXPIRED"), QStringLiteral("token has expired")),
             CVDMsgBox::ButtonsOk, CVDMsgBox::IconWarning});
    };
    CEvaluateController *evaluation = CVDAppInstance::GetInstance()->getEvaluateController();
    if (evaluation && evaluation->isEvaluateModuleForeground())
        evaluation->exitEvaluateModule();
    CPadController *pad = CVDAppInstance::GetInstance()->getPadController();
    if (pad && pad->isPresentingCanvasEditingPage()) {
        // The message waits until the presented document has closed.
        connect(pad, &CPadController::notifyCloseDocumentAsyncComplete, this, [this, pad, logOffWithMessage] {
            // Drops every connection this window has to that signal. Without it each later
            // document close would log the user off again, and two expiries before one close would
            // show the message twice.
            disconnect(pad, &CPadController::notifyCloseDocumentAsyncComplete, this, nullptr);
            logOffWithMessage();
        });
        // Started only after the connection above is in place, so a close that completes at once
        // is still heard.
        pad->closeDocumentAsync(0, true, false);
        return;
    }
    logOffWithMessage();
}

QString CVDMainWindow::getLoginQmlName() const
{
    // isLoginDialog closes the login page by this name, so the page has to be opened under the
    // name the same flag gives.
    return d->m_isEnglishSystem ? QStringLiteral("VdLoginDlgPC.qml") : QStringLiteral("VdLoginDlgNew.qml");
}

// Closes the login windows and returns nothing, whatever the name suggests. While the puzzle
// dialog is open it leaves them both alone.
void CVDMainWindow::isLoginDialog()
{
    if (d->m_puzzleDialogOpen)
        return;
    closeDialog(getLoginQmlName(), QVariantMap());
    if (d->m_weChatLogin && d->m_weChatLogin->isVisible())
        d->m_weChatLogin->close();
}

void CVDMainWindow::onShowLoginDialog()
{
    // Set before the readiness check, so that mainViewReady finds the request later. It is a flag
    // and not a counter: several requests before the view is ready lead to one login page.
    d->m_loginPagePending = true;
    // The start-up check may ask before the main view has loaded: the request waits for it.
    if (d->m_mainViewReady)
        showPendingLoginPage();
}

void CVDMainWindow::mainViewReady()
{
    // Only the first call counts; a repeated one must not queue the login page again.
    if (d->m_mainViewReady)
        return;
    d->m_mainViewReady = true;
    // Shown once the view's creation has finished, not from inside it.
    if (d->m_loginPagePending)
        QMetaObject::invokeMethod(this, &CVDMainWindow::showPendingLoginPage, Qt::QueuedConnection);
}

// Reached from onShowLoginDialog, the queued call, the timer and the event filter. The first
// caller to get past the wait clears the pending flag and the others return at once, so one
// request emits loginPageRequested once.
void CVDMainWindow::showPendingLoginPage()
{
    if (!d->m_loginPagePending)
        return;
    // On a shown window the home page's first frame goes out first (eventFilter calls again),
    // but the page never waits longer than FirstFrameWaitMs for it.
    if (isVisible() && !d->m_editPagesQueued && !d->m_loginAfterFirstFrame) {
        // Marks that the wait has been granted. The next call, from the timer or the filter, finds
        // it set and goes on to show the page instead of starting another wait.
        d->m_loginAfterFirstFrame = true;
        QTimer::singleShot(FirstFrameWaitMs, this, &CVDMainWindow::showPendingLoginPage);
        return;
    }
    // Both flags are reset before the signal goes out: a slot that asks for the login page again
    // then makes a new request, with a wait of its own, and is not swallowed by this one.
    d->m_loginAfterFirstFrame = false;
    d->m_loginPagePending = false;
    emit loginPageRequested();
}

QDate CVDMainWindow::today() const
{
    return QDate::currentDate();
}

// Decrypts the stored login and lets rememberedLogin judge it against today's date. An empty map
// means that nothing is remembered, and then it has no pwdKept entry either.
QVariantMap CVDMainWindow::getUserNamePassword()
{
    const QString text =
        EncryptedFileStore().getUserNameAndPwd(CVDAppSetting::GetInstance()->getAppDataPath(false));
    QVariantMap remembered = PartnerWebPages::rememberedLogin(text, today());
    // Only a remembered account asks the desktop for its store: asking loads the session
    // bus, which start-up leaves alone.
    if (!remembered.isEmpty())
        remembered.insert(QStringLiteral("pwdKept"), EncryptedFileStore::canKeepPasswords());
    return remembered;
}

bool CVDMainWindow::passwordsKeptOnThisDesktop() const
{
    return EncryptedFileStore::canKeepPasswords();
}

// Zero is the store's success code. A failure is only logged; the caller gets no sign of it.
void CVDMainWindow::saveUserPassword(const QString &userName, const QString &userPwd)
{
    if (EncryptedFileStore().setAccountAndPwd(CVDAppSetting::GetInstance()->getAppDataPath(false), userName, userPwd)
        != 0)
        writeLog(QStringLiteral("saveUserPassword err!"));
}

// Builds a new dialog each time, sized by the width ratio: at 1.5 the 720 x 600 design becomes
// 1080 x 900. Everything the dialog needs, its closing included, is set up before exec, which
// comes last.
void CVDMainWindow::showWeChatLogin()
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    const double scale = setting->getObjectWidthRatio();
    const int width = int(kWeChatDialogWidth * scale);
    const int height = int(kWeChatDialogHeight * scale);
    // Only one login dialog is kept. The earlier one goes through deleteLater, because one of its
    // own event handlers may still be running when a new dialog is asked for.
    if (d->m_weChatLogin)
        d->m_weChatLogin->deleteLater();
    d->m_weChatLogin = CVDWebDlg::create(width, height, QStringLiteral("weChatLogin"), false);
    d->m_weChatLogin->setTitle(translated(QStringLiteral("IDS_LOGIN_BY_WECHAT_TITLE"), QStringLiteral("WeChat login")));
    d->m_weChatLogin->setParentGeometry(x(), y(), this->width(), this->height());
    // The dialog closes on afterUserLogin, whichever way the login came about. The dialog is the
    // receiver, so the connection ends with it and does not pile up over several openings.
    connect(setting, &CVDAppSetting::afterUserLogin, d->m_weChatLogin.data(), &CVDWebDlg::onButtonClose);
    d->m_weChatLogin->loadUrl(
        PartnerWebPages::weChatLoginUrl(setting->getWeChatLoginHost(), setting->getWeChatAppId(),
                                        setting->getBackEndUrl()),
        QStringLiteral("document.documentElement.style.overflowY = 'hidden';"));
    // Centred on the window in screen coordinates, hence the added x() and y(). With the window at
    // x 100 and 1920 wide, a 720 wide dialog starts at 100 + 600 = 700.
    d->m_weChatLogin->setGeometry(x() + (this->width() - width) / 2, y() + (this->height() - height) / 2, width, height);
    d->m_weChatLogin->exec();
}

// Takes the user information from the login page and either stores it or asks for a phone number
// first. Texts of up to 10 characters are dropped, and the dialog must still exist because its
// address is checked next.
void CVDMainWindow::onWeChatLoginResult(const QString &userInfo)
{
    if (!d->m_weChatLogin || userInfo.size() <= kMinUserInfoLength)
        return;
    // Only the redirect target on our back end may hand a login over.
    if (!sameOrigin(d->m_weChatLogin->url(), QUrl(CVDAppSetting::GetInstance()->getBackEndUrl()))) {
        writeLog(QStringLiteral("WeChat login result ignored: the page is not on the back end"));
        return;
    }
    // When checkUserRecord returns true, the information is not stored here: the dialog makes way
    // for the phone page, and bindWeChatPhone stores the record that the back end returns.
    if (CVDAppSetting::GetInstance()->checkUserRecord(userInfo)) {
        d->m_weChatLogin->close();
        showWeChatBindDlg();
        return;
    }
    upWeChatUserInfo(userInfo);
}

void CVDMainWindow::showWeChatBindDlg()
{
    // Binding needs the back end, so in offline mode the call does nothing.
    if (CVDAppSetting::GetInstance()->isOnlineMode())
        showDialog(BindPhonePage, QString(), true, 0, 0, width(), height(), true);
}

void CVDMainWindow::bindWeChatPhone(const QString &phone)
{
    // The reply can arrive after the window is gone. The lambda therefore holds a guarded pointer
    // and tests it before it touches anything of the window.
    const QPointer<CVDMainWindow> self(this);
    postClient()->bindPhone(phone, [self](const QJsonObject &reply) {
        if (!self)
            return;
        // The account's record, token included, goes to the settings; the page hears only
        // the outcome.
        const int code = reply.value(QStringLiteral("code")).toInt(CloudEnvelope::NetworkFailureCode);
        // A reply without a numeric code has already been given NetworkFailureCode, so it takes
        // the network error path below and shows that text instead of the reply's own. A missing
        // data object simply becomes an empty one.
        const QJsonObject user = reply.value(QStringLiteral("data")).toObject();
        // Success needs both a zero code and a token; a record without a token could not log
        // anyone on.
        const bool bound = code == 0 && !user.value(QStringLiteral("token")).toString().isEmpty();
        QString text = reply.value(QStringLiteral("result")).toString();
        if (code == CloudEnvelope::NetworkFailureCode)
            text = CloudEnvelope::networkErrorText();
        // Stored before httpPostEnd goes out, so that a page which reacts to the outcome finds the
        // account already in the settings.
        if (bound)
            self->upWeChatUserInfo(QString::fromUtf8(QJsonDocument(user).toJson(QJsonDocument::Compact)));
        // The page reads 0 as bound. A reply with code 0 but no token is therefore reported as 1,
        // while any other code passes through unchanged.
        const QJsonObject outcome{{QStringLiteral("code"), bound ? 0 : (code == 0 ? 1 : code)},
                                  {QStringLiteral("result"), text}};
        emit self->httpPostEnd(QStringLiteral("bindPhone"),
                               QString::fromUtf8(QJsonDocument(outcome).toJson(QJsonDocument::Compact)));
    });
}

void CVDMainWindow::upWeChatUserInfo(const QString &userInfo)
{
    CVDAppSetting::GetInstance()->setUserInfo(userInfo);
}

// Takes a whole reply and stores just its data object; upWeChatUserInfo expects the bare record.
// Short texts, invalid JSON and replies whose data is not an object are ignored.
void CVDMainWindow::upWeChatUserdataToInfo(const QString &userInfo)
{
    if (userInfo.size() <= kMinUserInfoLength)
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(userInfo.toUtf8());
    const QJsonValue data = doc.object().value(QStringLiteral("data"));
    if (!doc.isObject() || !data.isObject())
        return;
    upWeChatUserInfo(QString::fromUtf8(QJsonDocument(data.toObject()).toJson(QJsonDocument::Indented)));
}

void CVDMainWindow::showMyInfo()
{
    showDialog(PersonalPage,
               QStringLiteral("userID=") + QString::number(CVDAppSetting::GetInstance()->getUserId()), false, 0, 0,
               width(), height(), true);
    // The page covers the window: it takes the keyboard, and Escape leaves it as its Back
    // does, also before its view has settled which item has the keys.
    QWidget *container = d->m_dialogMap.value(PersonalPage);
    // A container that is still there from an earlier opening already has its shortcut. A second
    // one on the same key would make Escape ambiguous, and Qt then activates neither. Only direct
    // children count, so a shortcut deeper in the page does not prevent this one.
    if (container && !container->findChild<QShortcut *>(QString(), Qt::FindDirectChildrenOnly)) {
        auto *leave = new QShortcut(QKeySequence(Qt::Key_Escape), container);
        // Escape works while the focus is in the container or below it, and leaves the rest of the
        // window alone.
        leave->setContext(Qt::WidgetWithChildrenShortcut);
        connect(leave, &QShortcut::activated, this, [this] { closeDialog(PersonalPage, {}); });
    }
    if (QQuickWidget *view = d->m_quickDialogMap.value(PersonalPage))
        view->setFocus(Qt::OtherFocusReason);
}

// The flags choose the views, and a view that does not exist is skipped, so callers need not check
// for either of them.
void CVDMainWindow::runOrreryScript(const QString &script, bool onDialog, bool onHome)
{
    if (onDialog && d->m_orreryDialog)
        d->m_orreryDialog->runJavaScript(script);
    if (onHome && d->m_orreryHome)
        d->m_orreryHome->runJavaScript(script);
}

// The first opening loads the page with class and token in its address. Later ones keep the loaded
// page and pass it the token, and the class if it changed, by script before the dialog runs again.
void CVDMainWindow::showOrrerySystem(const QString &strClassType)
{
    // Compared before the member is overwritten. The new class is stored before the dialog check,
    // because loadOrrerySystem builds the address from that member.
    const bool classChanged = d->m_orreryClassType != strClassType;
    if (classChanged)
        d->m_orreryClassType = strClassType;
    if (!d->m_orreryDialog) {
        loadOrrerySystem();
        return;
    }
    if (CVDAppSetting::GetInstance()->getUserLogon())
        runOrreryScript(PartnerWebPages::onLoginScript(CVDAppSetting::GetInstance()->getUserToken()), true, false);
    // Says that the dialog is in front for as long as exec runs; afterwards it goes back to home.
    d->m_inputType = InputResources;
    if (classChanged)
        runOrreryScript(PartnerWebPages::letGoScript(strClassType), true, false);
    // The dialog may release itself while it runs.
    QPointer<CVDWebOrrerySystemDlg> dialog = d->m_orreryDialog;
    dialog->exec();
    d->m_inputType = InputHome;
}

void CVDMainWindow::loadOrrerySystem()
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    // The design size is scaled by the width ratio: 1280 x 768 at 1.5 gives 1920 x 1152.
    const double scale = setting->getObjectWidthRatio();
    const int width = int(kOrreryDialogWidth * scale);
    const int height = int(kOrreryDialogHeight * scale);
    d->m_orreryDialog = CVDWebOrrerySystemDlg::getInstance(width, height, QStringLiteral("weOrreryLogin"), true);
    d->m_orreryOpened = true;
    // A closed dialog is released: the next opening asks for a new one.
    connect(d->m_orreryDialog.data(), &CVDWebOrrerySystemDlg::onCloseDlg, this, [this] { d->m_orreryDialog.clear(); },
            Qt::UniqueConnection);
    d->m_orreryDialog->setTitle(
        CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_DIALOG_ORRERY_SYSTEM"), QStringLiteral("Orrery System")));
    d->m_orreryDialog->setParentGeometry(x(), y(), this->width(), this->height());
    d->m_orreryDialog->loadUrl(
        PartnerWebPages::orreryPageUrl(setting->getOrreryUrl(), userTokenIfLoggedOn(), d->m_orreryClassType), QString());
    d->m_orreryDialog->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
    d->m_inputType = InputResources;
    QPointer<CVDWebOrrerySystemDlg> dialog = d->m_orreryDialog;
    dialog->exec();
    d->m_inputType = InputHome;
}

// Runs the existing dialog again as it stands, sending neither token nor class. Without a dialog
// it does nothing and does not create one.
void CVDMainWindow::execOrrerySystem()
{
    if (!d->m_orreryDialog)
        return;
    d->m_inputType = InputResources;
    QPointer<CVDWebOrrerySystemDlg> dialog = d->m_orreryDialog;
    dialog->exec();
    d->m_inputType = InputHome;
}

void CVDMainWindow::onLoginOrrerySystem()
{
    if (!CVDAppSetting::GetInstance()->getUserLogon())
        return;
    runOrreryScript(PartnerWebPages::onLoginScript(CVDAppSetting::GetInstance()->getUserToken()), true, true);
}

// Has no logon check, unlike onLoginOrrerySystem: once the user is logged off, such a check would
// keep the page from hearing of it.
void CVDMainWindow::offLoginOrrerySystem()
{
    runOrreryScript(PartnerWebPages::offLoginScript(), true, true);
}

// The argument matches at most one of the two views; any other text reaches neither.
// offDownloadPrompt chooses its view in the same way.
void CVDMainWindow::onDownloadPrompt(const QString &inputType)
{
    if (!CVDAppSetting::GetInstance()->getUserLogon())
        return;
    runOrreryScript(PartnerWebPages::onLoadScript(), inputType == InputResources, inputType == InputHome);
}

void CVDMainWindow::offDownloadPrompt(const QString &inputType)
{
    if (!CVDAppSetting::GetInstance()->getUserLogon())
        return;
    runOrreryScript(PartnerWebPages::offLoadScript(), inputType == InputResources, inputType == InputHome);
}

void CVDMainWindow::upHomeOrrerySystem()
{
    if (!d->m_orreryHome)
        return;
    const double scale = CVDAppSetting::GetInstance()->getObjectWidthRatio();
    // Before the main frame exists, the window's own area serves as the measure.
    const QRect frame = d->m_mainFrame ? d->m_mainFrame->geometry() : rect();
    // At a ratio of 1, a frame of 1920 x 1080 leaves a view of 1920 - 356 = 1564 by 1080 - 29 =
    // 1051.
    const int width = int(frame.width() - kHomeViewRightMargin * scale);
    const int height = int(frame.height() - kHomeViewBottomMargin * scale);
    d->m_orreryHome->resizeView(width, height);
    d->m_orreryHome->resize(width, height);
    d->m_orreryHome->show();
    d->m_inputType = InputHome;
    // Tells the page about the login now that the view is shown. The script also reaches the
    // dialog if there is one, and nothing is sent while logged off.
    onLoginOrrerySystem();
}

// True only records the wish; the view itself is not created here. False also closes and deletes
// an existing view.
void CVDMainWindow::doHomeOrrerySystem(bool bState)
{
    d->m_orreryHomeShown = bState;
    if (!bState && d->m_orreryHome) {
        d->m_orreryHome->close();
        delete d->m_orreryHome;
        // The other methods test this pointer to see whether there is a home view, so it must not
        // outlive the view.
        d->m_orreryHome = nullptr;
    }
}
