#pragma once

#include <QApplication>

// The application-wide wait cursor, restored however the scope ends.
class WaitCursor
{
public:
    explicit WaitCursor(bool on = true)
        : m_on(on)
    {
        if (m_on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        if (m_on)
            QApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

private:
    bool m_on;
};
