#include "PlatformScreen.h"

#include <QGuiApplication>
#include <QScreen>

namespace PlatformScreen {

WorkArea workArea()
{
    WorkArea area;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // Windows reports the right and bottom edges one past the last pixel.
        const QRect r = screen->availableGeometry();
        area.left = r.left();
        area.top = r.top();
        area.right = r.left() + r.width();
        area.bottom = r.top() + r.height();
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
