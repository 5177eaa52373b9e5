/*
 * Keeps one web dialog alive across showings and runs a timed network probe whose result comes
 * back as a signal. Showing the dialog asks for a login when needed, then either reuses the loaded
 * page or builds a new one; page settings that need a loaded page wait in m_showUpload for the
 * load-finished slot. Closing only hides the dialog, while a logout discards it. The probe shares
 * one timer and the m_answered flag between its reply and its time-out, so whichever comes first
 * gives the answer.
 */
#include "CFrontendController.h"

#include "CVDWebOrrerySystemDlg.h"
#include "NetworkAccess.h"
#include "PartnerWebPages.h"

#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDTranslator.h"
#include "Log.h"

#include <QNetworkRequest>
#include <QUrl>

namespace {

// The login counts as confirmed only when the modal result equals this text exactly.
const QString ModalConfirmed = QStringLiteral("confirm");

double uiScale()
{
    const double scale = CVDAppSetting::GetInstance()->getObjectWidthRatio();
    // A ratio of zero or less falls back to 1.0, so the dialog never gets an empty size from it.
    return scale > 0 ? scale : 1.0;
}

QWidget *mainWindow()
{
    return CVDAppInstance::GetInstance()->getMainWindow();
}

} // namespace

CFrontendController::CFrontendController(QWidget *parent) : QWidget(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(DefaultTimeoutMs);
    connect(&m_timer, &QTimer::timeout, this, &CFrontendController::onTimeout);
}

CFrontendController::~CFrontendController()
{
    // The timer member outlives this body, so it is cut off first and cannot call onTimeout during
    // teardown.
    m_timer.disconnect(this);
    delete m_cloudSpaceDialog.data();
    delete m_popWindow.data();
    // The main window owns the overlay as its child. If the window went first, the QPointer is
    // already null and this delete does nothing.
    delete m_overlay.data();
}

bool CFrontendController::askForLogin(QWidget *window)
{
    // The window's methods are called by name. If a call does not match, its output keeps the
    // default, so an unanswered login ends as an empty result and counts as refused.
    QString loginPage;
    QMetaObject::invokeMethod(window, "getLoginQmlName", Q_RETURN_ARG(QString, loginPage));
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    bool shown = false;
    QMetaObject::invokeMethod(window, "doShowDialog", Q_RETURN_ARG(bool, shown), Q_ARG(QString, loginPage),
                              Q_ARG(QString, QStringLiteral("Wait=YES")), Q_ARG(bool, true), Q_ARG(int, 0),
                              Q_ARG(int, 0), Q_ARG(int, setting->getScreenWidth()),
                              Q_ARG(int, setting->getScreenHeight()), Q_ARG(bool, true));
    QString result;
    QMetaObject::invokeMethod(window, "waitModalResult", Q_RETURN_ARG(QString, result), Q_ARG(QString, loginPage));
    return result == ModalConfirmed;
}

void CFrontendController::showCloudSpaceDialog(bool bShow, int openLabel)
{
    QWidget *window = mainWindow();
    if (!window)
        return;
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    if (!setting->getUserLogon() && !askForLogin(window))
        return;
    const QString token = setting->getUserLogon() ? setting->getUserToken() : QString();

    const double s = uiScale();
    const int w = int(float(s * CloudSpaceWidth));
    const int h = int(float(s * CloudSpaceHeight));
    // Kept for onCloudSpaceLoadFinished, because a new page cannot run the script before it has
    // loaded. A page that already exists gets the script directly as well.
    m_showUpload = bShow;
    if (m_cloudSpaceDialog) {
        runInCloudSpace(PartnerWebPages::showUploadScript(bShow));
    } else {
        m_cloudSpaceDialog = CVDWebOrrerySystemDlg::create(w, h, QString(), true);
        m_cloudSpaceDialog->setObjectName(QStringLiteral("cloudSpaceDialog"));
        m_cloudSpaceDialog->setClosesOnEscape(true);
        connect(m_cloudSpaceDialog.data(), &CVDWebOrrerySystemDlg::webLoadFinished, this,
                &CFrontendController::onCloudSpaceLoadFinished);
        connect(m_cloudSpaceDialog.data(), &CVDWebOrrerySystemDlg::onCloseDlg, this,
                &CFrontendController::onCloseCloudSpaceDialog);
        // The settings object outlives each dialog, so without UniqueConnection every rebuilt
        // dialog would add one more logout call.
        connect(setting, &CVDAppSetting::afterUserLogout, this, &CFrontendController::onCloudSpaceOnLogout,
                Qt::UniqueConnection);
        const QRect main = window->geometry();
        m_cloudSpaceDialog->setParentGeometry(main.x(), main.y(), main.width(), main.height());
        m_cloudSpaceDialog->loadUrl(PartnerWebPages::cloudSpaceUrl(setting->getAccountCenterUrl(), token), QString());
        // Centred over the main window in its own coordinates: a 1445 x 813 dialog over a 1920 x
        // 1080 window at 0,0 lands at (475 / 2, 267 / 2) = 237,133.
        m_cloudSpaceDialog->setGeometry((main.width() - w) / 2 + main.x(), (main.height() - h) / 2 + main.y(), w, h);
    }
    showOrHidCloudSpaceMask(true);
    m_cloudSpaceDialog->show();
    m_openLabel = openLabel;
}

void CFrontendController::runInCloudSpace(const QString &script)
{
    if (m_cloudSpaceDialog)
        m_cloudSpaceDialog->runJavaScript(script);
}

void CFrontendController::onCloudSpaceLoadFinished()
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    if (!m_cloudSpaceDialog)
        return;
    // Runs before the logon checks, so a page loaded without a login gets this text too.
    runInCloudSpace(PartnerWebPages::replaceRawReplyScript(CVDTranslator::GetInstance()->getString(
        QStringLiteral("IDS_CLOUD_SPACE_UNAVAILABLE"),
        QStringLiteral("The cloud space cannot be reached right now. Close it and try again later."))));
    if (!setting->getUserLogon())
        return;
    const QString token = setting->getUserToken();
    if (token.isEmpty())
        return;
    // The login script goes before the upload setting, and both are skipped without a logged-in
    // user and a token.
    runInCloudSpace(PartnerWebPages::cloudSpaceLoginScript(token));
    runInCloudSpace(PartnerWebPages::showUploadScript(m_showUpload));
    // The request is used up by this load. Another load of the page gets false unless
    // showCloudSpaceDialog stores a new value.
    m_showUpload = false;
}

// The dialog is hidden, not deleted, so the next showCloudSpaceDialog finds its page still loaded.
void CFrontendController::onCloseCloudSpaceDialog()
{
    if (mainWindow())
        showOrHidCloudSpaceMask(false);
    if (m_cloudSpaceDialog)
        m_cloudSpaceDialog->hide();
}

void CFrontendController::onCloudSpaceOnLogout()
{
    // The page carries the old token: the next showing builds a new one.
    if (m_cloudSpaceDialog) {
        m_cloudSpaceDialog->hide();
        m_cloudSpaceDialog->deleteLater();
        // deleteLater leaves the object alive until the event loop runs. Clearing the pointer now
        // keeps a showing in between from reusing it.
        m_cloudSpaceDialog.clear();
    }
    showOrHidCloudSpaceMask(false);
}

void CFrontendController::showOrHidCloudSpace(bool bShow)
{
    if (!m_cloudSpaceDialog)
        return;
    if (bShow) {
        showOrHidCloudSpaceMask(true);
        m_cloudSpaceDialog->show();
        return;
    }
    if (mainWindow())
        showOrHidCloudSpaceMask(false);
    m_cloudSpaceDialog->hide();
}

void CFrontendController::showOrHidCloudSpaceAnimation(bool bShow)
{
    runInCloudSpace(bShow ? PartnerWebPages::onLoadScript() : PartnerWebPages::offLoadScript());
}

void CFrontendController::showOrHidCloudSpaceUpBtn(bool bShow)
{
    // Changes the current page only; m_showUpload, which the next load reads, stays as it was.
    runInCloudSpace(PartnerWebPages::showUploadScript(bShow));
}

void CFrontendController::showOrHidCloudSpaceMask(bool bShow)
{
    QWidget *window = mainWindow();
    if (!window)
        return;
    if (!bShow) {
        if (m_overlay)
            m_overlay->hide();
        return;
    }
    if (!m_overlay) {
        // Built on first use as a child of the main window, then kept and hidden between showings.
        m_overlay = new QWidget(window);
        m_overlay->setObjectName(QStringLiteral("cloudSpaceOverlay"));
        // An alpha of 192 out of 255 lets about a quarter of the window's brightness through.
        m_overlay->setStyleSheet(QStringLiteral("QWidget { background-color: rgba(0,0,0,192);}"));
        m_overlay->setAttribute(Qt::WA_StyledBackground);
    }
    // Sized and raised at every showing, since the window may have been resized or gained children
    // while the overlay was hidden.
    m_overlay->setGeometry(0, 0, window->width(), window->height());
    m_overlay->raise();
    m_overlay->show();
}

void CFrontendController::showScalablePopWindow(float wRatio, float hRatio, const QString &url)
{
    // Offline, the window still opens, but with an empty address.
    const QString address = CVDAppSetting::GetInstance()->isOnlineMode() ? url : QString();
    delete m_popWindow.data();
    QWidget *window = mainWindow();
    if (!window)
        return;
    const QSize size = window->size();
    // The ratios are percentages: 50 on a window 1920 wide gives 960.
    const int w = int(float(size.width()) * wRatio / 100.0f);
    const int h = int(float(size.height()) * hRatio / 100.0f);
    m_popWindow = CVDWebOrrerySystemDlg::create(w, h, QStringLiteral("scalablePopWindow"), true);
    m_popWindow->setTitle(QString());
    m_popWindow->setParentGeometry(window->x(), window->y(), size.width(), size.height());
    m_popWindow->loadUrl(address, QString());
    // Centred by the window's size alone, as the pages expect.
    m_popWindow->setGeometry((size.width() - w) / 2, (size.height() - h) / 2, w, h);
    QPointer<CVDWebOrrerySystemDlg> pop = m_popWindow;
    // exec blocks in its own event loop, where another call may replace m_popWindow. Nothing here
    // uses the dialog after it returns.
    pop->exec();
}

bool CFrontendController::connectToHostOmbraWebUrl()
{
    // fromUserInput also takes an address without a scheme, which a plain QUrl would read as a
    // relative path.
    return checkReachable(
        QUrl::fromUserInput(CVDAppSetting::GetInstance()->getOrreryUrl() + QStringLiteral("/httptest.txt")));
}

// The return value only says that the request went out. The outcome comes later through
// sigCheckHttpStatusFinished.
bool CFrontendController::checkReachable(const QUrl &url)
{
    m_timer.setInterval(m_checkTimeoutMs);
    m_timer.start();
    // Opens a new round: the first of reply and time-out sets this to true, and the other then
    // stays silent.
    m_answered = false;
    QNetworkReply *reply = NetworkAccess::get(QNetworkRequest(url), NetworkAccess::Kind::Check);
    reply->setParent(this);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onCheckHttpStatusReply(reply); });
    return true;
}

void CFrontendController::onCheckHttpStatusReply(QNetworkReply *reply)
{
    // Released before the early return, so a reply that comes after the time-out is still freed.
    reply->deleteLater();
    if (m_answered)
        return;
    m_timer.stop();
    m_answered = true;
    // Qt reports HTTP failures such as 404 as errors too, so a server that answers without the
    // file counts as unreachable.
    if (reply->error() == QNetworkReply::NoError) {
        writeLog(QStringLiteral("checkHttpStatus response: %1 bytes").arg(reply->size()));
        emit sigCheckHttpStatusFinished(true);
    } else {
        writeLog(QStringLiteral("checkHttpStatus response Error: %1").arg(reply->errorString()));
        emit sigCheckHttpStatusFinished(false);
    }
}

// The request is not aborted here; its late reply is only deleted in onCheckHttpStatusReply.
void CFrontendController::onTimeout()
{
    writeLog(QStringLiteral("CFrontendController::onTimeout is called"));
    m_timer.stop();
    if (m_answered)
        return;
    m_answered = true;
    emit sigCheckHttpStatusFinished(false);
}

void CFrontendController::onError(QNetworkReply::NetworkError)
{
    m_timer.stop();
    if (m_answered)
        return;
    m_answered = true;
    emit sigCheckHttpStatusFinished(false);
}
