/*
 * Queues message boxes so that one is up at a time, and passes each result to those who asked.
 * m_entries holds the requests in order; while m_box is set, its first entry is the one on the
 * screen. ask() appends and calls showNext(), and the box's finished signal reaches answered(),
 * which removes the entry, calls its askers and shows the next. Notices, which offer no choice,
 * are folded into an equal entry or, when too many wait, gathered in one overflow entry. Callbacks
 * may call back into the queue, so entries are taken off the list before they run.
 */
#include "CVDMsgBoxQueue.h"

#include "CVDTranslator.h"

#include <QApplication>
#include <QCoreApplication>
#include <algorithm>
#include <QEventLoop>

namespace {
// A QPointer clears itself when the application object deletes the queue, so instance() never
// returns a dangling pointer.
QPointer<CVDMsgBoxQueue> g_door;
}

CVDMsgBoxQueue::CVDMsgBoxQueue(QObject *parent)
    : QObject(parent)
{
}

// A box still up is left to the widgets' own teardown: the door goes with the application
// object, after the widgets' machinery, when deleting a widget is no longer safe.
CVDMsgBoxQueue::~CVDMsgBoxQueue() = default;

CVDMsgBoxQueue *CVDMsgBoxQueue::instance()
{
    if (!g_door)
        g_door = new CVDMsgBoxQueue(QCoreApplication::instance());
    return g_door;
}

bool CVDMsgBoxQueue::isNotice(const Request &request)
{
    return request.buttons == CVDMsgBox::ButtonsOk || request.buttons == CVDMsgBox::ButtonsNone;
}

bool CVDMsgBoxQueue::sameNotice(const Request &a, const Request &b)
{
    // Scrolling and closing time are not compared: a folded notice follows those of the entry it
    // joins.
    return a.title == b.title && a.text == b.text && a.buttons == b.buttons && a.icon == b.icon;
}

int CVDMsgBoxQueue::ask(const Request &given, QObject *context, Answer answer)
{
    // A box nobody can answer closes itself.
    Request request = given;
    if (request.buttons == CVDMsgBox::ButtonsNone && request.closeAfterMs <= 0)
        request.closeAfterMs = ToastMs;
    const int ticket = ++m_lastTicket;
    emit asked(request);
    // A null pointer alone could mean "no context given" or "context destroyed". The separate flag
    // tells them apart: only the second silences the answer.
    const Asker asker{ticket, QPointer<QObject>(context), context != nullptr, std::move(answer)};
    if (isNotice(request)) {
        for (Entry &entry : m_entries) {
            if (!entry.overflow && sameNotice(entry.request, request)) {
                ++entry.folded;
                entry.askers.append(asker);
                refresh(entry);
                return ticket;
            }
        }
        // The limit holds for notices only; a question is always queued as its own entry.
        if (waiting() >= MaxWaiting) {
            auto list = std::find_if(m_entries.begin(), m_entries.end(), [](const Entry &e) { return e.overflow; });
            if (list == m_entries.end()) {
                Entry made;
                made.overflow = true;
                made.request.title = translated(QStringLiteral("IDS_SETUP_MSG_TITLE"), QStringLiteral("Message"));
                made.request.icon = CVDMsgBox::IconWarning;
                made.request.scrollable = true;
                m_entries.append(made);
                // Appending may move the elements, so the old iterator is replaced.
                list = m_entries.end() - 1;
            }
            // Repeated texts and those beyond MaxListed are only counted, yet their askers still
            // get the answer.
            if (list->listed.contains(request.text) || list->listed.size() >= MaxListed)
                ++list->folded;
            else
                list->listed.append(request.text);
            list->askers.append(asker);
            refresh(*list);
            return ticket;
        }
    }
    Entry entry;
    entry.request = request;
    entry.askers.append(asker);
    m_entries.append(entry);
    // Without widgets the answer can arrive during this call, before the caller has its ticket.
    showNext();
    return ticket;
}

void CVDMsgBoxQueue::withdraw(int ticket)
{
    for (int i = 0; i < m_entries.size(); ++i) {
        Entry &entry = m_entries[i];
        const auto asker = std::find_if(entry.askers.begin(), entry.askers.end(),
                                        [ticket](const Asker &a) { return a.ticket == ticket; });
        if (asker == entry.askers.end())
            continue;
        // The only asker of the visible box: closing it sends Cancel through answered(), so the
        // callback must not be called here as well.
        if (entry.askers.size() == 1 && i == 0 && m_box) {
            m_box->reject();
            return;
        }
        // Copied because the removal below destroys the original, and the callback runs last since
        // it may change m_entries.
        const Asker gone = *asker;
        if (entry.askers.size() == 1) {
            m_entries.removeAt(i);
        } else {
            entry.askers.erase(asker);
            if (entry.folded > 0)
                --entry.folded;
            refresh(entry);
        }
        if (gone.answer && (!gone.hasContext || gone.context))
            gone.answer(CVDMsgBox::ResultCancel);
        return;
    }
}

int CVDMsgBoxQueue::askAndWait(const Request &request, int *ticket)
{
    int result = CVDMsgBox::ResultCancel;
    bool done = false;
    QEventLoop loop;
    // The loop doubles as context: if it ends for another reason, such as the application
    // quitting, its destruction stops a late answer from writing to dead locals, and Cancel is
    // returned.
    const int asked = ask(request, &loop, [&result, &done, &loop](int answer) {
        result = answer;
        done = true;
        loop.quit();
    });
    // Written before blocking, so code running inside the loop can withdraw the request.
    if (ticket)
        *ticket = asked;
    // A quit() before exec() has no effect, so entering the loop after an early answer would wait
    // forever.
    if (!done)
        loop.exec(QEventLoop::DialogExec);
    return result;
}

bool CVDMsgBoxQueue::isShowing() const
{
    return m_showing;
}

int CVDMsgBoxQueue::waiting() const
{
    // The entry on the screen does not count as waiting.
    return m_box ? int(m_entries.size()) - 1 : int(m_entries.size());
}

CVDMsgBox *CVDMsgBoxQueue::current() const
{
    return m_box;
}

QList<CVDMsgBoxQueue::Request> CVDMsgBoxQueue::boxes() const
{
    QList<Request> shown;
    for (const Entry &entry : m_entries) {
        Request request = entry.request;
        request.text = shownText(entry);
        shown.append(request);
    }
    return shown;
}

QString CVDMsgBoxQueue::shownText(const Entry &entry) const
{
    QString text = entry.overflow ? entry.listed.join(QStringLiteral("\n\n")) : entry.request.text;
    // Three equal notices make one entry with folded at 2, shown as "… and 2 more".
    if (entry.folded > 0)
        text += QLatin1Char('\n')
            + translated(QStringLiteral("IDS_MSGBOX_AND_MORE"), QStringLiteral("… and %1 more")).arg(entry.folded);
    return text;
}

void CVDMsgBoxQueue::refresh(Entry &entry)
{
    // Compares addresses, so entry must be a reference into m_entries, not a copy. Entries further
    // back get their text in showNext().
    if (m_box && !m_entries.isEmpty() && &entry == &m_entries.first())
        m_box->setText(shownText(entry));
}

void CVDMsgBoxQueue::showNext()
{
    if (m_box)
        return;
    if (m_entries.isEmpty()) {
        setShowing(false);
        return;
    }
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // A process without widgets shows no box: its askers hear Cancel, as from Escape.
        const Entry entry = m_entries.takeFirst();
        for (const Asker &asker : entry.askers) {
            if (asker.answer && (!asker.hasContext || asker.context))
                asker.answer(CVDMsgBox::ResultCancel);
        }
        showNext();
        return;
    }
    const Entry &entry = m_entries.first();
    const CVDMsgBox::Metrics metrics = CVDMsgBox::Metrics::fromSettings();
    auto *box = new CVDMsgBox(nullptr, entry.request.buttons, entry.request.icon, entry.request.scrollable, metrics);
    box->setGeometry(CVDMsgBox::centredGeometry(metrics));
    box->setTitle(entry.request.title);
    box->setText(shownText(entry));
    box->setWindowModality(Qt::ApplicationModal);
    // Set before the box can be seen or answered, because answered() and refresh() rely on it.
    m_box = box;
    connect(box, &QDialog::finished, this, &CVDMsgBoxQueue::answered);
    box->closeAfterShown(entry.request.closeAfterMs);
    // The entry reference is not used from here on: handlers of this signal may call ask() and
    // move the list's elements.
    setShowing(true);
    box->show();
    box->activateWindow();
    emit shown(box);
}

void CVDMsgBoxQueue::answered(int result)
{
    CVDMsgBox *box = m_box;
    if (!box || sender() != box || m_entries.isEmpty())
        return;
    // Cleared before the callbacks, so an ask() from one of them can show the next box at once;
    // the showNext() below then returns early.
    m_box = nullptr;
    box->hide();
    // Deferred, since the box is still emitting the signal that led here.
    box->deleteLater();
    const Entry entry = m_entries.takeFirst();
    for (const Asker &asker : entry.askers) {
        if (asker.answer && (!asker.hasContext || asker.context))
            asker.answer(result);
    }
    showNext();
}

void CVDMsgBoxQueue::setShowing(bool showing)
{
    // Between consecutive boxes the state stays true, so listeners hear a change only when the
    // queue starts or runs empty.
    if (m_showing == showing)
        return;
    m_showing = showing;
    emit showingChanged(showing);
}
