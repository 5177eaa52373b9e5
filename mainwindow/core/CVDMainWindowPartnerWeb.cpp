// The partner's web catalogue: its dialog, the page's login state and download prompt,
// and the docked home view (which nothing creates yet).
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CVDAppSetting.h"
#include "CVDHomeOrrerySystem.h"
#include "CVDTranslator.h"
#include "CVDWebOrrerySystemDlg.h"
#include "PartnerWebPages.h"

#include <QFrame>

namespace {

// Design size of the partner dialog.
constexpr int kOrreryDialogWidth = 1280;
// Both sides are multiplied by the object width ratio: at 1.5 the dialog is 1920 x 1152.
constexpr int kOrreryDialogHeight = 768;
// The home view leaves the right panel and the status line of the main frame free.
constexpr int kHomeViewRightMargin = 356;
constexpr int kHomeViewBottomMargin = 29;

// These two values tell which view is in use, and onDownloadPrompt and offDownloadPrompt pick
// their target by them.
const QString InputResources = QStringLiteral("resources");
const QString InputHome = QStringLiteral("home");

QString userTokenIfLoggedOn()
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    return setting->getUserLogon() ? setting->getUserToken() : QString();
}

} // namespace

// A view that does not exist is skipped, so callers can ask for both without testing.
void CVDMainWindow::runOrreryScript(const QString &script, bool onDialog, bool onHome)
{
    if (onDialog && d->m_orreryDialog)
        d->m_orreryDialog->runJavaScript(script);
    if (onHome && d->m_orreryHome)
        d->m_orreryHome->runJavaScript(script);
}

void CVDMainWindow::showOrrerySystem(const QString &strClassType)
{
    // The new class is stored before loadOrrerySystem runs, because that method builds the page
    // address from the stored value.
    const bool classChanged = d->m_orreryClassType != strClassType;
    if (classChanged)
        d->m_orreryClassType = strClassType;
    if (!d->m_orreryDialog) {
        loadOrrerySystem();
        return;
    }
    // An existing dialog keeps its loaded page, so login and class change reach it as scripts, not
    // through a new address.
    if (CVDAppSetting::GetInstance()->getUserLogon())
        runOrreryScript(PartnerWebPages::onLoginScript(CVDAppSetting::GetInstance()->getUserToken()), true, false);
    d->m_inputType = InputResources;
    if (classChanged)
        runOrreryScript(PartnerWebPages::letGoScript(strClassType), true, false);
    // The dialog may release itself while it runs.
    QPointer<CVDWebOrrerySystemDlg> dialog = d->m_orreryDialog;
    // Control stays here until the dialog ends. The close handler may clear the member meanwhile,
    // so the call goes through a local pointer and nothing touches the dialog afterwards.
    dialog->exec();
    d->m_inputType = InputHome;
}

void CVDMainWindow::loadOrrerySystem()
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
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
    // The address must be loaded before exec, which blocks. The token is empty when nobody is
    // logged on.
    d->m_orreryDialog->loadUrl(
        PartnerWebPages::orreryPageUrl(setting->getOrreryUrl(), userTokenIfLoggedOn(), d->m_orreryClassType), QString());
    // Centred by the window's size: a 1920 x 1080 window at ratio 1 gives offset (320,156).
    d->m_orreryDialog->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width, height);
    d->m_inputType = InputResources;
    QPointer<CVDWebOrrerySystemDlg> dialog = d->m_orreryDialog;
    dialog->exec();
    d->m_inputType = InputHome;
}

// Shows the existing dialog again as it stands, with no reload and no scripts.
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

void CVDMainWindow::offLoginOrrerySystem()
{
    // No logon test here, unlike the login call: the script carries no token and goes out in
    // either state.
    runOrreryScript(PartnerWebPages::offLoginScript(), true, true);
}

void CVDMainWindow::onDownloadPrompt(const QString &inputType)
{
    if (!CVDAppSetting::GetInstance()->getUserLogon())
        return;
    // The input type selects one view; a string that matches neither constant reaches none.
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
    // Without a main frame the window's own rectangle is the base.
    const QRect frame = d->m_mainFrame ? d->m_mainFrame->geometry() : rect();
    // The margins scale, the frame does not: a 1920 x 1080 frame at 1.5 gives 1386 x 1036, with
    // the fraction cut off.
    const int width = int(frame.width() - kHomeViewRightMargin * scale);
    const int height = int(frame.height() - kHomeViewBottomMargin * scale);
    d->m_orreryHome->resizeView(width, height);
    d->m_orreryHome->resize(width, height);
    d->m_orreryHome->show();
    d->m_inputType = InputHome;
    // Passes the token to the view just shown, and to the dialog if one exists; it does nothing
    // when logged off.
    onLoginOrrerySystem();
}

void CVDMainWindow::doHomeOrrerySystem(bool bState)
{
    d->m_orreryHomeShown = bState;
    // True only records the state. False also destroys the view, and the pointer is nulled because
    // runOrreryScript and upHomeOrrerySystem test it before use.
    if (!bState && d->m_orreryHome) {
        d->m_orreryHome->close();
        delete d->m_orreryHome;
        d->m_orreryHome = nullptr;
    }
}
