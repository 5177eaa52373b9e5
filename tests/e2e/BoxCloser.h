/*
 * Polls from a timer, which keeps firing inside a modal box's own event loop, for the active modal
 * widget, then records its label texts and closes it.
 */
#pragma once

#include <QApplication>
#include <QLabel>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QWidget>

// Answers the application's modal boxes as a person would, keeping the texts they showed.
class BoxCloser : public QObject
{
public:
    BoxCloser()
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            QWidget *box = QApplication::activeModalWidget();
            if (!box)
                return;
            QStringList texts;
            const QList<QLabel *> labels = box->findChildren<QLabel *>();
            for (QLabel *label : labels)
                texts << label->text();
            // Taken before the close, which may delete the box and its labels.
            m_texts << texts.join(QLatin1Char(' '));
            box->close();
        });
        m_poll.start(PollMs);
    }
    // One entry for each poll that met a box; empty when none did.
    QString texts() const { return m_texts.join(QLatin1Char('\n')); }

private:
    static constexpr int PollMs = 50;
    QTimer m_poll;
    QStringList m_texts;
};
