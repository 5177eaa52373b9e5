/*
 * Stretches a frameless, see-through window over the bounding rectangle of the screens and
 * outlines its edge.
 */
#include "CBackFrame.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <QScreen>

namespace {
constexpr int OutlineWidth = 3;
}

CBackFrame::CBackFrame(QWidget *parent)
    : QFrame(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void CBackFrame::showFullDesktop()
{
    QRect desktop;
    // Two 1920x1080 screens side by side unite to 3840x1080.
    for (const QScreen *screen : QGuiApplication::screens())
        desktop |= screen->geometry();
    rect = desktop;
    setGeometry(rect);
    show();
}

void CBackFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(Qt::gray, OutlineWidth));
    // Painting is in widget coordinates, so only the size counts; the desktop's origin may be
    // negative.
    painter.drawRect(QRect(QPoint(0, 0), rect.size()));
}
