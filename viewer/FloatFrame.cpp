/*
 * Shows a group of widgets while the mouse is over the frame and hides them after it leaves, at
 * once or after hideInterval. Enter and leave events drive showAll, hideAll and the timer between
 * them. Disabling hides the group at once, and enabling shows nothing until the mouse next enters.
 */
#include "FloatFrame.h"

#include <QCursor>
#include <QMouseEvent>

FloatFrame::FloatFrame(QWidget *parent)
    : QWidget(parent)
    , cursor([] { return QCursor::pos(); })
{
    qRegisterMetaType<QWidget *>("QWidget*");
    setMouseTracking(true);
}

bool FloatFrame::mouseOver() const { return rect().contains(mapFromGlobal(cursor())); }

// Keeps a plain pointer without taking ownership, so cancelWidget must be called before a managed
// widget is destroyed.
void FloatFrame::addWidget(QWidget *w)
{
    if (!w || widgets.contains(w))
        return;
    widgets.append(w);
    if (!mouseOver())
        w->hide();
}

void FloatFrame::cancelWidget(QWidget *w)
{
    if (w)
        widgets.removeOne(w);
}

void FloatFrame::setHideInterval(int msec) { hideInterval = msec; }
void FloatFrame::setExpireInterval(int msec) { expireInterval = msec; }

void FloatFrame::set_enabled(bool enabled)
{
    enabledFlag = enabled;
    if (!enabled) {
        hideTimer.stop();
        hideAll();
    }
}

void FloatFrame::enterEvent(QEvent *)
{
    hideTimer.stop();
    if (!enabledFlag)
        return;
    showAll();
}

void FloatFrame::leaveEvent(QEvent *)
{
    if (hideInterval > 0)
        hideTimer.start(hideInterval, this);
    else
        hideAll();
}

void FloatFrame::mousePressEvent(QMouseEvent *event)
{
    pressed = event->button() == Qt::LeftButton;
}

void FloatFrame::mouseReleaseEvent(QMouseEvent *event)
{
    // A click needs the left button pressed on the frame and released inside it.
    if (pressed && rect().contains(event->pos()))
        emit mouseClicked();
    pressed = false;
}

void FloatFrame::timerEvent(QTimerEvent *e)
{
    if (e->timerId() != hideTimer.timerId()) {
        QWidget::timerEvent(e);
        return;
    }
    hideTimer.stop();
    // The cursor may be back over the frame when the delay ends.
    if (!mouseOver())
        hideAll();
}

void FloatFrame::hideAll()
{
    setAutoFillBackground(false);
    for (QWidget *w : qAsConst(widgets))
        w->hide();
}

void FloatFrame::showAll()
{
    if (fillBackground)
        setAutoFillBackground(true);
    for (QWidget *w : qAsConst(widgets))
        w->show();
}
