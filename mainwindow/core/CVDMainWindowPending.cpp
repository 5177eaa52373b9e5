// Core methods whose own steps (modal dialogs, placement, message boxes, image providers,
// shortcut table, window shell) are not built yet: each does nothing and reports nothing
// done, so callers take their "not shown" paths.
#include "CVDMainWindow.h"

#include "CVDAppSetting.h"
#include "CVDMsgBox.h"
#include "CVDTranslator.h"

#include <QDesktopServices>
#include <QUrl>

#include <QPixmap>

void CVDMainWindow::releaseFileSystemModel()
{
    // Made by the first hosted dialog; nothing makes it yet.
    m_fileSystemModel = nullptr;
}

void CVDMainWindow::adjustToolBarDialogPos()
{
}

int CVDMainWindow::showMessage(const QString &strTitle, const QString &strText, const QString &strType,
                               const QString &strIcon, bool bScrollText)
{
    static const QMap<QString, int> buttonSets{{QStringLiteral("OK"), 1},
                                               {QStringLiteral("OKCANCEL"), 2},
                                               {QStringLiteral("YESNO"), 4},
                                               {QStringLiteral("YESNOCANCEL"), 8},
                                               {QStringLiteral("SMB_YESOPEN"), 16}};
    static const QMap<QString, int> icons{{QStringLiteral("ERROR"), 1},
                                          {QStringLiteral("QUESTION"), 2},
                                          {QStringLiteral("WARNING"), 4},
                                          {QStringLiteral("INFO"), 8}};
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    const double s = setting->getObjectWidthRatio();
    const int w = int(s * 560);
    const int h = int(s * 290);
    CVDMsgBox box(this, buttonSets.value(strType, 1), icons.value(strIcon, 8), bScrollText);
    box.setGeometry((setting->getScreenWidth() - w) / 2, (setting->getScreenHeight() - h) / 2, w, h);
    box.setTitle(strTitle);
    box.setText(strText);
    return box.exec();
}

int CVDMainWindow::showMsgBox(const QString &title, const QString &text, int buttons, int icon, bool scrollText)
{
    return CVDMsgBox::showCentred(title, text, buttons, icon, scrollText);
}

QImage CVDMainWindow::requestImage(const QString &, QSize *, const QSize &)
{
    return m_providerImage;
}

QPixmap CVDMainWindow::requestPixmap(const QString &, QSize *, const QSize &)
{
    return QPixmap();
}

void CVDMainWindow::onLoadSysFuncParamFinished()
{
}

void CVDMainWindow::onEndReportSysInfo()
{
}

void CVDMainWindow::doSolveTokenExpired()
{
}

void CVDMainWindow::showInformationBox(const QString &info)
{
    showMessage(CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_SETUP_MSG_TITLE"), QStringLiteral("Message")),
                info, QStringLiteral("OK"), QStringLiteral("INFO"));
}

void CVDMainWindow::showOpenMessageBox(const QString &info, const QString &path)
{
    constexpr int kAnswerOpen = 4;
    const int answer =
        showMessage(CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_SETUP_MSG_TITLE"), QStringLiteral("Message")),
                    info, QStringLiteral("SMB_YESOPEN"), QStringLiteral("WARNING"));
    if (answer == kAnswerOpen)
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void CVDMainWindow::stopProgressBar(int)
{
}

void CVDMainWindow::onNotifyMessage(const QString &)
{
}

void CVDMainWindow::showTopAIGCParamToolBarPad(const QString &)
{
}

void CVDMainWindow::textLayerOption()
{
}

// Tool cursors (tools family) and the PC zoom (pages and zoom) come with their issues.
void CVDMainWindow::setCustomCursor(const QString &, int)
{
}

void CVDMainWindow::setSelectionCursor(const QString &)
{
}

bool CVDMainWindow::getStretchMode()
{
    return false;
}

void CVDMainWindow::customViewZoomPC(float, bool, int, const QPoint &)
{
}

void CVDMainWindow::upHomeOrrerySystem()
{
    // The partner web system comes with the login and partner-web issue; no home view yet.
}
