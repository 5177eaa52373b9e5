#pragma once

#include "WaitCursor.h"

class InputDrain;

// A save writes on the window's thread: while it runs the window shows the wait cursor,
// and what the person clicked or typed meanwhile is dropped once it is delivered instead
// of landing on the canvas afterwards. Nothing else queued meanwhile runs any earlier.
class SaveInputGuard
{
public:
    SaveInputGuard();
    ~SaveInputGuard();
    SaveInputGuard(const SaveInputGuard &) = delete;
    SaveInputGuard &operator=(const SaveInputGuard &) = delete;

private:
    WaitCursor m_cursor;
    InputDrain *m_drain;
};
