/*
 * Connects the tool panels to the main window through the IPanelHost interface. On construction
 * the object registers itself with the pad, shape tool and multi-page controllers and with
 * PanelItemHost, and the destructor takes those registrations back. Calls from the panels then
 * pass straight on to the window, with results handed back unchanged. Nothing is validated or
 * stored on the way, so ranges, indexes and paths reach the window exactly as the panel gave them.
 * A group of methods near the end raises the window's signals on a panel's behalf.
 */
#include "MainWindowPanelHost.h"

#include "CMultiPageController.h"
#include "CPadController.h"
#include "CShapeToolController.h"
#include "CVDAppInstance.h"
#include "CVDMainWindow.h"
#include "PanelItemHost.h"

// Actions cross the interface as plain int and are handed to the window without translation, so a
// number has to mean the same action in both enums. If one of these four values moves on one side
// only, the build stops here instead of a panel starting the wrong tool.
static_assert(int(IPanelHost::EraseBrushAction) == int(CVDMainWindow::ERASEBRUSH), "a panel action is the window's");
static_assert(int(IPanelHost::NewGraffitiAction) == int(CVDMainWindow::NEWGRAFFITI), "a panel action is the window's");
static_assert(int(IPanelHost::TextFileNameAction) == int(CVDMainWindow::TEXT_FILE_NAME), "a panel action is the window's");
static_assert(int(IPanelHost::TextInputTypeAction) == int(CVDMainWindow::TEXT_INPUT_TYPE), "a panel action is the window's");

// Each controller may be absent and is then skipped, while PanelItemHost is set in every case. The
// pointers are kept so that the destructor can undo the registration on the same controllers
// without asking the application instance again. The window must not be null, since the forwarding
// methods use it unchecked.
MainWindowPanelHost::MainWindowPanelHost(CVDMainWindow *window) : QObject(window), m_window(window)
{
    CVDAppInstance *instance = CVDAppInstance::GetInstance();
    m_pad = instance->getPadController();
    m_shapes = instance->getShapeToolController();
    m_pages = instance->getMultiPageController();
    if (m_pad)
        m_pad->setHost(this);
    if (m_shapes)
        m_shapes->setHost(this);
    if (m_pages)
        m_pages->setHost(this);
    PanelItemHost::set(this);
}

// Each registration is withdrawn only if it still names this object. When a second window has
// registered its own host in the meantime, clearing without the test would cut that window's
// panels off. The window's own part is already destroyed when it deletes its children, so nothing
// here may call into m_window.
MainWindowPanelHost::~MainWindowPanelHost()
{
    if (m_pad && m_pad->host() == this)
        m_pad->setHost(nullptr);
    if (m_shapes && m_shapes->host() == this)
        m_shapes->setHost(nullptr);
    if (m_pages && m_pages->host() == this)
        m_pages->setHost(nullptr);
    if (PanelItemHost::get() == this)
        PanelItemHost::set(nullptr);
}

// Finds the host by type among the window's direct children, which works because the constructor
// makes the window its parent. The search does not go deeper, so a host belonging to a window
// nested inside this one is not returned by mistake. A null window, or one without a host, gives
// null.
IPanelHost *MainWindowPanelHost::of(const QObject *window)
{
    return window ? window->findChild<MainWindowPanelHost *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QWidget *MainWindowPanelHost::windowWidget()
{
    return m_window;
}

QSize MainWindowPanelHost::getMainWindowSize()
{
    return m_window->getMainWindowSize();
}

bool MainWindowPanelHost::showDialog(const QString &qmlName, const QString &pageData, bool modal, int x, int y, int width, int height, bool bTop)
{
    return m_window->showDialog(qmlName, pageData, modal, x, y, width, height, bTop);
}

bool MainWindowPanelHost::doShowDialog(const QString &qmlName, const QString &pageData, bool modal, int x, int y, int width, int height, bool bTop)
{
    return m_window->doShowDialog(qmlName, pageData, modal, x, y, width, height, bTop);
}

void MainWindowPanelHost::closeDialog(const QString &qmlName, const QVariantMap &results)
{
    m_window->closeDialog(qmlName, results);
}

QString MainWindowPanelHost::waitModalResult(const QString &qmlName)
{
    return m_window->waitModalResult(qmlName);
}

QCursor MainWindowPanelHost::getCursor(const QString &name)
{
    return m_window->getCursor(name);
}

QImage MainWindowPanelHost::requestAnyImage(const QString &source)
{
    return m_window->requestAnyImage(source);
}

void MainWindowPanelHost::offLoginOrrerySystem()
{
    m_window->offLoginOrrerySystem();
}

IDocument *MainWindowPanelHost::getCurrentDocument()
{
    return m_window->getCurrentDocument();
}

IVdPage *MainWindowPanelHost::GetCurrentPage()
{
    return m_window->GetCurrentPage();
}

int MainWindowPanelHost::currentDocumentIndex()
{
    return m_window->currentDocumentIndex();
}

// The callback is taken by value and moved on, which avoids another copy of what it captured.
// Since it is an owned std::function it can outlive this call, so its captures should not refer to
// the caller's local variables.
bool MainWindowPanelHost::closeDocument(int index, bool bSwitchToHome, std::function<void()> after)
{
    return m_window->closeDocumentThen(index, bSwitchToHome, std::move(after));
}

void MainWindowPanelHost::openDocument(const QString &filePath, bool clear, bool showMsg, bool updateFolder, int fromType,
                                       const QString &appType, const QString &baseName)
{
    m_window->openDocument(filePath, clear, showMsg, updateFolder, fromType, appType, baseName);
}

bool MainWindowPanelHost::isSpecialFormatFile(const QString &path)
{
    return m_window->isSpecialFormatFile(path);
}

// Calls a static function of the window class, so the answer depends on the path and not on this
// particular window.
bool MainWindowPanelHost::isSupportedSaveFormat(const QString &path)
{
    return CVDMainWindow::isSupportedSaveFormat(path);
}

bool MainWindowPanelHost::isRawImageFile(const QString &filePath)
{
    return m_window->isRawImageFile(filePath);
}

bool MainWindowPanelHost::doSaveDocumentForAsynImp(const QString &strFilePath, bool saveRecently, bool exitPainter)
{
    return m_window->doSaveDocumentForAsynImp(strFilePath, saveRecently, exitPainter);
}

// The panel passes only the path; the document the question is about is the one current at the
// moment of the call.
bool MainWindowPanelHost::confirmOnePageOfMany(const QString &path)
{
    return m_window->confirmOnePageOfMany(m_window->getCurrentDocument(), path);
}

bool MainWindowPanelHost::doLoadImage(const QString &fileName, const QString &objectType, const QString &baseName)
{
    return m_window->doLoadImage(fileName, objectType, baseName);
}

void MainWindowPanelHost::doBrowseImage(const QString &filePath, int index)
{
    m_window->doBrowseImage(filePath, index);
}

void MainWindowPanelHost::replaceObjectImage(const QString &strFileName)
{
    m_window->replaceObjectImage(strFileName);
}

void MainWindowPanelHost::addFileTransfer(const QString &name, const QVariantMap &map)
{
    m_window->addFileTransfer(name, map);
}

int MainWindowPanelHost::getTotalImages()
{
    return m_window->getTotalImages();
}

bool MainWindowPanelHost::setAllImageItemLinkPath()
{
    return m_window->setAllImageItemLinkPath();
}

// Hands out the address of the window's own mutex, not a copy, so a panel that locks it excludes
// the window's code using the same one. The caller does the locking and unlocking, and the pointer
// must not be kept beyond the window's life.
std::mutex *MainWindowPanelHost::recentProjectsMutex()
{
    return &m_window->recentProjectsMutex();
}

QString MainWindowPanelHost::hasFileExistsAppend(const QString &path)
{
    return m_window->hasFileExistsAppend(path);
}

QString MainWindowPanelHost::recordRenameTarget(const QString &file, const QString &newName, QString *fileName)
{
    return m_window->recordRenameTarget(file, newName, fileName);
}

int MainWindowPanelHost::getPageIndex()
{
    return m_window->getPageIndex();
}

// The index is passed on as given, without a range check on this side. The same holds for
// inserting, deleting and copying a page below.
void MainWindowPanelHost::gotoPage(int nIndex)
{
    m_window->gotoPage(nIndex);
}

void MainWindowPanelHost::insertPage(int nIndex)
{
    m_window->insertPage(nIndex);
}

void MainWindowPanelHost::deletePage(int nIndex)
{
    m_window->deletePage(nIndex);
}

void MainWindowPanelHost::copyPage(int nIndex)
{
    m_window->copyPage(nIndex);
}

void MainWindowPanelHost::movePages(const QList<int> &pages, int slot)
{
    m_window->movePages(pages, slot);
}

void MainWindowPanelHost::previousPage()
{
    m_window->previousPage();
}

void MainWindowPanelHost::nextPage()
{
    m_window->nextPage();
}

void MainWindowPanelHost::startPresentation()
{
    m_window->startPresentation();
}

void MainWindowPanelHost::setupPresentation()
{
    m_window->setupPresentation();
}

// Lets a panel listen to the window's signal without knowing the window class. The function is
// copied into the connection, so the caller's own copy may go. The connection ends when either the
// window or the context object is deleted, and the slot runs in the context's thread. The returned
// handle allows disconnecting earlier.
QMetaObject::Connection MainWindowPanelHost::onPageSceneUpdated(QObject *context, const std::function<void(int)> &slot)
{
    return connect(m_window, &CVDMainWindow::notifyUpdatePageScene, context, slot);
}

CVDGraphicsView *MainWindowPanelHost::getCurrentCanvasView()
{
    return m_window->getCurrentCanvasView();
}

int MainWindowPanelHost::doDrawGuideLine(int direction, int position, int unit)
{
    return m_window->doDrawGuideLine(direction, position, unit);
}

// The event is passed by pointer and belongs to the caller, so it has to stay alive for the length
// of this call.
void MainWindowPanelHost::doDrawGuideLineMove(int id, QMouseEvent *event)
{
    m_window->doDrawGuideLineMove(id, event);
}

void MainWindowPanelHost::doDrawGuideLineEnd(int id)
{
    m_window->doDrawGuideLineEnd(id);
}

int MainWindowPanelHost::getAction()
{
    return m_window->getAction();
}

// Takes the window's action number as a plain int. Only the four actions asserted at the top are
// proved at compile time to match the panel's own names.
void MainWindowPanelHost::setAction(int act)
{
    m_window->setAction(act);
}

bool MainWindowPanelHost::doSelectBrush(bool erase)
{
    return m_window->doSelectBrush(erase);
}

bool MainWindowPanelHost::isPainterBrushActive()
{
    return m_window->isPainterBrushActive();
}

void MainWindowPanelHost::notifyCurrentToolChanged(const QString &toolName)
{
    m_window->notifyCurrentToolChanged(toolName);
}

// Like the callback of closeDocument, this one is moved on to the window and should own whatever
// it captures.
bool MainWindowPanelHost::adjustLayerWhetherSupportTools(const QString &toolName, std::function<void()> again)
{
    return m_window->adjustLayerWhetherSupportTools(toolName, std::move(again));
}

void MainWindowPanelHost::closePaintBucketToolbarV2IfNeeded()
{
    m_window->closePaintBucketToolbarV2IfNeeded();
}

void MainWindowPanelHost::closeAiMagicPenV2IfNeeded()
{
    m_window->closeAiMagicPenV2IfNeeded();
}

void MainWindowPanelHost::clearMaskObjectsForAiMagicPenV2IfNeeded()
{
    m_window->clearMaskObjectsForAiMagicPenV2IfNeeded();
}

void MainWindowPanelHost::clearMaskObjectsForAIMagicPen()
{
    m_window->clearMaskObjectsForAIMagicPen();
}

bool MainWindowPanelHost::getEraseMode()
{
    return m_window->getEraseMode();
}

void MainWindowPanelHost::setEraserSize(int size)
{
    m_window->setEraserSize(size);
}

void MainWindowPanelHost::setPainterBrushSize(int size)
{
    m_window->setPainterBrushSize(size);
}

void MainWindowPanelHost::setEraserOpacity(int opacity)
{
    m_window->setEraserOpacity(opacity);
}

void MainWindowPanelHost::setPainterBrushOpacity(int opacity)
{
    m_window->setPainterBrushOpacity(opacity);
}

void MainWindowPanelHost::setParamForPainter(const QString &key, const QVariant &value)
{
    m_window->setParamForPainter(key, value);
}

void MainWindowPanelHost::doInsertTextV2()
{
    m_window->doInsertTextV2();
}

// The map comes back by value, so editing it changes only the caller's copy; the window learns of
// a change when a map is handed to a setter such as setTextParam.
QVariantMap MainWindowPanelHost::getTextParam()
{
    return m_window->getTextParam();
}

void MainWindowPanelHost::setTextParam(const QVariantMap &params, const QString &action)
{
    m_window->setTextParam(params, action);
}

void MainWindowPanelHost::setArtTextParam(const QVariantMap &params, bool bRelation)
{
    m_window->setArtTextParam(params, bRelation);
}

void MainWindowPanelHost::setFillProperty(bool isPage, int fillType, const QVariantMap &params)
{
    m_window->setFillProperty(isPage, fillType, params);
}

void MainWindowPanelHost::setPsdStyleTexture(const QString &opType, const QString &strFilePath)
{
    m_window->setPsdStyleTexture(opType, strFilePath);
}

// Returns a plain pointer, which does not notice when the object is deleted by a removal or an
// undo. A panel that keeps it between events should store it in a HeldObject, which then reads as
// null.
CVDRootObject *MainWindowPanelHost::getSelectedLayerObject()
{
    return m_window->getSelectedLayerObject();
}

void MainWindowPanelHost::refreshObjectNormalState(const QString &objId)
{
    m_window->refreshObjectNormalState(objId);
}

int MainWindowPanelHost::getEffectLayerType(CVDRootObject *object)
{
    return m_window->getEffectLayerType(object);
}

int MainWindowPanelHost::getDocColorSpace()
{
    return m_window->getDocColorSpace();
}

// The 5 in the parameter is not enforced by the language: an array parameter is just a pointer,
// here to a row of int pointers. The caller has to supply five entries, and the values are written
// through them, so the buffers belong to the caller.
void MainWindowPanelHost::getHistoGramValue(int *histogram[5], bool bCmyk)
{
    m_window->getHistoGramValue(histogram, bCmyk);
}

// Here too the array arrives as a bare pointer to its first QByteArray, so a shorter array would
// compile without complaint. The caller must pass five elements.
void MainWindowPanelHost::doImageCurve(const QByteArray channels[5], const QString &action, const QString &closeQmlName)
{
    m_window->doImageCurve(channels, action, closeQmlName);
}

CObjectListModel *MainWindowPanelHost::rgbProfileModel()
{
    return m_window->rgbProfileModel();
}

CObjectListModel *MainWindowPanelHost::cmykProfileModel()
{
    return m_window->cmykProfileModel();
}

void MainWindowPanelHost::notifyAddPicForPuzzle(const QString &filePath)
{
    m_window->notifyAddPicForPuzzle(filePath);
}

void MainWindowPanelHost::notifyAddPicForFeedbackSuggestion(const QString &filePath)
{
    m_window->notifyAddPicForFeedbackSuggestion(filePath);
}

void MainWindowPanelHost::notifyPickedIccProfile(const QString &filePath, const QString &sceneType)
{
    m_window->notifyPickedIccProfile(filePath, sceneType);
}

void MainWindowPanelHost::notifyMakePicForPic(const QString &filePath)
{
    m_window->notifyMakePicForPic(filePath);
}

void MainWindowPanelHost::notifyPickedCustomStylizePicture(const QString &filePath, const QString &sceneType)
{
    m_window->notifyPickedCustomStylizePicture(filePath, sceneType);
}

// From here on the methods raise signals of the window on behalf of a panel. The signal appears to
// come from the window, so listeners connect to the window alone and need not know which panel
// caused it. With direct connections the slots have already run when the method returns.
void MainWindowPanelHost::notifyChooseLeftFunc(const QString &funcName)
{
    emit m_window->notifyChooseLeftFunc(funcName);
}

void MainWindowPanelHost::leftToolBarChanged(int action)
{
    emit m_window->leftToolBarChanged(action);
}

void MainWindowPanelHost::objectSelectionChanged(const QString &objectType)
{
    emit m_window->objectSelectionChanged(objectType);
}

void MainWindowPanelHost::brushEraserAdvanceParamsChanged(const QString &action, int curValue)
{
    emit m_window->brushEraserAdvanceParamsChanged(action, curValue);
}

// Both colour methods pass the same key and colour but raise different signals, so a listener can
// tell a colour that is merely being synchronised from a confirmed one.
void MainWindowPanelHost::syncSuckerColor(const QString &opkey, const QColor &c)
{
    emit m_window->syncSuckerColor(opkey, c);
}

void MainWindowPanelHost::syncSuckerColorConfirm(const QString &opkey, const QColor &c)
{
    emit m_window->syncSuckerColorConfirm(opkey, c);
}

void MainWindowPanelHost::menuDialogClosed()
{
    emit m_window->menuDialogClosed();
}

void MainWindowPanelHost::notifyOpenFileForAddPic(const QString &filePath, const QString &addType)
{
    emit m_window->notifyOpenFileForAddPic(filePath, addType);
}

void MainWindowPanelHost::setPict2VideoGetMusic(const QString &filePath, const QString &sceneType)
{
    emit m_window->setPict2VideoGetMusic(filePath, sceneType);
}

void MainWindowPanelHost::settingPageChanged(const QString &pageData)
{
    emit m_window->settingPageChanged(pageData);
}

void MainWindowPanelHost::userInputFileName(const QString &text, int type)
{
    emit m_window->userInputFileName(text, type);
}

// The text travels together with its action, operation type and number, because a listener on the
// shared signal has only these arguments to tell one input request from another.
void MainWindowPanelHost::userInputText(const QString &text, const QString &action, const QString &opType, int type)
{
    emit m_window->userInputText(text, action, opType, type);
}
