/*
 * A pop-up QMenu without frame or system shadow, whose translucent background lets whatever is
 * left unpainted show through.
 */
#include "CCustomMenu.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal MenuCornerRadius = 8;
}

CCustomMenu::CCustomMenu(QWidget *parent)
    : QMenu(parent)
{
    setWindowFlags(windowFlags() | Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
}

void CCustomMenu::paintEvent(QPaintEvent *event)
{
    {
        // The inner scope ends this painter before QMenu::paintEvent() paints the same widget,
        // which takes only one active painter at a time.
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        path.addRoundedRect(QRectF(0, 0, width(), height()), MenuCornerRadius, MenuCornerRadius);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(path, QBrush(Qt::transparent));
    }
    QMenu::paintEvent(event);
}
