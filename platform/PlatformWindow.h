#pragma once

class QWidget;

// The foreground test and the task-bar alert of a top-level window.
namespace PlatformWindow {

// True when the application is active and the window is its active window.
bool isForeground(const QWidget *window);
// Asks the desktop to draw the user's attention to the window.
void flash(QWidget *window);

} // namespace PlatformWindow
