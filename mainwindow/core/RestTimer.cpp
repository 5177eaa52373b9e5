/*
 * Implements the delay on a single-shot QTimer and registers the type with QML when the
 * application object starts. runningChanged is emitted only when the active state flips.
 */
#include "RestTimer.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace {

// Every engine of the process knows the type, tests' engines too.
void registerRestTimer()
{
    qmlRegisterType<RestTimer>("com.lumaroo.RestTimer", 1, 0, "RestTimer");
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerRestTimer)

RestTimer::RestTimer(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    // A single-shot timer is already inactive when timeout arrives, so handlers read running as
    // false and may restart it.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        emit runningChanged();
        emit triggered();
    });
}

void RestTimer::setInterval(int ms)
{
    if (ms == m_timer.interval())
        return;
    m_timer.setInterval(ms);
    emit intervalChanged();
}

void RestTimer::restart()
{
    const bool was = m_timer.isActive();
    m_timer.start();
    if (!was)
        emit runningChanged();
}

void RestTimer::stop()
{
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    emit runningChanged();
}
