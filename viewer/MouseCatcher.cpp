/*
 * Polls the cursor position on a timer and moves the widget next to it, while setFollowing()
 * starts and stops the polling.
 */
#include "MouseCatcher.h"

#include <QCursor>
#include <QTimer>

namespace {
constexpr int kFollowIntervalMs = 30;
} // namespace

MouseCatcher::MouseCatcher(QWidget *boundWidget, const QSize &size, int offset, QWidget *parent)
    : QWidget(parent)
    , lastCursorPos(-1, -1)
    , boundWidget(boundWidget)
    , size(size)
    , offset(offset)
    , cursor([] { return QCursor::pos(); })
    , followTimer(new QTimer(this))
{
    resize(size);
    followTimer->setInterval(kFollowIntervalMs);
    connect(followTimer, &QTimer::timeout, this, &MouseCatcher::doMovePostion);
}

void MouseCatcher::setCursorSource(CursorSource source) { cursor = std::move(source); }

void MouseCatcher::setFollowing(bool on)
{
    if (on)
        followTimer->start();
    else
        followTimer->stop();
}

void MouseCatcher::doMovePostion()
{
    const QPoint c = cursor();
    if (c == lastCursorPos)
        return;
    lastCursorPos = c;
    int x = c.x() + offset;
    int y = c.y() - offset - size.height();
    // With offset 10 and size 100x50, a cursor at (200, 30) gives y = 30 - 10 - 50 = -30, so y
    // becomes 30.
    if (y < 0)
        y = c.y();
    // In the same example x is 210; with a bound width of 300, 210 + 100 is too wide, so x becomes
    // 100.
    if (boundWidget && x + size.width() > boundWidget->width())
        x = c.x() - size.width();
    move(x, y);
    update();
}
