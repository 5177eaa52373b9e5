// Progress of long engine operations and the undo history list that follows the engine's
// undo stack.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "CObjectListModel.h"
#include "CUndoRedo.h"
#include "CVDLocalizeManager.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "IFramework.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTime>

namespace {

// Any phase other than PhaseStart, PhaseProgress or PhaseEnd is ignored and answered with 0.
constexpr int PhaseStart = 0;
constexpr int ProgressKindImage = 3;

const QString ProgressBarPage = QStringLiteral("VdProgressBar.qml");

// Highest percent announced since the last start or end, shared by every report.
int g_progressMark = 0;

const QString KeyIndex = QStringLiteral("action_index");
const QString KeyName = QStringLiteral("action_name");
const QString KeyDone = QStringLiteral("action_done");

// Marks the rows from..to, both ends included. The ends are clamped to the list, so a range
// outside it changes nothing: with 5 rows, 3..9 marks rows 3 and 4, and an empty list makes to -1
// so the loop never runs.
void setDone(CObjectListModel *model, int from, int to, bool done)
{
    from = qMax(from, 0);
    to = qMin(to, model->length() - 1);
    for (int row = from; row <= to; ++row)
        model->setProperty(row, KeyDone, done);
}

} // namespace

int CVDMainWindow::notifyProgressChanged(int percent, int phase)
{
    switch (phase) {
    case PhaseStart:
        if (!d->m_asyncImageProcessing) {
            g_progressMark = 0;
            showProgressDialog(ProgressKindImage);
            // Pending events are handled before control goes back to the engine, so the dialog
            // need not wait for the event loop.
            QCoreApplication::processEvents();
        } else {
            if (CVDRootObject *selected = getSelectedObject())
                selected->setTempValue(QStringLiteral("image_process_asyn"), true);
            showDialog(ProgressBarPage, QString(), true, 0, 0, width(), height(), true);
        }
        qDebug().noquote() << QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"))
                           << "notifyProgressChanged start";
        return 0;
    case PhaseProgress:
        // Announced percents only rise: reports of 10, 30, 20, 40 emit 10, 30 and 40.
        if (percent > g_progressMark) {
            g_progressMark = percent;
            emit notifyImageProcessProgress(percent);
        }
        return d->m_loadHandshake;
    case PhaseEnd:
        qDebug().noquote() << QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"))
                           << "notifyProgressChanged end";
        // The asynchronous start leaves the mark alone, so this reset is what lets the next such
        // run announce from the bottom again.
        g_progressMark = 0;
        if (!d->m_asyncImageProcessing)
            emit notifyImageProcessFinished();
        else
            closeDialog(ProgressBarPage, QVariantMap());
        return 0;
    default:
        return 0;
    }
}

// index is the number of commands in effect after the change, so row index - 1 is the last done
// one and row index the first undone one. With five commands, an undo to 4 clears row 4 and a redo
// to 5 marks it again.
void CVDMainWindow::notifyUndoRedoChanged(UndoHistory::Change kind, int index, int count)
{
    CUndoRedo *stack = CUndoRedo::GetInstance();
    // A frozen history leaves the list as it is; updateUndoHistoryModel does not look at the
    // freeze.
    if (!stack || !d->m_historyListModel || (d->m_framework && d->m_framework->isHistoryFrozen()))
        return;
    CObjectListModel *model = d->m_historyListModel;
    const int rows = model->length();
    switch (kind) {
    case UndoHistory::Pushed:
        if (const QUndoCommand *command = stack->command(index - 1)) {
            CVDTranslator *translator = CVDTranslator::GetInstance();
            QString name = CVDLocalizeManager::GetInstance()->getUndoActionName(command);
            if (name == translator->getString(QStringLiteral("IDS_IMAGE_replaceImg"), QString()))
                name = translator->getString(QStringLiteral("IDS_IMAGE_image_stylize"), QString());
            // The redo tail the push dropped, or a command it merged into.
            const int kept = stack->count() - 1;
            // Five rows with two undone: a push leaves 4 commands, kept is 3, rows 3 and 4 go and
            // the new row becomes row 3. A merge into the fifth command leaves 5, kept is 4, and
            // the last row is replaced.
            if (kept < rows)
                model->remove(qMax(kept, 0), rows - qMax(kept, 0));
            model->append(QVariantMap{{KeyIndex, index}, {KeyName, name}, {KeyDone, true}});
        }
        break;
    case UndoHistory::Undone:
        setDone(model, index, index, false);
        setFileModified(true);
        break;
    case UndoHistory::Redone:
        setDone(model, index - 1, index - 1, true);
        setFileModified(true);
        break;
    case UndoHistory::UndoneTo:
        setDone(model, index, rows - 1, false);
        break;
    case UndoHistory::RedoneTo:
        // With index 5 and count 3, rows 2 to 4 become done.
        setDone(model, index - count, index - 1, true);
        break;
    default:
        break;
    }
    emit notifySwitchDocUpHistorySelect(index);
    // The AI scheduler of the pad controller hears of the change here once it exists.
}

// Rebuilds the whole list from the stack. The list is cleared before the stack is looked up, so
// without a stack it ends empty.
void CVDMainWindow::updateUndoHistoryModel()
{
    if (!d->m_historyListModel)
        return;
    d->m_historyListModel->clear();
    CUndoRedo *stack = CUndoRedo::GetInstance();
    if (!stack)
        return;
    QVariantList rows;
    for (int i = 0; i < stack->count(); ++i) {
        // Indexes shown start at 1, and the first stack->index() commands count as done: at index
        // 3 of 5, rows 0 to 2 are done.
        if (const QUndoCommand *command = stack->command(i))
            rows.append(QVariantMap{{KeyIndex, i + 1},
                                    {KeyName, CVDLocalizeManager::GetInstance()->getUndoActionName(command)},
                                    {KeyDone, i < stack->index()}});
    }
    d->m_historyListModel->append(rows);
    emit notifySwitchDocUpHistorySelect(stack->index());
}

