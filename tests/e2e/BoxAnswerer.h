#pragma once

#include "CVDMsgBox.h"
#include "E2EDriver.h"
#include "E2ERealInput.h"

#include <QApplication>
#include <QLabel>
#include <QObject>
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
