// Where the window meets the live generation's task scheduler: pausing it while a tool
// works on the canvas, feeding it canvas changes, and the top parameter bars.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CAITaskScheduler.h"
#include "CPadController.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "DialogPages.h"

#include <QPropertyAnimation>
#include <QWidget>

namespace {

// Looks the scheduler up afresh on each call and skips the work that needs it when there is none.
// Tool pausing is a pair: stopInkVane pauses an observing scheduler and raises
// aiSchedulerPausedByTool, and continueInkVane acts only while that flag is up. Canvas and undo
// changes are passed on while the scheduler observes; an undo change during a pause becomes a
// request for the resume.
const QString SplitStatus = QStringLiteral("split");
constexpr int SlideMs = 200;
// How far the parameter bar stays in view when slid out, in design pixels.
constexpr double SlidVisible = 40.0;

CAITaskScheduler *scheduler()
{
    CPadController *pad = CVDAppInstance::GetInstance()->getPadController();
    return pad ? pad->aiTaskScheduler() : nullptr;
}

} // namespace

void CVDMainWindow::stopInkVane()
{
    CAITaskScheduler *aiScheduler = scheduler();
    if (!aiScheduler || !aiScheduler->isAutoModeObservingCanvas())
        return;
    aiScheduler->pauseScheduler(true);
    // Raised only when this call did the pausing, so continueInkVane leaves a pause made elsewhere
    // alone.
    aiSchedulerPausedByTool = true;
}

void CVDMainWindow::continueInkVane()
{
    if (!aiSchedulerPausedByTool)
        return;
    CAITaskScheduler *aiScheduler = scheduler();
    if (aiScheduler && aiScheduler->isInAutoMode() && aiScheduler->isAutoModePaused())
        aiScheduler->resumeScheduler();
    // Cleared even if nothing was resumed, so a later call cannot act on an old pause.
    aiSchedulerPausedByTool = false;
}

void CVDMainWindow::notifyAISchedulerCanvasChanged()
{
    CAITaskScheduler *aiScheduler = scheduler();
    if (aiScheduler && aiScheduler->isAutoModeObservingCanvas())
        aiScheduler->onUndoRedoStatusChanged(-1);
}

void CVDMainWindow::notifyAISchedulerUndoChanged(int index)
{
    CAITaskScheduler *aiScheduler = scheduler();
    if (!aiScheduler)
        return;
    if (aiScheduler->isAutoModeObservingCanvas())
        aiScheduler->onUndoRedoStatusChanged(index);
    else if (aiScheduler->isInAutoMode() && aiScheduler->isAutoModePaused())
        aiScheduler->setNeedImmediateAddTaskAfterAutoModeResume(true);
}

void CVDMainWindow::refreshAISchedulerForDocument()
{
    CAITaskScheduler *aiScheduler = scheduler();
    if (!aiScheduler)
        return;
    aiScheduler->setting()->loadCurrentDocumentSetting();
    aiScheduler->refreshSuccessTaskHistoryList();
}

// Pass a QString: a bare string literal would pick the bool overload, because pointer to bool is a
// standard conversion and wins over building a QString.
void CVDMainWindow::showTopAIGCParamToolBarPad(const QString &currentStatus)
{
    const bool split = currentStatus == SplitStatus;
    if (QWidget *params = d->m_dialogMap.value(DialogPages::AigcTopParamToolBar))
        params->setVisible(split);
    if (QWidget *retention = d->m_dialogMap.value(DialogPages::AigcTopRetentionToolBar)) {
        CAITaskScheduler *aiScheduler = scheduler();
        const bool seeded = aiScheduler && aiScheduler->setting()->getSeedKey() != CAITaskSchedulerSetting::NoSeed;
        retention->setVisible(split && seeded);
        if (split && seeded)
            emit updateKeepFeature(true);
    }
}

void CVDMainWindow::showTopAIGCParamToolBarPad(bool shown)
{
    QWidget *bar = d->m_dialogMap.value(DialogPages::AigcTopParamToolBar);
    if (!bar)
        return;
    const double ratio = CVDAppSetting::GetInstance()->getObjectWidthRatio();
    const QRect from = bar->geometry();
    // The target is relative to where the bar stands, so the two directions undo each other. With
    // x 500, width 300 and ratio 1.5, shown goes to 500 - 300 + 60 = 260, and the other way
    // returns to 260 + 300 - 60 = 500.
    const double x = shown ? from.x() - from.width() + SlidVisible * ratio : from.x() + from.width() - SlidVisible * ratio;
    // The bar owns the animation, which also deletes itself when it stops.
    auto *animation = new QPropertyAnimation(bar, "geometry", bar);
    animation->setDuration(SlideMs);
    animation->setStartValue(from);
    animation->setEndValue(QRect(int(x), from.y(), from.width(), from.height()));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
