// Core family: the message boxes (all through the process's one queue), the progress dialog
// and the ready-made messages on top of them; the progress of long engine operations and the undo
// history list that follows the engine's undo stack.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "JsAnswer.h"
#include "WindowNames.h"

#include "DialogPages.h"

#include "CObjectListModel.h"
#include "CPlatformAPI.h"
#include "CUndoRedo.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDLocalizeManager.h"
#include "CVDMsgBox.h"
#include "CVDMsgBoxQueue.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "EngineCodes.h"
#include "IFramework.h"
#include "Log.h"
#include "PageString.h"
#include "PlatformPaths.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QJSValue>
#include <QPointer>
#include <QLabel>
#include <QUrl>

#include <utility>

namespace {

const QString FontNotFoundPage = QStringLiteral("VdTextFontNotFound.qml");
constexpr double OfferQuestionWidth = 460.0;
constexpr double OfferQuestionHeight = 230.0;
constexpr double OfferQuestionMargin = 24.0;
constexpr float MessageCentreLift = -48.0f;
// The two values stopProgressBar reacts to; those in between leave the bar as it is. 100 also
// marks the end for the colour of the progress label.
constexpr int ProgressStarted = 1;
constexpr int ProgressEnded = 100;

constexpr int PhaseStart = 0;
constexpr int ProgressKindImage = 3;

// Highest percent announced since the last start or end, shared by every report.
int g_progressMark = 0;

// Keys of one history row. The index is one-based: row 0 carries 1, which is the stack's position
// once that command is done.
const QString KeyIndex = QStringLiteral("action_index");
const QString KeyName = QStringLiteral("action_name");
const QString KeyDone = QStringLiteral("action_done");

// Marks the rows from and to, both included, after cutting the range to the rows that exist. With
// three rows, a call for row 3 is cut to 3..2 and changes nothing; an empty model is handled the
// same way.
void setDone(CObjectListModel *model, int from, int to, bool done)
{
    from = qMax(from, 0);
    to = qMin(to, model->length() - 1);
    for (int row = from; row <= to; ++row)
        model->setProperty(row, KeyDone, done);
}

// The box a page asks for by its names (CVDMsgBox::buttonsByName): the names stop here.
CVDMsgBoxQueue::Request pageRequest(const QString &title, const QString &text, const QString &type, const QString &icon,
                                    bool scrollable)
{
    return {title, text, CVDMsgBox::buttonsByName(type), CVDMsgBox::iconByName(icon), scrollable};
}

} // namespace

// Waits for the answer and returns it. askMessage puts the same box in the queue but delivers the
// answer through a callback.
int CVDMainWindow::showMessage(const QString &strTitle, const QString &strText, const QString &strType,
                               const QString &strIcon, bool bScrollText)
{
    return CVDMsgBoxQueue::instance()->askAndWait(pageRequest(strTitle, strText, strType, strIcon, bScrollText));
}

void CVDMainWindow::askMessage(const QString &title, const QString &text, const QString &type, const QString &icon,
                               bool scrollText, const QJSValue &answer)
{
    // The lambda keeps its own copy of the wrapped script function, since this method has returned
    // by the time the box is answered.
    const JsAnswer callback(answer);
    CVDMsgBoxQueue::instance()->ask(pageRequest(title, text, type, icon, scrollText), this,
                                    [callback](int result) { callback.call({QJSValue(result)}); });
}

// Records the box's parameters, settles who hears the answer and then queues the box. The type
// names the buttons and the icon alike, which is why it is passed twice to pageRequest.
void CVDMainWindow::showMessageDialog(const QString &title, const QString &text, const QString &type,
                                      bool clear_callback)
{
    const bool question = type == QLatin1String("yes_no");
    // The same map is read through getMessageboxParam and also filled by showProgressDialog, so it
    // describes whichever of the two was asked for last.
    d->m_messageBoxParam.insert(QStringLiteral("type"), type);
    d->m_messageBoxParam.insert(QStringLiteral("title"), title);
    d->m_messageBoxParam.insert(QStringLiteral("text"), text);
    d->m_messageBoxParam.insert(QStringLiteral("confirm"),
                                question ? translated("IDS_BTN_YES", "Yes") : translated("IDS_BTN_CONFIRM", "confirm"));
    // The question is the one before an open: it always gets that answer. A notice keeps the
    // reply its asker installed only when told to.
    if (question)
        setMessageBoxReply([this](const QString &answer) { saveBeforeOpenAnswered(answer); });
    else if (clear_callback)
        setMessageBoxReply({});
    // The reply installed now is this box's asker: a later dialog's does not hear its answer.
    const std::function<void(const QString &)> reply = d->m_messageBoxReply;
    // A toast asks nothing, so its reply is not called when it goes away.
    const bool toast = type == QLatin1String("toast");
    CVDMsgBoxQueue::instance()->ask(pageRequest(title, text, type, type, false), this,
                                    [reply, question, toast](int result) {
                                        if (toast)
                                            return;
                                        // Escape dismisses: No for a question, the only button otherwise.
                                        const bool yes = !question || result == CVDMsgBox::ResultYes;
                                        // A notice answers yes however it is closed. For a
                                        // question, only the Yes button does, and everything else
                                        // counts as no.
                                        reply(yes ? QStringLiteral("yes") : QStringLiteral("no"));
                                    });
}

// An empty function is replaced by one that does nothing. Callers invoke the reply without testing
// it, and calling an empty std::function throws.
void CVDMainWindow::setMessageBoxReply(std::function<void(const QString &)> reply)
{
    d->m_messageBoxReply = reply ? std::move(reply) : [](const QString &) {};
}

// Goes to the reply installed at this moment, whereas a box queued by showMessageDialog keeps the
// one that was installed when it was asked.
void CVDMainWindow::messageboxDoModal(const QString &result)
{
    d->m_messageBoxReply(result);
}

// Yes saves and then opens, no opens without saving, and any other answer does neither.
void CVDMainWindow::saveBeforeOpenAnswered(const QString &answer)
{
    if (answer == QLatin1String("yes")) {
        // If the save does not succeed, the open is dropped so that the unsaved work stays on
        // screen. The pending request is not consumed in that case.
        if (!saveCurrentDocument(true))
            return;
    } else if (answer != QLatin1String("no")) {
        return;
    }
    // With no file named before the question, the open asks which one.
    const State::PendingOpen pending = std::exchange(d->m_pendingOpen, State::PendingOpen());
    // Works from the local copy. The member has already been reset, so a question raised during
    // this open can store a request of its own without the old one coming back.
    openDocument(pending.path, pending.clear, true, true, 0, QString(), QString());
    emit openDocumentFinished();
}

QVariantMap CVDMainWindow::getMessageboxParam() const
{
    return d->m_messageBoxParam;
}

int CVDMainWindow::showMsgBox(const QString &title, const QString &text, int buttons, int icon, bool scrollText)
{
    return CVDMsgBoxQueue::instance()->askAndWait({title, text, buttons, icon, scrollText});
}

void CVDMainWindow::showInformationBox(const QString &info)
{
    CVDMsgBoxQueue::instance()->ask({translated("IDS_SETUP_MSG_TITLE", "Message"), info});
}

// Only the Open answer hands the file to the desktop's own program; any other just ends the box.
// The lambda copies the path, as the box may be answered long after this call.
void CVDMainWindow::showOpenMessageBox(const QString &info, const QString &filePath)
{
    CVDMsgBoxQueue::instance()->ask(
        {translated("IDS_SETUP_MSG_TITLE", "Message"), info, CVDMsgBox::ButtonsCompleteOpen, CVDMsgBox::IconWarning},
        nullptr, [filePath](int answer) {
            if (answer == CVDMsgBox::ResultOpen)
                QDesktopServices::openUrl(QUrl(PlatformPaths::toFileUrl(filePath)));
        });
}

// Brings the page in line with the current question: it closes when the question is empty, stays
// when already open and is created otherwise. It can therefore be called on every change.
void CVDMainWindow::showOfferQuestion()
{
    const bool asking = !CVDAppInstance::GetInstance()->offerQuestion().isEmpty();
    if (!asking) {
        closeDialog(DialogPages::OfferQuestion);
        return;
    }
    if (checkQmlDialogExists(DialogPages::OfferQuestion))
        return; // the page follows the question's text itself
    const double scale = CVDAppSetting::GetInstance()->getObjectWidthRatio();
    const int w = int(scale * OfferQuestionWidth);
    const int h = int(scale * OfferQuestionHeight);
    const int margin = int(scale * OfferQuestionMargin);
    // The keyboard stays where the person was typing or painting.
    const QPointer<QWidget> keyboard = QApplication::focusWidget();
    // Placed in the lower right corner with an equal margin on both sides. At a ratio of 1, in a
    // 1920 x 1080 window, the 460 x 230 page starts at 1920 - 460 - 24 = 1436 and 1080 - 230 - 24
    // = 826.
    showDialog(DialogPages::OfferQuestion, QString(), false, width() - w - margin, height() - h - margin, w, h, true);
    // Given back after the page is shown, since showing it may take the focus. The guarded pointer
    // covers a widget that has gone in the meantime.
    if (keyboard)
        keyboard->setFocus(Qt::OtherFocusReason);
}

void CVDMainWindow::showMessageFileReadError(const QString &filePath)
{
    // A file with the program's own main suffix gets no message from here.
    if (filePath.endsWith(OwnMainFileSuffix))
        return;
    const QString name = PlatformPaths::toLocalPath(filePath);
    const QString message = translated("IDS_MSGBOX_ERRORREAD", "") + QLatin1Char(' ') + name;
    showMessageDialog(translated("IDS_MSGBOX_WARN_TITLE", ""), message, QStringLiteral("warning"));
}

void CVDMainWindow::showFontNotFoundDlg(const QStringList &familys, const QVariantMap &)
{
    if (familys.isEmpty())
        return;
    setCursor(Qt::ArrowCursor);
    // The names travel as numbered parameters beside their count: two missing fonts give count 2,
    // font_name0 and font_name1. The numbering is zero-based, so the last name is count minus one.
    PageParams params{{QStringLiteral("pageName"), FontNotFoundPage},
                      {QStringLiteral("count"), QString::number(familys.size())}};
    for (int i = 0; i < familys.size(); ++i)
        params.append({QStringLiteral("font_name%1").arg(i), familys.at(i)});
    showDialog(FontNotFoundPage, encodePageString(params), true, 0, 0, width(), height(), true);
}

void CVDMainWindow::showMessageInfo()
{
    // The lift is scaled like the other sizes and is negative: at a ratio of 1.5 the page starts
    // 72 pixels above the window's top edge.
    const float scale = float(CVDAppSetting::GetInstance()->getObjectWidthRatio());
    showDialog(DialogPages::MessageCentre, QString(), false, 0, int(scale * MessageCentreLift), width(), height(),
               true);
}

void CVDMainWindow::showProgressDialog(int type)
{
    const CVDAppSetting *setting = CVDAppSetting::GetInstance();
    // Kept for afterProgressDialogClose, which decides by it what closing the dialog cancels.
    d->m_progressDialogType = type;
    QString title;
    switch (type) {
    case 0:
    case 2:
    case 4:
        title = translated("IDS_PUZZLE_PIC_LOADDING", "Loading pictures…");
        break;
    case DialogPages::ProgressKindVideo:
        title = translated("IDS_EXPORTING_VIDEO", "video is being exported");
        break;
    case 3:
        title = translated("IDS_IMAGE_PROCESSING", "image is processing...");
        break;
    // Another kind has no title of its own. The empty text is not inserted below, so the maps keep
    // the title they had.
    default:
        break;
    }
    // The message dialog's parameters carry the progress dialog's as well.
    for (QVariantMap *param : {&d->m_progressDialogParam, &d->m_messageBoxParam}) {
        param->insert(QStringLiteral("kind"), type);
        if (!title.isEmpty())
            param->insert(QStringLiteral("title"), title);
    }
    // Told before it shows: a kept page shown again starts from nothing, not at the last
    // work's share; a new page reads the title as it is made.
    emit notifyProgressTitleChanged();
    // Sized to the screen, not to the window as the other pages are.
    showDialog(DialogPages::ProgressDialog, QString(), true, 0, 0, setting->getScreenWidth(), setting->getScreenHeight(), true);
    d->m_progressDialogShowing = true;
    d->m_keptDialogMap.insert(DialogPages::ProgressDialog, true);
}

// What closing means depends on the kind shown last: loading pictures (0 and 2) is cancelled
// through flags, a video export through its own call. The other kinds are left to run.
void CVDMainWindow::afterProgressDialogClose(const QString &)
{
    switch (d->m_progressDialogType) {
    case 0:
    case 2:
        d->m_importCancelled = true;
        // notifyProgressChanged returns this value with each progress report, so the zero reaches
        // the running load the next time it reports.
        d->m_loadHandshake = 0;
        break;
    case DialogPages::ProgressKindVideo:
        // The dialog is closed before the export is cancelled, so it no longer covers the window
        // while the cancelling runs.
        closeDialog(DialogPages::ProgressDialog);
        cancelPresentationVideoExport();
        break;
    default:
        break;
    }
}

// Starts the bar as well as stopping it: 1 shows it, 100 closes it, and any other percentage has
// no effect.
void CVDMainWindow::stopProgressBar(int nPercent)
{
    if (nPercent == ProgressStarted) {
        // A preview being computed only shows it: the window keeps its mouse and keyboard,
        // so that the dialog which asked for the preview can still confirm or cancel.
        buildHiddenDialog(DialogPages::ProgressBar, QString(), rect());
        // The cover must already exist for this to work, so it is built hidden first. Setting it
        // before the page shows leaves no moment in which the bar takes clicks.
        setProgressBarTakesInput(false);
        showDialog(DialogPages::ProgressBar, QString(), false, 0, 0, width(), height(), true);
    } else if (nPercent == ProgressEnded) {
        closeDialog(DialogPages::ProgressBar);
    }
}

// Without a cover in the dialog map nothing happens. The setting stays on the cover, so each way
// of showing the bar states its own choice: false for a preview, true for asynchronous image
// processing.
void CVDMainWindow::setProgressBarTakesInput(bool takes)
{
    if (QWidget *cover = d->m_dialogMap.value(DialogPages::ProgressBar))
        cover->setAttribute(Qt::WA_TransparentForMouseEvents, !takes);
}

void CVDMainWindow::slotImageProcessProgress(int percent)
{
    // Starts at -1 so that a first report of 0 gets through. Being static, it is shared by all
    // windows of the process.
    static int lastPercent = -1;
    if (percent == lastPercent)
        return;
    lastPercent = percent;
    QLabel *label = d->m_graphicsView ? d->m_objectInfoLabel.data() : nullptr;
    if (!label)
        return;
    // Red while the work is running, grey once it has reached 100.
    label->setStyleSheet(percent == ProgressEnded
                             ? QStringLiteral("QLabel {background:#7D7D7D; color: white; border:0px; padding-left:10px; }")
                             : QStringLiteral("QLabel {background:red; color: white; border:0px; padding-left:10px; }"));
    label->setText(QString::number(percent) + QLatin1Char('%'));
}

// The engine's report comes in three phases: start shows a dialog or a bar, progress announces the
// percentage, end takes the display down. m_asyncImageProcessing picks the form and must stay the
// same from start to end, or the wrong one is closed.
int CVDMainWindow::notifyProgressChanged(int percent, int phase)
{
    switch (phase) {
    case PhaseStart:
        if (!d->m_asyncImageProcessing) {
            g_progressMark = 0;
            showProgressDialog(ProgressKindImage);
            // Lets the new dialog paint itself before control goes back to the engine, whose work
            // may keep this thread busy.
            QCoreApplication::processEvents();
        } else {
            // There may be no selected object; then only the bar is shown. The mark is a temporary
            // value on the object, not part of the bar.
            if (CVDRootObject *selected = getSelectedObject())
                selected->setTempValue(QStringLiteral("image_process_asyn"), true);
            showDialog(DialogPages::ProgressBar, QString(), true, 0, 0, width(), height(), true);
            setProgressBarTakesInput(true);
        }
        qDebug().noquote() << logClockTime()
                           << "notifyProgressChanged start";
        return 0;
    case PhaseProgress:
        // Only a rise is announced: reports of 10, 30, 20 and 40 emit 10, 30 and 40, so the
        // display does not jump back. A report of 0 is not emitted.
        if (percent > g_progressMark) {
            g_progressMark = percent;
            emit notifyImageProcessProgress(percent);
        }
        // This is how the engine learns of a cancelled load: afterProgressDialogClose sets the
        // value to 0.
        return d->m_loadHandshake;
    case PhaseEnd:
        qDebug().noquote() << logClockTime()
                           << "notifyProgressChanged end";
        // Reset here too, because the asynchronous start does not do it; otherwise the next run
        // would stay silent until it passed the last mark.
        g_progressMark = 0;
        if (!d->m_asyncImageProcessing)
            emit notifyImageProcessFinished();
        else
            closeDialog(DialogPages::ProgressBar, QVariantMap());
        return 0;
    default:
        return 0;
    }
}

// Follows one change of the undo stack without rebuilding the list. The index is the stack's
// position after the change, that is, the number of commands done, so row index - 1 is the last
// one done and row index the first one undone.
void CVDMainWindow::notifyUndoRedoChanged(UndoHistory::Change kind, int index, int count)
{
    // A new step may have been the page's background.
    if (kind == UndoHistory::Pushed)
        emit pageBackgroundChanged();
    CUndoRedo *stack = CUndoRedo::GetInstance();
    // While the history is frozen, neither the list nor the selection moves. The background signal
    // above has gone out all the same.
    if (!stack || !d->m_historyListModel || (d->m_framework && d->m_framework->isHistoryFrozen()))
        return;
    CObjectListModel *model = d->m_historyListModel;
    const int rows = model->length();
    switch (kind) {
    case UndoHistory::Pushed:
        if (const QUndoCommand *command = stack->command(index - 1)) {
            CVDTranslator *translator = CVDTranslator::GetInstance();
            QString name = CVDLocalizeManager::GetInstance()->getUndoActionName(command);
            // A replaced image appears in the list under the stylize name.
            if (name == translator->getString(QStringLiteral("IDS_IMAGE_replaceImg"), QString()))
                name = translator->getString(QStringLiteral("IDS_IMAGE_image_stylize"), QString());
            // The redo tail the push dropped, or a command it merged into.
            const int kept = stack->count() - 1;
            // The list is cut to the rows before the new command. With five rows and three done, a
            // push leaves four commands, so rows 3 and 4 go and the new one becomes row 3. After a
            // merge the count stays at five, so only the last row is replaced.
            if (kept < rows)
                model->remove(qMax(kept, 0), rows - qMax(kept, 0));
            model->append(QVariantMap{{KeyIndex, index}, {KeyName, name}, {KeyDone, true}});
        }
        break;
    case UndoHistory::Undone:
        // Going from three done commands to two gives index 2, and row 2 is the command just
        // undone.
        setDone(model, index, index, false);
        break;
    case UndoHistory::Redone:
        setDone(model, index - 1, index - 1, true);
        break;
    case UndoHistory::UndoneTo:
        // Everything from the new position to the end of the list is now undone, so the count is
        // not needed.
        setDone(model, index, rows - 1, false);
        break;
    case UndoHistory::RedoneTo:
        // The count says how many commands came back: index 5 with a count of 3 marks rows 2 to 4.
        setDone(model, index - count, index - 1, true);
        break;
    case UndoHistory::Withdrawn:
        // The rebuild emits the selection itself, hence the return; a break would announce it
        // twice.
        updateUndoHistoryModel();
        return;
    default:
        break;
    }
    emit notifySwitchDocUpHistorySelect(index);
    // The AI scheduler of the pad controller hears of the change here once it exists.
}

// Rebuilds the whole list from the stack, for changes that cannot be followed row by row.
void CVDMainWindow::updateUndoHistoryModel()
{
    if (!d->m_historyListModel)
        return;
    // Cleared before the stack is looked at, so that without a stack no old rows remain.
    d->m_historyListModel->clear();
    CUndoRedo *stack = CUndoRedo::GetInstance();
    if (!stack)
        return;
    QVariantList rows;
    // With five commands and the stack at position 3, rows 0 to 2 are marked done and rows 3 and 4
    // undone, numbered 1 to 5.
    for (int i = 0; i < stack->count(); ++i) {
        if (const QUndoCommand *command = stack->command(i))
            rows.append(QVariantMap{{KeyIndex, i + 1},
                                    {KeyName, CVDLocalizeManager::GetInstance()->getUndoActionName(command)},
                                    {KeyDone, i < stack->index()}});
    }
    // All rows go to the model in a single call, and the selection follows only when they are in
    // place.
    d->m_historyListModel->append(rows);
    emit notifySwitchDocUpHistorySelect(stack->index());
}
