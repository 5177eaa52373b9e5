#pragma once

#include <QPointF>
#include <Qt>

// A path drawn anchor by anchor under the Bezier pen. The page's interaction hands it the
// gestures; positions are page coordinates, tolerances page units.
class IPathEditing
{
public:
    // What the pointer is over or doing, reported to the window as the pen's cursor.
    enum Cursor { NoPath, OpenPath, DragHandles, SplitHandles, OverHandle, OverSegment, OverAnchor, CtrlHeld,
                  OverFirstAnchor };

    virtual ~IPathEditing() = default;
    // True while anchors are still being added.
    virtual bool isPathOpen() const = 0;
    virtual int anchorCount() const = 0;
    // Open path: a press adds an anchor or, on the first anchor, closes the path.
    virtual void pathPress(QPointF pos, Qt::KeyboardModifiers modifiers, double tolerance) = 0;
    // Finished path: a press on an anchor, a handle or a segment starts an edit; false elsewhere.
    virtual bool pathEditPress(QPointF pos, Qt::KeyboardModifiers modifiers, double tolerance) = 0;
    virtual void pathMove(QPointF pos, Qt::KeyboardModifiers modifiers) = 0;
    // Ends the gesture; with recordStep it is one undo step.
    virtual void pathRelease(QPointF pos, Qt::KeyboardModifiers modifiers, bool recordStep) = 0;
    // Ends an open path as it is.
    virtual void endPath() = 0;
    virtual int cursorAt(QPointF pos, Qt::KeyboardModifiers modifiers, double tolerance) const = 0;
};
