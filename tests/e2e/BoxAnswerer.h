#pragma once

#include "CVDMsgBox.h"
#include "E2EDriver.h"
#include "E2ERealInput.h"
#include "MessageBoxes.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>

// The end-to-end tests' one way to answer the application's message boxes: the boxes of the
// process's one queue (MessageBoxes.h), answered as a person does, with a click through the
// X server on a button of the box on screen. Step by step (waitForBox, answerBox), or by a
// BoxAnswerer armed before the step that asks, which answers each box as it shows.
namespace E2E {

// How long a box may take to come up.
constexpr int BoxWaitMs = 10000;

// Waits for a message box on screen whose text holds part (any box when part is empty);
// null when none came in time.
inline CVDMsgBox *waitForBox(const QString &part = QString(), int timeoutMs = BoxWaitMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        CVDMsgBox *box = MessageBoxes::current();
        if (box && box->isVisible() && box->text().contains(part))
            return box;
        if (deadline.hasExpired())
            return nullptr;
        QTest::qWait(20);
    }
}

// The text of the box on screen; empty when none is.
inline QString boxText()
{
    CVDMsgBox *box = MessageBoxes::current();
    return box ? box->text() : QString();
}

// Clicks that button ("primaryButton", "secondaryButton", "cancelButton") of the box as a
// person would, once the box is on the screen and stays where it is (a window manager may
// place it after it shows); false when it has no such button.
inline bool clickBoxButton(CVDMsgBox *box, const char *button)
{
    const QPointer<QPushButton> target = box ? box->findChild<QPushButton *>(QLatin1String(button)) : nullptr;
    if (!target || !QTest::qWaitForWindowExposed(box))
        return false;
    constexpr int SettleMs = 30;
    QPoint place;
    const QDeadlineTimer settled(BoxWaitMs);
    while (target && target->mapToGlobal(QPoint()) != place && !settled.hasExpired()) {
        place = target->mapToGlobal(QPoint());
        QTest::qWait(SettleMs);
    }
    if (!target)
        return false;
    real::click(target);
    return true;
}

// Clicks that button of the box on screen and waits until that box is gone; false when there
// was none.
inline bool answerBox(const char *button)
{
    CVDMsgBox *box = waitForBox();
    const QPointer<CVDMsgBox> answered(box);
    if (!clickBoxButton(box, button))
        return false;
    return QTest::qWaitFor([&answered] { return !answered || MessageBoxes::current() != answered; }, BoxWaitMs);
}

} // namespace E2E

// Answers every box that shows while it lives, each once, as it shows: it keeps the box's
// text, takes a picture of it (named shotName, and shootNext's name once), then clicks the
// button choose names for it (a box it names none for is left to the test).
class BoxAnswerer : public QObject
{
public:
    using Choose = std::function<const char *(const CVDMsgBox *box)>;

    BoxAnswerer(const char *button, const QString &shotName = QString())
        : BoxAnswerer([button](const CVDMsgBox *) { return button; }, shotName)
    {
    }
    BoxAnswerer(Choose choose, const QString &shotName = QString())
        : m_choose(std::move(choose))
        , m_shotName(shotName)
    {
        connect(MessageBoxes::queue(), &CVDMsgBoxQueue::shown, this, [this](CVDMsgBox *box) { answerSoon(box); });
        // A box already up is answered as well.
        answerSoon(MessageBoxes::current());
    }

    // The next box's picture goes under this name.
    void shootNext(const QString &name) { m_nextShot = name; }

    // Shuts any box, changing nothing it can help: Cancel, else No, else its one button.
    static Choose shut()
    {
        return [](const CVDMsgBox *box) -> const char * {
            for (const char *button : {"cancelButton", "secondaryButton", "primaryButton"}) {
                if (box->findChild<QPushButton *>(QLatin1String(button)))
                    return button;
            }
            return nullptr;
        };
    }

    int shown = 0;
    // Each box's title and text, one line each, every box after the one before.
    QString text;
    // The text of each box, in the order they showed.
    QStringList texts;

private:
    void answerSoon(CVDMsgBox *box)
    {
        if (!box)
            return;
        const QPointer<CVDMsgBox> guarded(box);
        // Out of the queue's own signal: the box is shown, then answered.
        QTimer::singleShot(0, this, [this, guarded] {
            if (!guarded || guarded == m_answered)
                return;
            m_answered = guarded;
            ++shown;
            texts << guarded->text();
            text += MessageBoxes::read(guarded) + QLatin1Char('\n');
            const QString shot = m_nextShot.isEmpty() ? m_shotName : m_nextShot;
            m_nextShot.clear();
            if (!shot.isEmpty() && QTest::qWaitForWindowExposed(guarded))
                E2E::shot(shot);
            if (const char *button = guarded ? m_choose(guarded) : nullptr)
                E2E::clickBoxButton(guarded, button);
        });
    }

    Choose m_choose;
    QString m_shotName;
    QString m_nextShot;
    QPointer<CVDMsgBox> m_answered;
};
