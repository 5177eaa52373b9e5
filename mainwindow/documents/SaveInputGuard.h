#pragma once

#include "WaitCursor.h"

#include <QObject>

// A save writes on the window's thread: while it runs the window shows the wait cursor,
// and what the person clicked or typed meanwhile is dropped when it ends instead of
// landing on the canvas afterwards.
class SaveInputGuard : public QObject
{
public:
    SaveInputGuard();
    ~SaveInputGuard() override;
    SaveInputGuard(const SaveInputGuard &) = delete;
    SaveInputGuard &operator=(const SaveInputGuard &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WaitCursor m_cursor;
};
