/*
 * Shows a square preview of the chosen pen size in one shared widget. setPenSize sets the size and
 * side and asks for a repaint; paintEvent then draws the pixmap from them. Losing window
 * activation closes the preview, but the widget stays allocated for the next getInstance.
 */
#include "CPenSizer.h"

#include "ShellImageUtil.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>

namespace {

constexpr int kMinSide = 18;

// The window owns the preview: when it goes, the next parent gets a new one.
QPointer<CPenSizer> &instance()
{
    static QPointer<CPenSizer> sizer;
    return sizer;
}

} // namespace

CPenSizer *CPenSizer::getInstance(QWidget *parent)
{
    // The parent counts only when a preview is made; later calls return the existing one under its
    // first parent.
    if (!instance() && parent)
        instance() = new CPenSizer(parent);
    return instance();
}

CPenSizer::CPenSizer(QWidget *parent) : QWidget(parent)
{
    setFixedSize(kStartSize, kStartSize);
}

void CPenSizer::setPenSize(int size)
{
    m_penSize = size;
    // Small pens keep a readable preview: size 5 gives a side of 18, size 40 a side of 40.
    m_side = qMax(size, kMinSide);
    setFixedSize(m_side, m_side);
    update();
}

bool CPenSizer::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate)
        close();
    return QWidget::event(event);
}

void CPenSizer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.drawPixmap(QRect(0, 0, m_side, m_side), createCrossCircleCursorPixmap(m_penSize));
}

void CPenSizer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}

void CPenSizer::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        close();
    else if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
