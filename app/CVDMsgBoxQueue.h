#pragma once

#include "CVDMsgBox.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

// The one door of every message box in the process. Boxes show one at a time, in the order
// they were asked; each answer goes to its own asker alone. A notice (a box whose only
// answer is its Confirm) that repeats one already waiting or on screen folds into it and the
// box says how many more there were; past MaxWaiting waiting boxes, further notices fold into
// one list rather than growing the queue.
class CVDMsgBoxQueue : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool showing READ isShowing NOTIFY showingChanged)
public:
    struct Request
    {
        QString title;
        QString text;
        int buttons = CVDMsgBox::ButtonsOk;
        int icon = CVDMsgBox::IconInfo;
        bool scrollable = false;
        // Closes itself after this long on screen; 0: it waits for its answer, except a notice
        // without buttons, which closes itself after ToastMs.
        int closeAfterMs = 0;
    };
    using Answer = std::function<void(int result)>;

    // Boxes that may wait behind the one on screen before notices fold into one list.
    static constexpr int MaxWaiting = 16;
    // Texts the list of folded notices names one by one.
    static constexpr int MaxListed = 20;
    // How long a notice without buttons (a toast) stays on screen.
    static constexpr int ToastMs = 2000;

    explicit CVDMsgBoxQueue(QObject *parent = nullptr);
    ~CVDMsgBoxQueue() override;

    // The process's door, made on first use and owned by the application object.
    static CVDMsgBoxQueue *instance();

    // Queues the box. answer runs once with the box's result; with a context, only while
    // the context lives. Gives the asker's ticket for withdraw().
    int ask(const Request &request, QObject *context = nullptr, Answer answer = {});
    // Queues the box and waits for its answer in a local event loop, for an interface whose
    // return value is the answer. Waits nest: a wait begun inside another returns first, so
    // every asker that can go on from its answer asks with ask(). ticket, when given, is set
    // at once.
    int askAndWait(const Request &request, int *ticket = nullptr);
    // The asker no longer needs the box: it is answered Cancel, and a box nobody else waits
    // for is closed or leaves the queue.
    void withdraw(int ticket);

    bool isShowing() const;
    // Boxes waiting behind the one on screen.
    int waiting() const;
    // The box on screen, or null.
    CVDMsgBox *current() const;
    // Every box on screen or waiting, first the one on screen, each with the text it shows.
    QList<Request> boxes() const;

signals:
    void showingChanged(bool showing);
    // Every box asked, folded or not, as it was asked.
    void asked(const CVDMsgBoxQueue::Request &request);
    // A box came on screen.
    void shown(CVDMsgBox *box);

private:
    struct Asker
    {
        int ticket = 0;
        QPointer<QObject> context;
        bool hasContext = false;
        Answer answer;
    };
    struct Entry
    {
        Request request;
        QList<Asker> askers;
        int folded = 0; // identical notices beyond the first
        bool overflow = false;
        QStringList listed; // the overflow list's texts
    };

    static bool isNotice(const Request &request);
    static bool sameNotice(const Request &a, const Request &b);
    QString shownText(const Entry &entry) const;
    void refresh(Entry &entry);
    void showNext();
    void answered(int result);
    void setShowing(bool showing);

    QList<Entry> m_entries; // the first is on screen once m_box is set
    // (Who takes the keys back when a box closes is the window's own concern: the queue only
    // shows boxes.)
    QPointer<CVDMsgBox> m_box;
    bool m_showing = false;
    int m_lastTicket = 0;
};
