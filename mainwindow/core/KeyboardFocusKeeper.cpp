#include "KeyboardFocusKeeper.h"

#include "CVDMainWindow.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

KeyboardFocusKeeper::KeyboardFocusKeeper(CVDMainWindow *window)
    : QObject(window)
    , m_window(window)
{
    qApp->installEventFilter(this);
}

bool KeyboardFocusKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_window || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    if (event->type() == QEvent::Hide && widget->isWindow() && widget != m_window && widget->isActiveWindow()) {
        // After the hide has run its course: another window of ours may take over.
        QTimer::singleShot(0, this, &KeyboardFocusKeeper::giveBackKeyboard);
    } else if (event->type() == QEvent::MouseButtonPress && widget->window() == m_window
               && !m_window->isActiveWindow() && !QApplication::activeModalWidget()) {
        m_window->activateWindow();
    }
    return false;
}

void KeyboardFocusKeeper::giveBackKeyboard()
{
    if (!m_window || !m_window->isVisible() || m_window->isMinimized())
        return;
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    const QWindow *focus = QGuiApplication::focusWindow();
    if (focus && focus->isVisible())
        return;
    m_window->takeKeyboard();
}
