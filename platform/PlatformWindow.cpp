/*
 * Both functions accept a child widget or null, and work on the widget's top-level window.
 */
#include "PlatformWindow.h"

#include <QApplication>
#include <QWidget>

namespace PlatformWindow {

bool isForeground(const QWidget *window)
{
    return window && QGuiApplication::applicationState() == Qt::ApplicationActive
        && QApplication::activeWindow() == window->window();
}

void flash(QWidget *window)
{
    // A duration of 0 keeps the alert until the window becomes active.
    if (window)
        QApplication::alert(window->window(), 0);
}

} // namespace PlatformWindow
