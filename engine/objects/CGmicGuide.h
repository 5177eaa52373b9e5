#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>

class QPainter;

// The on-canvas guide of the radial blur and circle transform dialogs: the effect's centre
// (and the circle's rim) drawn over the selected image from the framework's painter values,
// in object units, and dragged by the user. A drag writes the values back and tells the
// window the new points in percent of the object's size (events 206 and 207).
class CGmicGuide
{
public:
    // True while a guide dialog is open and names one of the two guided filters.
    static bool shown();

    // frame: the object's rectangle in item coordinates; pixel: one device pixel in them.
    void paint(QPainter *painter, const QRectF &frame, double pixel) const;
    // True when at starts a drag of a handle.
    bool press(QPointF at, const QRectF &frame, double pixel);
    // True while dragging (the event is the guide's).
    bool move(QPointF at, const QRectF &frame);
    bool release();

private:
    enum class Handle { None, Centre, Rim };
    Handle m_drag = Handle::None;
};
