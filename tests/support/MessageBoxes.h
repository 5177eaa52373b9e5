#pragma once

#include "CVDMsgBox.h"
#include "CVDMsgBoxQueue.h"

#include <QLabel>
#include <QObject>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// Reads and answers the message boxes of the process's one queue.
namespace MessageBoxes {

inline CVDMsgBoxQueue *queue()
{
    return CVDMsgBoxQueue::instance();
}

// The box asked last since forget(), answered or not; an empty request when none was.
inline CVDMsgBoxQueue::Request &lastAskedStore()
{
    static CVDMsgBoxQueue::Request last{QString(), QString(), CVDMsgBox::ButtonsNone, 0, false, 0};
    static bool listening = false;
    if (!listening) {
        listening = true;
        QObject::connect(queue(), &CVDMsgBoxQueue::asked, [](const CVDMsgBoxQueue::Request &request) {
            lastAskedStore() = request;
        });
    }
    return last;
}

inline CVDMsgBoxQueue::Request lastAsked()
{
    return lastAskedStore();
}

inline void forget()
{
    lastAskedStore() = CVDMsgBoxQueue::Request{QString(), QString(), CVDMsgBox::ButtonsNone, 0, false, 0};
}

// The box on screen, or null.
inline CVDMsgBox *current()
{
    return queue()->current();
}

// The title and text of a box as one line each, as a person reads them.
inline QString read(const CVDMsgBox *box)
{
    return box ? box->title() + QLatin1Char('\n') + box->text() : QString();
}

// The text of every box on screen or waiting, first the one on screen.
inline QStringList texts()
{
    QStringList all;
    const QList<CVDMsgBoxQueue::Request> boxes = queue()->boxes();
    for (const CVDMsgBoxQueue::Request &box : boxes)
        all << box.text;
    return all;
}

// The box raised last, on screen or waiting its turn, else the last one asked (answered
// already); an empty request when there is none.
inline CVDMsgBoxQueue::Request lastRaised()
{
    const QList<CVDMsgBoxQueue::Request> boxes = queue()->boxes();
    return boxes.isEmpty() ? lastAsked() : boxes.last();
}

// Clicks that button of the box on screen ("primaryButton", "secondaryButton",
// "cancelButton"); false when there is no such box or button.
inline bool answer(const char *button)
{
    CVDMsgBox *box = current();
    auto *target = box ? box->findChild<QPushButton *>(QLatin1String(button)) : nullptr;
    if (!target)
        return false;
    QTest::mouseClick(target, Qt::LeftButton);
    return true;
}

// Dismisses every box as Escape would, the waiting ones too.
inline void dismissAll()
{
    while (CVDMsgBox *box = current())
        box->reject();
}

// Starts listening for asked boxes: call before the boxes a test reads with lastAsked().
inline void listen()
{
    lastAskedStore();
}

// Runs action once, on the next box that comes on screen, as it shows and before its asker
// goes on: set up before the call that asks. A box an earlier test left up is dismissed
// first: it is not the one awaited.
inline void onNextBox(std::function<void(CVDMsgBox *)> action)
{
    dismissAll();
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(queue(), &CVDMsgBoxQueue::shown, queue(), [connection, action](CVDMsgBox *box) {
        QObject::disconnect(*connection);
        action(box);
    });
}

// Answers every box that shows while it lives, as a person clicking would, as the box shows
// and before its asker goes on, and keeps each box's text. respond sees the box as it was
// asked and gives the result. Boxes left up before it are dismissed, not counted.
class Answerer : public QObject
{
public:
    using Respond = std::function<int(const CVDMsgBoxQueue::Request &box)>;

    explicit Answerer(int result = CVDMsgBox::ResultYes)
        : Answerer([result](const CVDMsgBoxQueue::Request &) { return result; })
    {
    }
    explicit Answerer(Respond respond)
    {
        dismissAll();
        listen();
        connect(queue(), &CVDMsgBoxQueue::shown, this, [this, respond](CVDMsgBox *box) {
            texts << box->text();
            const CVDMsgBoxQueue::Request shown = queue()->boxes().value(0);
            box->done(respond(shown));
        });
    }
    QStringList texts;
};

} // namespace MessageBoxes
