// Core family: the dialog host's waits, queries and moves.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "DialogPages.h"
#include "Log.h"

#include <QEventLoop>
#include <QQuickWidget>
#include <QTimer>

namespace {

// Finds dialogs by QML name in the maps behind d, then waits on them, queries them, moves them or
// tears them down; building a page is not done here. A name that is not in the map yields a null
// container, which queries answer with false or a zero position and commands answer by doing
// nothing. The waits run nested event loops, so other window code runs while their caller is
// blocked. They learn of a close through m_awaitedDialogMap, m_awaitedResults and the dialogClosed
// signal.
constexpr int ProgressPollMs = 50;

// Bars and long-lived pages that do not count as a dialog in front of the canvas.
const QStringList NotBlockingPages{
    QStringLiteral("./pad/aigc/VdAIGCBottomToolBarPC.qml"),
    DialogPages::ProgressDialog,
    QStringLiteral("./pad/toolbar/VdMeLeftToolBarDialog.qml"),
    QStringLiteral("./pad/toolbar/VdMeTopToolBarPC.qml"),
    QStringLiteral("./pad/toolbar/VdMeAiMagicPenToolBarPad.qml"),
    QStringLiteral("./pad/aigc/VdAIGCTopParamToolBarPad.qml"),
    QStringLiteral("./pad/aigc/VdAIGCWindowStatusSetting.qml"),
    QStringLiteral("./pad/aigc/VdAIGCPreviewListDialog.qml"),
    QStringLiteral("./pad/aigc/VdAIGCTopRetentionFeatureToolBarPad.qml"),
    QStringLiteral("./pad/aigc/VdAIGCConductBtnPC.qml"),
};

// Dialogs that a move never takes out of the window.
const QStringList ClampedPages{
    QStringLiteral("VdObjectSettingEffectFocusBlur.qml"),
    QStringLiteral("VdObjectCircleTransform.qml"),
    QStringLiteral("./pad/aigc/VdAIGCBottomToolBarPC.qml"),
    QStringLiteral("./pad/toolbar/VdMeAiMagicPenToolBarPad.qml"),
    QStringLiteral("VdObjectRadialBlur.qml"),
    QStringLiteral("./pad/aigc/VdAIGCPreviewDialog.qml"),
};

// Meant for a size no larger than limit. The near edge is tested first: -20 gives 0, while
// position 900 with size 300 in a limit of 1000 would end at 1200 and so gives 700.
int clampInto(int pos, int size, int limit)
{
    if (pos < 0)
        return 0;
    if (pos + size > limit)
        return limit - size;
    return pos;
}

} // namespace

QString CVDMainWindow::waitModalResult(const QString &qmlName)
{
    // The name is entered before the loop starts, because its absence from this map is what tells
    // the loop that the dialog has closed.
    d->m_awaitedDialogMap.insert(qmlName, true);
    // A result left over from an earlier close of the same page must not be read as this wait's
    // answer.
    d->m_awaitedResults.remove(qmlName);
    // Any awaited close wakes every wait; each goes on until its own dialog has closed.
    QEventLoop loop;
    // The loop is the connection's context object, so the connection ends with it and the captured
    // reference to it does not outlive this call.
    connect(this, &CVDMainWindow::dialogClosed, &loop, [this, &loop, qmlName] {
        if (!d->m_awaitedDialogMap.contains(qmlName))
            loop.quit();
    });
    loop.exec();
    // Taking the entry also removes it. A close that gave no modal_result yields an empty string.
    return d->m_awaitedResults.take(qmlName).value(QStringLiteral("modal_result")).toString();
}

QString CVDMainWindow::waitProgressDialog()
{
    // This is one turn of a poll, not a wait for the close: the loop runs for 50 ms and the call
    // returns. The name stays registered afterwards, so a close between two turns is still
    // recorded in m_modalResults.
    d->m_awaitedDialogMap.insert(DialogPages::ProgressDialog, true);
    QEventLoop loop;
    QTimer::singleShot(ProgressPollMs, &loop, &QEventLoop::quit);
    loop.exec();
    d->m_awaitedResults.remove(DialogPages::ProgressDialog);
    return d->m_modalResults.value(QStringLiteral("modal_result")).toString();
}

bool CVDMainWindow::getDialogVisible(const QString &qmlName)
{
    QWidget *container = d->m_dialogMap.value(qmlName);
    return container && container->isVisible();
}

bool CVDMainWindow::isCurDialogVisible(const QString &qmlName)
{
    return getDialogVisible(qmlName);
}

bool CVDMainWindow::isCurDialogTopLevel(const QString &qmlName)
{
    QWidget *container = d->m_dialogMap.value(qmlName);
    // Qt moves a raised widget to the end of its parent's child list, so the last child is the one
    // in front.
    return container && !children().isEmpty() && children().last() == container;
}

bool CVDMainWindow::isAnyDialogVisible()
{
    for (auto it = d->m_dialogMap.cbegin(); it != d->m_dialogMap.cend(); ++it) {
        if (!NotBlockingPages.contains(it.key()) && it.value()->isVisible())
            return true;
    }
    return false;
}

QPoint CVDMainWindow::getDialogPosToMainWindow(const QString &qmlName)
{
    QWidget *container = d->m_dialogMap.value(qmlName);
    return container ? container->pos() : QPoint(0, 0);
}

QRectF CVDMainWindow::getDilaogGeomeryToMainWindow(const QString &qmlName)
{
    QWidget *container = d->m_dialogMap.value(qmlName);
    return container ? QRectF(container->geometry()) : QRectF(0, 0, 0, 0);
}

void CVDMainWindow::showExistedDialog(const QString &qmlName)
{
    if (QWidget *container = d->m_dialogMap.value(qmlName))
        container->show();
}

void CVDMainWindow::hideExistedDialog(const QString &qmlName)
{
    if (QWidget *container = d->m_dialogMap.value(qmlName))
        container->hide();
}

bool CVDMainWindow::setDialogVisible(const QString &qmlName, bool bVisible)
{
    QWidget *container = d->m_dialogMap.value(qmlName);
    if (!container)
        return false;
    container->setVisible(bVisible);
    return true;
}

void CVDMainWindow::stackUnderDialog(const QString &qmlName, const QString &targetQmlName)
{
    QWidget *target = d->m_dialogMap.value(targetQmlName);
    if (!target)
        return;
    if (QWidget *container = d->m_dialogMap.value(qmlName))
        container->stackUnder(target);
    if (QWidget *button = d->m_floatingButtons.value(qmlName))
        button->stackUnder(target);
}

void CVDMainWindow::resizeExistedDialog(const QString &qmlName, int width, int height)
{
    QWidget *container = d->m_dialogMap.value(qmlName);
    QQuickWidget *view = d->m_quickDialogMap.value(qmlName);
    if (!container || !view)
        return;
    // The container does not lay out its view, so both have to be given the new size.
    container->resize(width, height);
    view->resize(width, height);
}

void CVDMainWindow::moveDialog(const QString &qmlName, int x_offset, int y_offset)
{
    QWidget *container = d->m_dialogMap.value(qmlName);
    if (!container)
        return;
    QRect geometry = container->geometry().translated(x_offset, y_offset);
    if (ClampedPages.contains(qmlName))
        geometry.moveTo(clampInto(geometry.x(), geometry.width(), width()),
                        clampInto(geometry.y(), geometry.height(), height()));
    container->setGeometry(geometry);
}

void CVDMainWindow::closeCachedDialog()
{
    writeLog(QStringLiteral("closeCachedDialog begin"));
    for (QWidget *container : qAsConst(d->m_dialogMap)) {
        container->close();
        // Losing the parent takes the container out of the window at once, while deleteLater
        // leaves the destruction to the event loop, so page code still running can return first.
        container->setParent(nullptr);
        container->deleteLater();
    }
    // Older instances of multi-instance pages are not in the map.
    for (const QVector<QWidget *> &stack : qAsConst(d->m_dialogStackMap)) {
        for (QWidget *container : stack) {
            // The newest instance is in both collections. The loop above has already cleared its
            // parent, so this test keeps it from being closed twice.
            if (container->parent()) {
                container->close();
                container->setParent(nullptr);
                container->deleteLater();
            }
        }
    }
    // The containers are now waiting for deletion, so no map may go on handing out their pointers.
    d->m_dialogMap.clear();
    d->m_quickDialogMap.clear();
    d->m_dialogStackMap.clear();
    d->m_modalPages.clear();
    writeLog(QStringLiteral("closeCachedDialog end"));
}

void CVDMainWindow::closeColorPicker()
{
    if (d->m_colorPicker) {
        delete d->m_colorPicker;
        d->m_colorPicker = nullptr;
    }
    d->m_colorPickerOpen = false;
}
