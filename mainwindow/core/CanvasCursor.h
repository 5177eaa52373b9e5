#pragma once

#include <QString>

// The canvas cursor over an object's handle, by the engine's handle numbers.
struct CanvasCursor {
    QString name; // empty: the handle has no cursor of its own
    int angle = 0;
};

// rotation is the object's rotation in degrees; stretch the tool's stretch mode;
// editing whether the page edits an object (then the body shows the move cursor).
CanvasCursor canvasCursorForHandle(int handle, double rotation, bool stretch, bool editing);
