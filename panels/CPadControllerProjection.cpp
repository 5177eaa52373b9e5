// The editing page controller's projection: the AI painting shown full-screen on another
// display picked from the display list.
#include "CPadController.h"
#include "CVDMsgBoxQueue.h"
#include "PanelNames.h"
#include "CVDMsgBox.h"

#include "CPeScreenManage.h"
#include "CShareAIPaintDlg.h"
#include "CObjectListModel.h"
#include "CVDAppInstance.h"
#include "IPanelHost.h"
#include "CVDTranslator.h"

namespace {

// Checks for a second display, lets the host show the display list, and then opens the painting on
// the chosen one. The dialog, the multi-screen flag and the picture path last set by
// shareAIPainting are the shared state. Opening the dialog turns the flag on and closing it turns
// it off.
const QString ScreenListPage = QStringLiteral("VdScreenlistDialog.qml");

} // namespace

void CPadController::checkAvailableProjectionScreens()
{
    CVDAppInstance *instance = CVDAppInstance::GetInstance();
    IPanelHost *window = m_host;
    CPeScreenManage *screens = instance->getScreenManage();
    if (!window || !screens)
        return;
    // The scan has to come before the length is read, so that a display plugged in since the last
    // check is counted.
    screens->checkAvailableScreens();
    // A single entry leaves no other display to project to, so at least two are needed.
    if (screens->getScreenListModel()->length() < 2) {
        CVDTranslator *tr = CVDTranslator::GetInstance();
        CVDMsgBoxQueue::instance()->ask(
            {tr->getString(QStringLiteral("IDS_MSGBOX_INFO_TITLE"), QStringLiteral("info")),
             tr->getString(QStringLiteral("IDS_AVAILABLE_PROJECTION_SCREEN"),
                           QStringLiteral("No available display was detected. Check whether multiple "
                                          "monitors are connected and the display Settings. Whether "
                                          "the display mode is extended in the multi-monitor setting")),
             CVDMsgBox::ButtonsOk, CVDMsgBox::IconWarning});
        return;
    }
    const QSize size = window->getMainWindowSize();
    window->doShowDialog(ScreenListPage, QString(), false, 0, 0, size.width(), size.height(), true);
}

void CPadController::showSharePaintingDialog(int idxScreen, bool bShowUserName)
{
    // One projection at a time: a second request is ignored until closeSharePaintingDialog has
    // reset the pointer.
    if (m_sharePaintingDialog)
        return;
    const QVector<CPeScreenManage::Screen> screens = CPeScreenManage::screens();
    // The index is checked against the present displays, since it may come from a list made
    // earlier. With two displays, 0 and 1 are accepted.
    if (screens.size() <= 1 || idxScreen < 0 || idxScreen >= screens.size())
        return;
    m_sharePaintingDialog = std::make_unique<CShareAIPaintDlg>(this);
    m_sharePaintingDialog->setGeometry(screens.at(idxScreen).geometry);
    m_sharePaintingDialog->setShowUserName(bShowUserName);
    m_sharePaintingDialog->show();
    // Sent again now that the dialog exists, because it could not have received the signal when
    // the picture was first shared.
    if (!m_shareImagePath.isEmpty())
        emit notifyShareAIPainting(m_shareImagePath);
    setMultiScreenMode(true);
}

void CPadController::closeSharePaintingDialog(int)
{
    if (m_sharePaintingDialog) {
        m_sharePaintingDialog->close();
        m_sharePaintingDialog.reset();
    }
    // Runs even when no dialog was open. If the flag is already off, setMultiScreenMode returns
    // without a signal.
    setMultiScreenMode(false);
}

void CPadController::setMultiScreenMode(bool on)
{
    if (m_multiScreenMode == on)
        return;
    m_multiScreenMode = on;
    emit multiScreenModeChanged();
}
