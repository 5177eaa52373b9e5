// Core family: popup anchors, the darkening overlay, floating buttons, the right panel's
// tab, the placement of the floating tool bars and the rich tooltip.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "CPlatformAPI.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "CVDTooltip.h"
#include "CVDTranslator.h"
#include "DialogPages.h"
#include "ImageProvider.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWidget>
#include <QRegion>
#include <QScreen>

namespace {

// Computes where popups and tooltips go, and creates, places and removes the helper widgets that
// lie over the main window. The popup methods work from one stored anchor, so setPopupStylePoint
// has to run before the calRealPopup methods give a meaningful place. The overlay, the floating
// buttons and the tooltip are made on first use and remembered in the private data, where later
// calls find them to show, hide or drop them. Sizes given as constants are design units,
// multiplied by the settings' width ratio before use. The folder browser is the one blocking step:
// it reports folders while its dialog is still open.
const QString ProgramObjectTab = QStringLiteral("programObject");
const char MaskStyle[] = "QWidget { background-color: rgba(0,0,0,100);}";
constexpr float MaskRightInset = 100.0f;
constexpr float BottomBarLeft = 355.0f;
constexpr float BottomBarMargin = 18.0f;

} // namespace

// Subtracting the window's position turns the given point into window coordinates, which the
// calRealPopup methods compare with width() and with the top edge at 0.
void CVDMainWindow::setPopupStylePoint(double fX, double fY, double fHeight)
{
    d->m_popupX = fX - x();
    d->m_popupY = fY - y();
    d->m_popupH = fHeight;
}

// Centres the popup on the anchor, then pushes it inside the window. With a width of 300 in a
// window of 1000, an anchor at 900 gives 750, which is pulled back to 700; an anchor at 100 gives
// -50, which becomes 0. The left edge is checked last, so it wins for a popup wider than the
// window.
double CVDMainWindow::calRealPopupX(double fWidth)
{
    double left = d->m_popupX - fWidth * 0.5;
    if (left + fWidth > width())
        left = width() - fWidth;
    return left < 0 ? 0 : left;
}

// Places the popup above the anchor if it fits there, otherwise just below it. With the anchor at
// 40, an anchor height of 30 and a popup height of 100, the top would be -60, so the result is 70.
double CVDMainWindow::calRealPopupY(double fHeight)
{
    if (d->m_popupY - fHeight < 0)
        return d->m_popupY + d->m_popupH;
    return d->m_popupY - fHeight;
}

double CVDMainWindow::calRealPopupH(double fY)
{
    return d->m_popupY - fY;
}

// The flag is true only for a switch into or out of the program object tab; setting the same tab
// again clears it. It must be worked out before the stored id is overwritten.
void CVDMainWindow::setRightPanelCurTabId(const QString &tabId)
{
    d->m_extendVPPanel = tabId != d->m_rightPanelCurTabId
                      && (tabId == ProgramObjectTab || d->m_rightPanelCurTabId == ProgramObjectTab);
    d->m_rightPanelCurTabId = tabId;
}

void CVDMainWindow::showInkVaneMask(int toolPosX, int)
{
    // An overlay already up stays as it is, with its old size and holes, until closeInkVaneMask
    // removes it.
    if (d->m_maskObject)
        return;
    const CVDAppSetting *setting = CVDAppSetting::GetInstance();
    const QRect frame = d->m_mainFrame ? d->m_mainFrame->geometry() : rect();
    const QRect view = d->m_graphicsView ? d->m_graphicsView->geometry() : QRect();
    int right = view.right();
    if (setting->getRightAIGCWindowStatus() == AigcStatusClosed)
        right -= int(float(setting->getObjectWidthRatio()) * MaskRightInset);
    const QRect workArea(QPoint(d->m_viewMarginLeft, d->m_viewMarginTop + 1), QPoint(right, view.bottom()));
    const QRect toolStrip(QPoint(toolPosX, 0), QPoint(right, d->m_viewMarginTop));
    // XOR cuts the two rectangles out of the frame as long as they do not overlap, since a shared
    // row would be darkened again. QRect includes both corners, so with a top margin of 100 the
    // strip ends at row 100 and the work area starts at 101.
    const QRegion mask = QRegion(frame).xored(QRegion(workArea)).xored(QRegion(toolStrip));

    d->m_maskObject = new QWidget(this);
    d->m_maskObject->setObjectName(QStringLiteral("inkVaneMask"));
    d->m_maskObject->setStyleSheet(QString::fromLatin1(MaskStyle));
    d->m_maskObject->setGeometry(0, 0, width(), height());
    d->m_maskObject->raise();
    d->m_maskObject->show();
    d->m_maskObject->setMask(mask);
}

void CVDMainWindow::closeInkVaneMask()
{
    delete d->m_maskObject;
    d->m_maskObject = nullptr;
}

// A button that exists only gets the new parameters and is shown again; its place and size stay as
// first given.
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
    // The context properties and the image provider are set before setSource, so the page's
    // bindings find them when they are first evaluated.
    context->setContextProperty(QStringLiteral("appTranslator"), CVDTranslator::GetInstance());
    context->setContextProperty(QStringLiteral("appInstance"), appInstance);
    context->setContextProperty(QStringLiteral("appSetting"), CVDAppSetting::GetInstance());
    context->setContextProperty(QStringLiteral("platformAPI"),
                                QVariant::fromValue(static_cast<QObject *>(appInstance->getPlatformAPI())));
    context->setContextProperty(QStringLiteral("appMainWindow"), this);
    view->setAttribute(Qt::WA_AlwaysStackOnTop);
    view->setClearColor(Qt::transparent);
    view->setResizeMode(QQuickWidget::SizeRootObjectToView);
    view->setAttribute(Qt::WA_AcceptTouchEvents);
    view->engine()->addImageProvider(QStringLiteral("CodeImg"), new ImageProvider(this));
    view->setSource(QUrl(QStringLiteral("qrc:///qml/") + qmlName));
    // Sent after setSource, when the page from the resources is loaded and its handlers can
    // receive the parameters.
    emit notifyParamData(paramString);
    view->setGeometry(0, 0, width, height);
    container->setGeometry(x, y, width, height);
    container->show();
}

void CVDMainWindow::closeFloatingButton(const QString &qmlName)
{
    if (qmlName.isEmpty()) {
        // Works on a copy of the keys, because each nested call takes an entry out of the map.
        const QStringList names = d->m_floatingButtons.keys();
        for (const QString &name : names)
            closeFloatingButton(name);
        return;
    }
    QWidget *container = d->m_floatingButtons.take(qmlName);
    if (!container)
        return;
    container->close();
    // Deferred deletion lets a handler still running in the button's view finish first.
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
    for (const QString &name : {DialogPages::AigcBottomToolBar, DialogPages::MagicPenToolBar}) {
        // Both bars share one spot at the bottom left. At ratio 1, a bar 60 high in a window 800
        // high goes to x 355 and y 722.
        if (QWidget *bar = d->m_dialogMap.value(name))
            bar->move(int(scale * BottomBarLeft), height() - int(scale * BottomBarMargin) - bar->height());
    }
}

void CVDMainWindow::showFolderTree(int, int, int, int, const QString &)
{
    // Kept because the previews sent while browsing may change the current directory; a cancelled
    // dialog then goes back to this folder.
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

void CVDMainWindow::showTooltip(const QPoint &pos, const QString &mainText, const QString &additionText,
                                const QString &imgPath)
{
    // The tooltip deletes itself when closed: make it again.
    if (!d->m_tooltip)
        d->m_tooltip = new CVDTooltip(CVDAppSetting::GetInstance()->getObjectWidthRatio());
    d->m_tooltip->setTexts(mainText, additionText, imgPath);
    d->m_tooltip->show();
    // Kept on the screen: the tips of buttons at its edge would show only in part.
    QPoint at = pos;
    if (const QScreen *screen = QGuiApplication::screenAt(pos)) {
        const QRect area = screen->availableGeometry();
        // QRect::right() is the last column inside, hence the + 1. On a screen of columns 0 to
        // 1919, a tip 200 wide asked for at 1850 moves to 1720.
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
