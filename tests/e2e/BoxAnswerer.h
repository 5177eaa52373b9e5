#pragma once

#include "CVDMsgBox.h"
#include "E2EDriver.h"
#include "E2ERealInput.h"
#include "MessageBoxes.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QObject>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Clicks the message box's button of that objectName as a person would, as it shows,
// keeping its texts and a picture of it.
class BoxAnswerer : public QObject
{
public:
    BoxAnswerer(const char *button, const QString &shotName)
    {
        connect(&m_poll, &QTimer::timeout, this, [this, button, shotName] {
            auto *box = qobject_cast<CVDMsgBox *>(QApplication::activeModalWidget());
            auto *target = box ? box->findChild<QWidget *>(QLatin1String(button)) : nullptr;
            if (!target || !target->isVisible())
                return;
            m_poll.stop();
            ++shown;
            for (QLabel *label : box->findChildren<QLabel *>())
                text += label->text() + QLatin1Char('\n');
            E2E::shot(shotName);
            E2E::real::click(target);
            m_poll.start();
        });
        m_poll.start(PollMs);
    }
    int shown = 0;
    QString text;

private:
    static constexpr int PollMs = 50;
    QTimer m_poll;
};

namespace E2E {

// Waits for a message box on screen whose text holds part (any box when part is empty);
// null when none came in time.
inline CVDMsgBox *waitForBox(const QString &part = QString(), int timeoutMs = 10000)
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

// Clicks that button ("primaryButton", "secondaryButton", "cancelButton") of the box on
// screen as a person would and waits until that box is gone; false when there was none.
inline bool answerBox(const char *button)
{
    CVDMsgBox *box = waitForBox();
    auto *target = box ? box->findChild<QPushButton *>(QLatin1String(button)) : nullptr;
    if (!target)
        return false;
    const QPointer<CVDMsgBox> answered(box);
    real::click(target);
    return QTest::qWaitFor([&answered] { return !answered || MessageBoxes::current() != answered; }, 10000);
}

} // namespace E2E
