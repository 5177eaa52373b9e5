/*
 * Shows a drag picture at half opacity and moves it with the cursor. A timer started in the
 * constructor polls the global cursor position, so following does not depend on mouse events
 * reaching this widget.
 */
#include "ThumbCatcher.h"

#include <QCursor>
#include <QPainter>

namespace {

constexpr double PictureOpacity = 0.5;

} // namespace

ThumbCatcher::ThumbCatcher(const QImage &picture, QWidget *parent)
    : QWidget(parent)
    , m_parentWidget(parent)
    , m_pixmap(QPixmap::fromImage(picture))
{
    setFixedSize(m_pixmap.size());
    setMouseTracking(true);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    m_followTimer.setInterval(FollowIntervalMs);
    connect(&m_followTimer, &QTimer::timeout, this, &ThumbCatcher::doMovePostion);
    m_followTimer.start();
    setContextMenuPolicy(Qt::NoContextMenu);
}

ThumbCatcher::~ThumbCatcher()
{
    m_followTimer.stop();
}

void ThumbCatcher::doMovePostion()
{
    const QPoint pos = QCursor::pos();
    // A resting cursor costs no move or repaint.
    if (pos == m_lastPos)
        return;
    m_lastPos = pos;
    // A child widget is positioned in its parent's coordinates, a parentless one in global ones.
    move(m_parentWidget ? m_parentWidget->mapFromGlobal(pos) : pos);
    update();
}

// A 400x200 picture is reduced to 110x55 at the first paint; later paints find it within the
// limit.
void ThumbCatcher::paintEvent(QPaintEvent *)
{
    // Scaled once: the smaller picture replaces the original.
    if (m_pixmap.width() > MaxShownSize || m_pixmap.height() > MaxShownSize)
        m_pixmap = m_pixmap.scaled(MaxShownSize, MaxShownSize, Qt::KeepAspectRatio, Qt::FastTransformation);
    QPainter painter(this);
    painter.setOpacity(PictureOpacity);
    painter.drawPixmap(0, 0, m_pixmap);
}
