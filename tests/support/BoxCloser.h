#pragma once

#include "MessageBoxes.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

// Closes every modal window as it opens, as a person shutting it would: the queue's boxes
// through the one answerer (Cancel), and Qt's own modal windows too. Counts them, keeps the
// texts they showed, and runs onShown while each is still up.
class BoxCloser : public MessageBoxes::Answerer
{
public:
    int shown = 0;

    explicit BoxCloser(std::function<void()> onShown = {})
        : MessageBoxes::Answerer([this](const CVDMsgBoxQueue::Request &) {
            seen(MessageBoxes::current());
            return int(CVDMsgBox::ResultCancel);
        })
        , m_onShown(std::move(onShown))
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            QWidget *box = QApplication::activeModalWidget();
            if (!box || m_seeing || box == MessageBoxes::current())
                return;
            const QPointer<QWidget> guarded(box);
            seen(box);
            if (auto *dialog = qobject_cast<QDialog *>(guarded.data()))
                dialog->reject();
            else if (guarded)
                guarded->close();
        });
        m_poll.start(PollMs);
    }
    QString texts() const { return m_texts.join(QLatin1Char('\n')); }

private:
    void seen(QWidget *box)
    {
        // onShown may wait for events (a screenshot does): the poll must not close the same
        // window meanwhile.
        m_seeing = true;
        ++shown;
        QStringList texts;
        const QList<QLabel *> labels = box ? box->findChildren<QLabel *>() : QList<QLabel *>();
        for (QLabel *label : labels)
            texts << label->text();
        m_texts << texts.join(QLatin1Char(' '));
        if (m_onShown)
            m_onShown();
        m_seeing = false;
    }

    static constexpr int PollMs = 10;
    std::function<void()> m_onShown;
    QTimer m_poll;
    QStringList m_texts;
    bool m_seeing = false;
};
