// Core family: the work area that the canvas view takes, the dialogs that follow a
// resize, the window grab and the small geometry queries of QML; popup anchors, the
// darkening overlay, floating buttons, the right panel's tab, the placement of the
// floating tool bars and the rich tooltip; the zoom steps of the canvas, the view queries
// of QML and the cursor that the canvas shows over objects.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "CVDTooltip.h"
#include "CanvasCursor.h"
#include "DialogPages.h"

#include "CDrawPanel.h"
#include "COperGuideController.h"
#include "CPlatformAPI.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "FirstFrameGate.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ImageProvider.h"
#include "Log.h"
#include "MaterialListToolbar.h"
#include "ViewZoomRules.h"
#include "ZoomTable.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGraphicsItem>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QRegion>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace {

// The tool bar's rectangle is taken once the resize has settled.
constexpr int ToolbarRecordDelayMs = 50;
// This path and the next are keys into m_dialogMap and m_quickDialogMap, so placeFollowingDialogs
// finds a page only while the text matches its registered name exactly.
const QString AigcPreviewListPage = QStringLiteral("./pad/aigc/VdAIGCPreviewListDialog.qml");
const QString ProductDetailsPage = QStringLiteral("./pad/community/VdProductDetailsPage.qml");

// Floating pages that a grab of the window keeps: the tool bars and the progress dialog.
const QStringList ShotKeepsPages{DialogPages::ProgressDialog,      DialogPages::LeftToolBar,
                                 DialogPages::TopToolBar,          DialogPages::AigcTopParamToolBar,
                                 DialogPages::AigcTopRetentionToolBar, DialogPages::AigcBottomToolBar};

// A work-area value in window pixels: design pixels times the width ratio, truncated;
// a missing key counts as 0.
int workAreaValue(const char *key)
{
    // Each value is truncated on its own, so sums of several can fall short of the scaled sum: at
    // ratio 1.5 a 45 gives 67, and two of them 134 rather than 135.
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    return int(setting->workArea().value(QLatin1String(key)).toInt() * setting->getObjectWidthRatio());
}

const QString ProgramObjectTab = QStringLiteral("programObject");
const char MaskStyle[] = "QWidget { background-color: rgba(0,0,0,100);}";
constexpr float MaskRightInset = 100.0f;
constexpr float BottomBarLeft = 355.0f;
constexpr float BottomBarMargin = 18.0f;

// The fit modes use negative indexes so that they can share the zoomIndex field with positions in
// ZoomTable::Rates, which start at 0.
constexpr int FitPageIndex = -20;
constexpr int FitWidthIndex = -19;
constexpr int FitHeightIndex = -18;

constexpr int ActionResizing = 2;

QVariantMap zoomEntry(int index, const QString &text)
{
    return {{QStringLiteral("zoomIndex"), index}, {QStringLiteral("zoomText"), text}};
}

} // namespace

// Makes room for the rulers inside the given rectangle. The top left corner moves in and the size
// shrinks by the same amount, so the right and bottom edges stay put: with offsets of 20, (50, 60,
// 800, 600) becomes (70, 80, 780, 580).
QRect CVDMainWindow::getEditViewRect(int x, int y, int w, int h)
{
    int dx = 0;
    int dy = 0;
    if (d->m_showRuler) {
        dx = workAreaValue("x_offset");
        dy = workAreaValue("y_offset");
    }
    return QRect(x + dx, y + dy, w - dx, h - dy);
}

// Takes the margins and the right panel off the window. Only the size of windowRect counts; the
// result is relative to the window's own corner. viewSize ignores the rulers while viewRect leaves
// them out: for a width of 1920, a right panel of 300, a left margin of 60 and a ruler of 20,
// viewSize is 1560 wide and viewRect starts at 80 and is 1540 wide.
bool CVDMainWindow::getGraphicsViewGeometry(QRect &viewRect, QSize &viewSize, const QRect &windowRect)
{
    const int right = int(CVDAppSetting::GetInstance()->rightPanelWidthIn(windowRect.width()));
    const int foot = workAreaValue("footBarHeight");
    const int left = workAreaValue("left");
    const int top = workAreaValue("top");
    viewSize = QSize(windowRect.width() - right - left, windowRect.height() - foot - top);
    viewRect = getEditViewRect(left, top, windowRect.width() - right - left, windowRect.height() - foot - top);
    return true;
}

// QML gets the size that remains after the rulers are taken off, worked out from the current
// window and not read from the view, so it is available before a view exists.
QVariantMap CVDMainWindow::getGraphicsViewPara()
{
    QRect viewRect;
    QSize viewSize;
    getGraphicsViewGeometry(viewRect, viewSize, geometry());
    return {{QStringLiteral("width"), viewRect.width()}, {QStringLiteral("height"), viewRect.height()}};
}

// Brings everything that depends on the window size up to date, and tells listeners last. The
// delayed tool bar call has the bar as its context object, so Qt drops it if the bar is deleted
// within the delay.
void CVDMainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    setCurrentPage(d->m_currentPageName);
    // Only a fitted zoom depends on the window size; a zoom chosen by the user must survive a
    // resize.
    if (d->m_viewFitted && d->m_graphicsView && d->m_graphicsView->isVisible())
        changeViewZoom(d->m_zoomIndex, false);
    // A resize does not alter the count; the signal is sent so that whatever is connected to it
    // runs again.
    emit documentCountChanged(int(d->m_viewList.size()));
    if (d->m_materialListToolbar)
        QTimer::singleShot(ToolbarRecordDelayMs, d->m_materialListToolbar,
                           [bar = d->m_materialListToolbar] { bar->getToolbarRect(); });
    // No partner view exists before the first frame, and asking the online state loads
    // the network plug-ins.
    if (d->m_pageIndex == HomePageIndex && FirstFrameGate::instance()->isOpen()
        && CVDAppSetting::GetInstance()->isOnlineMode() && isNetworkOnline())
        upHomeOrrerySystem();
    placeFollowingDialogs(event->size());
    // The guide's targets have moved: they record themselves again when next asked.
    COperGuideController::clearStepLayoutInfo();
    // Sent after the dialogs are placed and the guide's records cleared, so that a listener that
    // asks for positions gets the new ones.
    emit windowResized(event->size());
}

// Each page has its own rule, chosen by its name in the dialog map; a name without a branch keeps
// its place and size. Margins are design pixels times the width ratio s.
void CVDMainWindow::placeFollowingDialogs(const QSize &windowSize)
{
    const double s = CVDAppSetting::GetInstance()->getObjectWidthRatio();
    const int desktopWidth = CVDAppSetting::GetInstance()->getScreenWidth();
    const int winW = windowSize.width();
    const int winH = windowSize.height();
    // A copy of the map, since moving and resizing run event handlers that may add or remove
    // dialogs while the loop is going.
    const QMap<QString, QWidget *> dialogs = d->m_dialogMap;
    for (auto it = dialogs.cbegin(); it != dialogs.cend(); ++it) {
        const QString &name = it.key();
        QWidget *dialog = it.value();
        const QRect g = dialog->geometry();
        QQuickWidget *view = d->m_quickDialogMap.value(name);
        // Tested before the check for a quick view, because this page covers the whole window even
        // when it has no entry in m_quickDialogMap.
        if (name == ProductDetailsPage) {
            dialog->setGeometry(0, 0, winW, winH);
            if (view)
                view->resize(winW, winH);
        } else if (!view) {
            continue;
        } else if (name == DialogPages::LeftToolBar) {
            // The bar's column spans the window; what does not fit scrolls inside it.
            dialog->resize(g.width(), winH);
            view->resize(g.width(), winH);
        } else if (name == DialogPages::TopToolBar) {
            // The width is worked out anew for the current window, while the height stays.
            // Container and view must get the same size, as neither resize here implies the other.
            const QSize size(updateTopToolbarWidth(), g.height());
            dialog->resize(size);
            view->resize(size);
        } else if (name == DialogPages::AigcWindowStatus) {
            // Keeps the status window 10 design pixels from the right and bottom edges: at ratio
            // 1, a width of 300 in a window of 1920 puts it at x 1610.
            dialog->setGeometry(int(winW - g.width() - 10 * s), int(winH - g.height() - 10 * s), g.width(),
                                g.height());
            // Setting the geometry does not change the stacking order, so the window is brought to
            // the front separately.
            dialog->raise();
        } else if (name == DialogPages::AigcTopParamToolBar || name == DialogPages::AigcTopRetentionToolBar) {
            // A window as wide as the desktop leaves a gap of 25 design pixels at the right; a
            // narrower one has the bar flush with its edge. At ratio 1 a bar of 400 goes to x 1495
            // on a desktop of 1920, and to 1200 in a window of 1600.
            const int x = winW == desktopWidth ? int(desktopWidth - g.width() - 25 * s) : winW - g.width();
            dialog->move(x, g.y());
        } else if (name == AigcPreviewListPage) {
            dialog->move(winW - g.width(), g.y());
        } else if (name == DialogPages::AigcStartButton) {
            // The start button and the bottom tool bar share the same bottom margin, so the bar is
            // moved in the button's branch and has none of its own.
            dialog->move(g.x(), int(winH - g.height() - 26 * s));
            if (QWidget *bottomBar = d->m_dialogMap.value(DialogPages::AigcBottomToolBar))
                bottomBar->move(bottomBar->x(), int(winH - bottomBar->height() - 26 * s));
        }
    }
}

// Grabs the window without its other floating pages and keeps the image. While the kept image is
// not null it is returned as it is, so m_mainWindowShot must be cleared before a call can give a
// fresh picture.
QImage CVDMainWindow::getMainWindowShot()
{
    if (!d->m_mainWindowShot.isNull())
        return d->m_mainWindowShot;
    QStringList hidden;
    const QMap<QString, QWidget *> dialogs = d->m_dialogMap;
    for (auto it = dialogs.cbegin(); it != dialogs.cend(); ++it) {
        // Only pages visible now are noted, so that one already hidden is not brought up by the
        // restore loop.
        if (!ShotKeepsPages.contains(it.key()) && it.value()->isVisible()) {
            hidden << it.key();
            it.value()->hide();
        }
    }
    d->m_mainWindowShot = grab(rect()).toImage();
    for (const QString &name : qAsConst(hidden)) {
        // Looked up again by name, because hiding a page can run code that removes its dialog or
        // shows it again in the meantime.
        QWidget *dialog = d->m_dialogMap.value(name);
        if (dialog && dialog->isHidden())
            dialog->show();
    }
    return d->m_mainWindowShot;
}

// Waiting input and timers are handled too, not just repaints, so other methods of the window may
// run before this one returns.
void CVDMainWindow::forceRefreshUI()
{
    QCoreApplication::processEvents();
}

QRectF CVDMainWindow::initInputRect(double fX, double fY, double fWidth, double fHeight, int nValue)
{
    d->m_floatSliderValue = nValue;
    d->m_inputRect = QRectF(fX, fY, fWidth, fHeight);
    return d->m_inputRect;
}

// The flag follows the current tab and does not flip: a second call with the same tab gives the
// same answer.
bool CVDMainWindow::panelSwitchMinMax()
{
    d->m_extendVPPanel = d->m_rightPanelCurTabId == QLatin1String("programObject");
    return d->m_extendVPPanel;
}

void CVDMainWindow::miniWindow()
{
    showMinimized();
}

// close() only asks, since the close event can be refused; the second log line is therefore no
// proof that the window has closed.
void CVDMainWindow::quitWindow()
{
    writeLog(QStringLiteral("quitWindow 1"));
    close();
    writeLog(QStringLiteral("quitWindow 2"));
}

// Stores the anchor of a popup, turned from screen to window coordinates. The calRealPopup methods
// read it, so this must be called before them.
void CVDMainWindow::setPopupStylePoint(double fX, double fY, double fHeight)
{
    d->m_popupX = fX - x();
    d->m_popupY = fY - y();
    d->m_popupH = fHeight;
}

// Centres the popup on the anchor, then keeps it in the window. In a window of 1000, an anchor at
// 950 and a width of 200 give 850, which is pulled back to 800. The left edge is checked last, so
// a popup wider than the window starts at 0.
double CVDMainWindow::calRealPopupX(double fWidth)
{
    double left = d->m_popupX - fWidth * 0.5;
    if (left + fWidth > width())
        left = width() - fWidth;
    return left < 0 ? 0 : left;
}

// Places the popup above the anchor, or below the anchored element if the top has no room. With an
// anchor at 40, an element height of 30 and a popup height of 100, the result is 70; with the
// anchor at 300 it is 200.
double CVDMainWindow::calRealPopupY(double fHeight)
{
    if (d->m_popupY - fHeight < 0)
        return d->m_popupY + d->m_popupH;
    return d->m_popupY - fHeight;
}

// The distance from fY down to the anchor. It is negative for a popup placed below: an anchor at
// 40 and fY at 70 give -30.
double CVDMainWindow::calRealPopupH(double fY)
{
    return d->m_popupY - fY;
}

void CVDMainWindow::setRightPanelCurTabId(const QString &tabId)
{
    // True only for a switch into or out of the programObject tab; choosing the same tab again, or
    // going between two others, gives false. It compares with the old tab, so it must come before
    // the assignment below.
    d->m_extendVPPanel = tabId != d->m_rightPanelCurTabId
                      && (tabId == ProgramObjectTab || d->m_rightPanelCurTabId == ProgramObjectTab);
    d->m_rightPanelCurTabId = tabId;
}

// Darkens the window except for the canvas and a strip of the top bar, which stay uncovered
// through a mask. Only one overlay exists at a time: a further call changes nothing until
// closeInkVaneMask.
void CVDMainWindow::showInkVaneMask(int toolPosX, int)
{
    if (d->m_maskObject)
        return;
    const CVDAppSetting *setting = CVDAppSetting::GetInstance();
    const QRect frame = d->m_mainFrame ? d->m_mainFrame->geometry() : rect();
    const QRect view = d->m_graphicsView ? d->m_graphicsView->geometry() : QRect();
    int right = view.right();
    if (setting->getRightAIGCWindowStatus() == AigcStatusClosed)
        right -= int(float(setting->getObjectWidthRatio()) * MaskRightInset);
    // The work area starts one pixel below the tool strip's last row. The two must not overlap,
    // because a pixel in both would be flipped twice by the exclusive or and turn dark again.
    const QRect workArea(QPoint(d->m_viewMarginLeft, d->m_viewMarginTop + 1), QPoint(right, view.bottom()));
    const QRect toolStrip(QPoint(toolPosX, 0), QPoint(right, d->m_viewMarginTop));
    // Exclusive or cuts the two rectangles out of the frame as long as they lie within it; a part
    // outside the frame would be added to the mask instead.
    const QRegion mask = QRegion(frame).xored(QRegion(workArea)).xored(QRegion(toolStrip));

    d->m_maskObject = new QWidget(this);
    d->m_maskObject->setObjectName(QStringLiteral("inkVaneMask"));
    d->m_maskObject->setStyleSheet(QString::fromLatin1(MaskStyle));
    d->m_maskObject->setGeometry(0, 0, width(), height());
    d->m_maskObject->raise();
    d->m_maskObject->show();
    // A widget mask limits mouse input as well as painting, so clicks in the two openings reach
    // the widgets beneath.
    d->m_maskObject->setMask(mask);
}

void CVDMainWindow::closeInkVaneMask()
{
    // The pointer is reset because showInkVaneMask takes a non-null one to mean that the overlay
    // is up. Deleting null does nothing, so calling this twice does no harm.
    delete d->m_maskObject;
    d->m_maskObject = nullptr;
}

// Keeps one container for each QML file. If it exists already, the page only receives the new
// parameters and is shown, and the position and size passed in are not applied.
void CVDMainWindow::showFloatingButton(const QString &qmlName, const QString &strParamData, bool, int x, int y,
                                       int width, int height)
{
    const QString paramString = QStringLiteral("qmlName=") + qmlName + QLatin1Char('&') + strParamData;
    if (QWidget *container = d->m_floatingButtons.value(qmlName)) {
        emit notifyParamData(paramString);
        container->show();
        return;
    }
    auto *container = new QWidget(this);
    d->m_floatingButtons.insert(qmlName, container);
    auto *view = new QQuickWidget(container);
    CVDAppInstance *appInstance = CVDAppInstance::GetInstance();
    QQmlContext *context = view->rootContext();
    // The context properties must be set before setSource, as the page's bindings are evaluated
    // while it loads.
    context->setContextProperty(QStringLiteral("appTranslator"), CVDTranslator::GetInstance());
    context->setContextProperty(QStringLiteral("appInstance"), appInstance);
    context->setContextProperty(QStringLiteral("appSetting"), CVDAppSetting::GetInstance());
    context->setContextProperty(QStringLiteral("platformAPI"),
                                QVariant::fromValue(static_cast<QObject *>(appInstance->getPlatformAPI())));
    context->setContextProperty(QStringLiteral("appMainWindow"), this);
    // Needed together with the transparent clear colour: without stacking on top, a QQuickWidget
    // does not let the widgets below it show through.
    view->setAttribute(Qt::WA_AlwaysStackOnTop);
    view->setClearColor(Qt::transparent);
    view->setResizeMode(QQuickWidget::SizeRootObjectToView);
    view->setAttribute(Qt::WA_AcceptTouchEvents);
    // The engine takes ownership of the provider, and each view made this way has its own engine,
    // so every view needs a new provider.
    view->engine()->addImageProvider(QStringLiteral("CodeImg"), new ImageProvider(this));
    view->setSource(QUrl(QStringLiteral("qrc:///qml/") + qmlName));
    // Sent after the source is set, since the handlers in the page do not exist before it is
    // loaded.
    emit notifyParamData(paramString);
    view->setGeometry(0, 0, width, height);
    container->setGeometry(x, y, width, height);
    container->show();
}

// Closes one button, or all of them for an empty name. The names are copied first because each
// nested call removes an entry from the map.
void CVDMainWindow::closeFloatingButton(const QString &qmlName)
{
    if (qmlName.isEmpty()) {
        const QStringList names = d->m_floatingButtons.keys();
        for (const QString &name : names)
            closeFloatingButton(name);
        return;
    }
    // Taken out of the map before closing, so that a later showFloatingButton builds a new
    // container and does not find the one about to be deleted.
    QWidget *container = d->m_floatingButtons.take(qmlName);
    if (!container)
        return;
    container->close();
    // Deletion waits for the event loop, because the call can come from the QML page inside this
    // very container.
    container->deleteLater();
}

void CVDMainWindow::updateLeftToolbarHeight(int nHeight)
{
    if (QWidget *left = d->m_dialogMap.value(DialogPages::LeftToolBar))
        left->resize(left->width(), nHeight);
}

void CVDMainWindow::adjustToolBarDialogPos()
{
    const CVDAppSetting *setting = CVDAppSetting::GetInstance();
    if (setting->isOpenClassroomVersion())
        return;
    const float scale = float(setting->getObjectWidthRatio());
    if (QWidget *bar = d->m_dialogMap.value(DialogPages::AigcBottomToolBar))
        bar->move(int(scale * BottomBarLeft), height() - int(scale * BottomBarMargin) - bar->height());
}

// Runs a modal folder browser that reports each folder entered as a preview (second argument
// false) and the final choice with true. On cancel the start folder is reported again if the
// current directory has changed meanwhile.
void CVDMainWindow::showFolderTree(int, int, int, int, const QString &)
{
    // Remembered before the dialog opens, because m_curDirectory can change while the user browses
    // and the start folder is needed to go back.
    const QString startFolder = d->m_curDirectory;
    QFileDialog dialog(nullptr, CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_EDIT_BROWSE"),
                                                                        QStringLiteral("Browse")),
                       startFolder, QString());
    dialog.setObjectName(QStringLiteral("folderTree"));
    // Qt's own dialog, so that the browser previews each folder entered and tests can drive it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setSupportedSchemes({QStringLiteral("file")});
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    connect(&dialog, &QFileDialog::directoryEntered, this,
            [this](const QString &folder) { notifyFolderChanged(folder, false, QString()); });
    // Stays empty when the dialog is cancelled or gives no URL; the code below treats both cases
    // alike.
    QString chosen;
    if (dialog.exec() == QDialog::Accepted) {
        const QList<QUrl> urls = dialog.selectedUrls();
        const QUrl url = urls.isEmpty() ? QUrl() : urls.first();
        chosen = url.isLocalFile() || url.isEmpty() ? url.toLocalFile() : url.toString();
    }
    if (!chosen.isEmpty() && chosen != d->m_curDirectory)
        notifyFolderChanged(chosen, true, QString());
    else if (chosen.isEmpty() && startFolder != d->m_curDirectory)
        notifyFolderChanged(startFolder, true, QString());
    // The material list tool bar hides here for the edit mode once it exists.
}

// Fills, shows and then places the tooltip, with pos in screen coordinates. The width ratio is
// read only when a tooltip is created, so one that is reused keeps its earlier scale.
void CVDMainWindow::showTooltip(const QPoint &pos, const QString &mainText, const QString &additionText,
                                const QString &imgPath)
{
    // The tooltip deletes itself when closed: make it again.
    if (!d->m_tooltip)
        d->m_tooltip = new CVDTooltip(CVDAppSetting::GetInstance()->getObjectWidthRatio());
    d->m_tooltip->setTexts(mainText, additionText, imgPath);
    // Shown before it is placed, since a window's layout settles its size on showing and the
    // limits below need the real width and height.
    d->m_tooltip->show();
    // Kept on the screen: the tips of buttons at its edge would show only in part.
    QPoint at = pos;
    // No screen contains a point that lies in a gap between monitors; the position is then used
    // unchanged.
    if (const QScreen *screen = QGuiApplication::screenAt(pos)) {
        const QRect area = screen->availableGeometry();
        // right() is the last pixel inside, hence the + 1: on a screen 1920 wide, a tip of 200
        // asked for at 1850 goes to 1720. The outer qMax lets the left edge win when the tip is
        // wider than the screen.
        at.setX(qMax(area.left(), qMin(at.x(), area.right() + 1 - d->m_tooltip->width())));
        at.setY(qMax(area.top(), qMin(at.y(), area.bottom() + 1 - d->m_tooltip->height())));
    }
    d->m_tooltip->move(at);
}

void CVDMainWindow::hideTooltip()
{
    if (d->m_tooltip)
        d->m_tooltip->hide();
}

// Builds the zoom list on the first call and keeps it, so its texts stay in the language of that
// moment until m_zoomModel is emptied. The three fit modes come first, then the rates from the end
// of the table to its start.
QVariantList CVDMainWindow::getZoomModel()
{
    if (d->m_zoomModel.isEmpty()) {
        CVDTranslator *translator = CVDTranslator::GetInstance();
        d->m_zoomModel << zoomEntry(FitPageIndex, translator->getString(QStringLiteral("IDS_ZOOM_PAGEFULL"),
                                                                     QStringLiteral("Fit on screen"))
                                                   + QStringLiteral("(Ctrl+0)"))
                    << zoomEntry(FitWidthIndex, translator->getString(QStringLiteral("IDS_ZOOM_PAGEWIDE"),
                                                                      QStringLiteral("Width adaptation")))
                    << zoomEntry(FitHeightIndex, translator->getString(QStringLiteral("IDS_ZOOM_PAGEHEIGHT"),
                                                                       QStringLiteral("Height adaptation")));
        // zoomIndex is the position in ZoomTable::Rates and not the row: the first rate, in row 3,
        // carries MaxIndex.
        for (int i = ZoomTable::MaxIndex; i >= 0; --i) {
            d->m_zoomModel << zoomEntry(i, ViewZoomRules::percentLabel(ZoomTable::Rates[i], 1));
        }
    }
    return d->m_zoomModel;
}

void CVDMainWindow::getZoomRange(float &min, float &max) const
{
    min = ZoomTable::Rates[0];
    max = ZoomTable::Rates[ZoomTable::MaxIndex];
}

float CVDMainWindow::getViewScaleValue() const
{
    return d->m_framework ? d->m_framework->getViewZoom() : 1.0f;
}

// Steps from the scale the view really has and not from m_zoomIndex, so it also works from a scale
// that is not in the table.
void CVDMainWindow::zoomStep(bool zoomIn)
{
    if (!d->m_graphicsView)
        return;
    const int target = ZoomTable::stepTarget(getViewScaleValue(), zoomIn);
    customViewZoomPC(ZoomTable::Rates[target], true, false, QPointF(0, 0));
}

void CVDMainWindow::updateSceneZoom()
{
    if (d->m_graphicsView)
        d->m_graphicsView->centerScrollBars(false);
    changeViewZoom(d->m_zoomIndex, false);
}

// Where the scene's origin lies in the view, scrolling included. Without a view the answer is (0,
// 0), which a real view can give too.
QPoint CVDMainWindow::getCurrentFocusSceneLeftTopPoint() const
{
    return d->m_graphicsView ? d->m_graphicsView->mapFromScene(QPointF(0, 0)) : QPoint(0, 0);
}

// The view's transform holds zoom but not scrolling; the offset comes from
// getCurrentFocusSceneLeftTopPoint. Without a view it is the identity.
QMatrix4x4 CVDMainWindow::getCurrentFocusSceneMatrix4x4() const
{
    return d->m_graphicsView ? QMatrix4x4(d->m_graphicsView->transform()) : QMatrix4x4();
}

// Looks the panel up by object name on first use and keeps it. A failed search is not remembered,
// so calls made before the QML is loaded return null and later ones try again.
CDrawPanel *CVDMainWindow::getDrawPanel()
{
    if (!d->m_drawPanel && d->m_quickWidget && d->m_quickWidget->rootObject())
        d->m_drawPanel = d->m_quickWidget->rootObject()->findChild<CDrawPanel *>(QStringLiteral("widgetPanel"));
    return d->m_drawPanel;
}

void CVDMainWindow::hideFocusGraphicsView()
{
    if (d->m_graphicsView && d->m_graphicsView->isVisible())
        d->m_graphicsView->hide();
}

void CVDMainWindow::updateRulerPos(QPoint &pt)
{
    // The panel receives a pointer to the caller's own point, not to a copy.
    if (CDrawPanel *panel = getDrawPanel())
        panel->updateCursorPos(&pt);
}

// Follows the mouse in stages: the ruler first, then the object concerned, then the cursor for it.
// Each early return leaves the cursor as it was, and ptCursor is in screen coordinates.
void CVDMainWindow::slotMouseMove(QPoint &ptCursor)
{
    if (!d->m_graphicsView || d->m_curAction == BEZIER_PEN || g_mainWindowClosing)
        return;
    // Done before the checks on page and object, so the ruler mark keeps moving over an empty
    // canvas.
    updateRulerPos(ptCursor);
    doHidePenSize();

    CVDRootObject *obj = d->m_currentObject;
    IVdPage *page = GetCurrentPage();
    if (!page)
        return;
    const int tool = d->m_framework->getCurrentTool();
    // With the selection tool, the page's selection takes the place of the current object, which
    // remains the fallback.
    if (tool == ToolCode::Selection) {
        if (CVDRootObject *selection = page->getSelectionObject())
            obj = selection;
    }
    if (!obj)
        return;

    // An object being edited lifts the limits that tools and selection groups set below, because
    // its handles need their cursors whatever the tool.
    CVDRootObject *editing = page->getEditingObject();
    if (!editing) {
        if (tool == ToolCode::Pen || tool == ToolCode::Hand || tool == ToolCode::FreeShape)
            return;
        if (tool == ToolCode::Selection && d->m_framework->getStringValue(QStringLiteral("key_selection")) == QLatin1String("bucket"))
            return;
        // A selection group stops the cursor change, except for an image whose move_action
        // parameter is true.
        if (page->selectionGroup()
            && !(obj->GetType() == ObjectType::Image && obj->getOtherParams(QStringLiteral("move_action")).toBool()))
            return;
    }

    const QPoint local = d->m_graphicsView->mapFromGlobal(ptCursor);
    // Stored before the next tool check, so brush, eraser and the like still refresh
    // m_lastScenePos although their cursor is left alone; pen, hand and free shape have returned
    // earlier unless an object is being edited.
    d->m_lastScenePos = d->m_graphicsView->mapToScene(local);
    if (!editing
        && (tool == ToolCode::AdjustPen || tool == ToolCode::Brush || tool == ToolCode::Eraser || tool == ToolCode::AiMagicPen))
        return;
    // During a resize the pointer may run off the handle; testing again would swap the handle's
    // cursor in the middle of the drag.
    if (obj->isActionResize() || obj->currentAction() == ActionResizing)
        return;

    QGraphicsItem *item = obj->GetGraphicsItemPtr();
    // Handles are tested in the item's own coordinates; without a graphics item the scene position
    // is used as it is.
    const QPointF itemPoint = item ? item->mapFromScene(d->m_lastScenePos) : d->m_lastScenePos;
    const CanvasCursor cursor =
        canvasCursorForHandle(obj->HitTestHandle(itemPoint), obj->getRotate(), getStretchMode(), editing != nullptr);
    // A handle under the pointer wins. Otherwise the selection tool asks the object itself, and
    // other tools get the general cursor, save text, brush and eraser, which keep theirs. Brush
    // and eraser come this far only while an object is being edited.
    if (!cursor.name.isEmpty()) {
        setCustomCursor(cursor.name, cursor.angle);
    } else if (tool == ToolCode::Selection) {
        setSelectionCursor(obj->getCurrentCursor(itemPoint, QApplication::keyboardModifiers()));
    } else if (tool != ToolCode::Text && tool != ToolCode::Brush && tool != ToolCode::Eraser) {
        setCustomCursor(QStringLiteral("other"), 0);
    }
}
