/*
 * Turns a drag into a glide. press() starts tracking, each move() measures the speed in pixels per
 * timer tick, and release() either stops or starts the timer, whose ticks emit the velocity as a
 * movement step. Calls to move() and release() are ignored unless a press() has started tracking.
 */
#include "VelocityTracker.h"

#include <QTimerEvent>

namespace {
constexpr int kTickMs = 16;
constexpr int kMinGlideSpeed = 4;  // pixels per tick
constexpr double kFriction = 0.9;
} // namespace

struct VelocityTracker::Private
{
    int state = Resting;
    QPoint velocity;
    QPoint lastPos;
    QElapsedTimer clock;
};

VelocityTracker::VelocityTracker(QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{
}

VelocityTracker::~VelocityTracker() = default;

void VelocityTracker::press(const QPoint &pos)
{
    // Ends a running glide and clears the velocity, so a press and release without a move does not
    // glide.
    stop();
    d->state = Tracking;
    d->lastPos = pos;
    d->clock.start();
}

void VelocityTracker::move(const QPoint &pos)
{
    if (d->state != Tracking)
        return;
    const qint64 elapsed = qMax<qint64>(1, d->clock.restart());
    const QPoint step = pos - d->lastPos;
    // A step of 10 pixels in 8 ms gives 10 * 16 / 8 = 20 pixels per tick. The elapsed time is at
    // least 1, which avoids a division by zero.
    d->velocity = step * (double(kTickMs) / double(elapsed));
    d->lastPos = pos;
}

void VelocityTracker::release()
{
    if (d->state != Tracking)
        return;
    // A pause before the release means the user stopped the picture.
    if (d->clock.elapsed() > 100 || d->velocity.manhattanLength() < kMinGlideSpeed) {
        stop();
        return;
    }
    d->state = Gliding;
    ticker.start(kTickMs, this);
}

bool VelocityTracker::isMoving() const { return d->state == Gliding || d->state == Slowing; }

void VelocityTracker::stop()
{
    d->state = Resting;
    d->velocity = QPoint();
    ticker.stop();
}

int VelocityTracker::state() const { return d->state; }
QPoint VelocityTracker::velocity() const { return d->velocity; }

void VelocityTracker::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != ticker.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    // Sent before friction is applied, so the first step has the full drag speed.
    emit changedDelta(d->velocity);
    d->state = Slowing;
    d->velocity *= kFriction;
    if (d->velocity.manhattanLength() < 1)
        stop();
}
