#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

// Answers every modal box as it opens and counts them; onShown runs while the box is up.
class BoxCloser : public QObject
{
public:
    int shown = 0;
    explicit BoxCloser(std::function<void()> onShown = {})
        : m_onShown(std::move(onShown))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            ++shown;
            if (m_onShown)
                m_onShown();
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        });
        m_timer.start(10);
    }

private:
    std::function<void()> m_onShown;
    QTimer m_timer;
};
