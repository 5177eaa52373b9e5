#pragma once

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QObject>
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
        connect(&m_poll, &QTimer::timeout, this, [this] {
            QWidget *box = QApplication::activeModalWidget();
            if (!box)
                return;
            ++shown;
            QStringList texts;
            const QList<QLabel *> labels = box->findChildren<QLabel *>();
            for (QLabel *label : labels)
                texts << label->text();
            m_texts << texts.join(QLatin1Char(' '));
            if (m_onShown)
                m_onShown();
            if (auto *dialog = qobject_cast<QDialog *>(box))
                dialog->reject();
            else
                box->close();
        });
        m_poll.start(PollMs);
    }
    QString texts() const { return m_texts.join(QLatin1Char('\n')); }

private:
    static constexpr int PollMs = 10;
    std::function<void()> m_onShown;
    QTimer m_poll;
    QStringList m_texts;
};
