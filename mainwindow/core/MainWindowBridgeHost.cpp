/*
 * Answers the bridge's requests by passing them to the main window, the message box queue or the
 * application's controllers. The constructor registers the object with the BridgeJS singleton, and
 * from then on calls arrive through the IBridgeHost interface. The object holds no state besides
 * the window pointer, so each answer reflects the window at the moment of the call. Where a page,
 * an object or a controller is absent, the methods that need it return an empty value or do
 * nothing.
 */
#include "MainWindowBridgeHost.h"

#include "BridgeJS.h"
#include "CFrontendController.h"
#include "CPadController.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "CVDMsgBox.h"
#include "CVDMsgBoxQueue.h"
#include "CVDWebOrrerySystemDlg.h"
#include "IVdPage.h"

#include <QGraphicsScene>
#include <QTimer>

namespace {


// Looked up at each call instead of being kept, and the callers test the result for null before
// using it.
CFrontendController *frontend()
{
    return CVDAppInstance::GetInstance()->getFrontendController();
}

} // namespace

MainWindowBridgeHost::MainWindowBridgeHost(CVDMainWindow *window) : QObject(window), m_window(window)
{
    BridgeJS::GetInstance()->setHost(this);
}

// Clears the bridge's host only while it is still this object, so a host registered later by
// another window stays in place. As a child of the window this runs from the QObject destructor,
// when the window's own part is already gone, so m_window must not be used here.
MainWindowBridgeHost::~MainWindowBridgeHost()
{
    if (BridgeJS::GetInstance()->host() == this)
        BridgeJS::GetInstance()->setHost(nullptr);
}

QSizeF MainWindowBridgeHost::canvasSize()
{
    return m_window->getCanvasSize();
}

// Renders the whole scene rectangle on white, so transparent areas of the page come out white.
// Without a page or a scene the result is a null image.
QImage MainWindowBridgeHost::pageImage()
{
    IVdPage *page = m_window->GetCurrentPage();
    if (!page || !page->getScene())
        return QImage();
    return page->renderAreaToImage(page->getScene()->sceneRect(), Qt::white);
}

int MainWindowBridgeHost::selectedObjectCount()
{
    return m_window->getSelectedObjectsNumber();
}

// Needs both a current page and a selected object, because the page does the rendering. If either
// is missing the result is a null image.
QImage MainWindowBridgeHost::selectedObjectImage()
{
    IVdPage *page = m_window->GetCurrentPage();
    CVDRootObject *object = m_window->getSelectedObject();
    return page && object ? page->renderObject(object, true) : QImage();
}

QString MainWindowBridgeHost::docName()
{
    return m_window->getDocInfo().value(QStringLiteral("docName")).toString();
}

bool MainWindowBridgeHost::loadImage(const QString &path, const QString &objectType, const QString &baseName)
{
    return m_window->doLoadImage(path, objectType, baseName);
}

void MainWindowBridgeHost::openExternalDocument(const QString &path)
{
    m_window->openExternalDocumentImpl(path, false);
}

void MainWindowBridgeHost::openDocument(const QString &path, bool clear, bool showMsg, bool updateFolder, int fromType,
                                        const QString &baseName)
{
    m_window->openDocument(path, clear, showMsg, updateFolder, fromType, QString(), baseName);
}

void MainWindowBridgeHost::openResourceDocument(const QString &path, const QString &baseName)
{
    m_window->openResourceDocument(path, baseName);
}

void MainWindowBridgeHost::createArtPenImages(const QString &path, const QString &baseName)
{
    m_window->createArtPenImages(path, baseName);
}

// The order matters: the window gets the new document information first, then listeners are told
// of it, and only then is the document made, so both steps find the new values.
void MainWindowBridgeHost::newDocumentWith(const QVariantMap &docInfo)
{
    m_window->setDocInfo(docInfo);
    emit m_window->updateDocInfo();
    m_window->newDocument();
}

void MainWindowBridgeHost::closeNewImage()
{
    m_window->closeNewImage();
}

QString MainWindowBridgeHost::createCloudPrintFile()
{
    return m_window->createCloudPrintFile();
}

void MainWindowBridgeHost::showInfo(const QString &title, const QString &text)
{
    CVDMsgBoxQueue::instance()->ask({title, text});
}

void MainWindowBridgeHost::showWarning(const QString &title, const QString &text)
{
    CVDMsgBoxQueue::instance()->ask({title, text, CVDMsgBox::ButtonsOk, CVDMsgBox::IconWarning});
}

QString MainWindowBridgeHost::inputType()
{
    return m_window->getInputType();
}

// Reads the window's private data directly, which is why the private header is included above.
QString MainWindowBridgeHost::partnerClassType()
{
    return m_window->d->m_orreryClassType;
}

void MainWindowBridgeHost::hidePartnerDialog()
{
    if (m_window->d->m_orreryDialog)
        m_window->d->m_orreryDialog->hide();
}

void MainWindowBridgeHost::setDownloadPrompt(bool on, const QString &inputType)
{
    if (on)
        m_window->onDownloadPrompt(inputType);
    else
        m_window->offDownloadPrompt(inputType);
}

void MainWindowBridgeHost::loginPartnerPage()
{
    m_window->onLoginOrrerySystem();
}

// Opens the login page as a modal dialog at 0, 0 with the screen size from the settings, so it
// covers the screen and not just the window.
void MainWindowBridgeHost::showLoginDialog(const QString &pageData)
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    m_window->doShowDialog(m_window->getLoginQmlName(), pageData, true, 0, 0, setting->getScreenWidth(),
                           setting->getScreenHeight(), true);
}

void MainWindowBridgeHost::weChatLoginResult(const QString &userInfo)
{
    m_window->onWeChatLoginResult(userInfo);
}

void MainWindowBridgeHost::setCloudSpaceAnimation(bool on)
{
    if (CFrontendController *controller = frontend())
        controller->showOrHidCloudSpaceAnimation(on);
}

void MainWindowBridgeHost::setCloudSpaceShown(bool shown)
{
    if (CFrontendController *controller = frontend())
        controller->showOrHidCloudSpace(shown);
}

// Gives -1 when there is no frontend controller.
int MainWindowBridgeHost::cloudSpaceOpenLabel()
{
    CFrontendController *controller = frontend();
    return controller ? controller->getOpenCloudSpaceLabel() : -1;
}

QString MainWindowBridgeHost::cloudSpaceUploadPath()
{
    CPadController *pad = CVDAppInstance::GetInstance()->getPadController();
    return pad ? pad->getDataForUploadToCloudSpace() : QString();
}

void MainWindowBridgeHost::closeAigcPreviewSoon()
{
    // The AI results show in the AI window's own pages here, never as a picture over the window.
}
