#pragma once

#include "MessageBoxes.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

// Answers every modal box as it opens, as a person closing it would: counts them, keeps
// the texts they showed, and runs onShown while the box is still up.
class BoxCloser : public QObject
{
public:
    int shown = 0;

    explicit BoxCloser(std::function<void()> onShown = {})
        : m_onShown(std::move(onShown))
    {
        // A message box left up before it is not counted; one asked later is answered as it
        // shows, before its asker goes on.
        MessageBoxes::dismissAll();
        connect(MessageBoxes::queue(), &CVDMsgBoxQueue::shown, this, [this](CVDMsgBox *box) { close(box); });
        connect(&m_poll, &QTimer::timeout, this, [this] {
            if (QWidget *box = QApplication::activeModalWidget())
                close(box);
        });
        m_poll.start(PollMs);
    }
    QString texts() const { return m_texts.join(QLatin1Char('\n')); }

private:
    void close(QWidget *shownBox)
    {
        // onShown may wait for events (a screenshot does): the poll must not close the same
        // box meanwhile, and the box may be gone when it returns.
        if (m_closing)
            return;
        m_closing = true;
        const QPointer<QWidget> box(shownBox);
        ++shown;
        QStringList texts;
        const QList<QLabel *> labels = box->findChildren<QLabel *>();
        for (QLabel *label : labels)
            texts << label->text();
        m_texts << texts.join(QLatin1Char(' '));
        if (m_onShown)
            m_onShown();
        // The next box may show while this one closes: it is answered in turn.
        m_closing = false;
        if (auto *dialog = qobject_cast<QDialog *>(box.data()))
            dialog->reject();
        else if (box)
            box->close();
    }

    static constexpr int PollMs = 10;
    std::function<void()> m_onShown;
    QTimer m_poll;
    QStringList m_texts;
    bool m_closing = false;
};
