#include "PlatformScreen.h"

#include <QGuiApplication>
#include <QScreen>

namespace PlatformScreen {

WorkArea workArea()
{
    WorkArea area;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // Inclusive edges, as QRect has them: one past the last pixel made a work area
        // as tall as the screen look taller than it.
        const QRect r = screen->availableGeometry();
        area.left = r.left();
        area.top = r.top();
        area.right = r.right();
        area.bottom = r.bottom();
    }
    return area;
}

int screenHeight()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().height() : 0;
}

QSizeF physicalDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? QSizeF(screen->physicalDotsPerInchX(), screen->physicalDotsPerInchY())
                  : QSizeF(96.0, 96.0);
}

QRect availableGeometry()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

bool placeWindowNormally(const WorkArea &area, int screenHeight, QRect *geometry)
{
    if (area.height() <= screenHeight)
        return false;
    if (geometry)
        *geometry = QRect(0, 0, area.width(), area.height() - 2);
    return true;
}

} // namespace PlatformScreen
