/*
 * Forwards to QToolTip, whose single tip and font are shared by the whole application, and keeps
 * the rest delay.
 */
#include "ToolTip.h"

#include <QCursor>
#include <QFont>
#include <QToolTip>

void ToolTip::showToolTip(const QString &text)
{
    QToolTip::showText(QCursor::pos(), text);
}

void ToolTip::showToolTip()
{
    QToolTip::showText(QCursor::pos(), QString());
}

void ToolTip::setToolTipFont(const QString &inputFont)
{
    QToolTip::setFont(QFont(inputFont));
}

void ToolTip::hideToolTip()
{
    QToolTip::hideText();
}

void ToolTip::setRestDelay(int ms)
{
    // Negative delays are ignored, and an unchanged one emits no signal.
    if (ms < 0 || ms == m_restDelay)
        return;
    m_restDelay = ms;
    emit restDelayChanged();
}
