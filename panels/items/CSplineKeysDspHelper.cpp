/*
 * Places and paints the coordinate labels of key nodes. The draw method builds the font, measures
 * each label's text and asks labelRect for its place, which depends on the item rectangle, so
 * setItemRect has to come before it.
 */
#include "CSplineKeysDspHelper.h"

#include "CVDAppSetting.h"

#include <QFontMetrics>
#include <QPainter>

namespace {
constexpr int LabelGap = 6;
constexpr int LabelDesignSize = 10;
} // namespace

QRect CSplineKeysDspHelper::labelRect(const QPoint& node, const QSize& labelSize) const
{
    const int offset = labelSize.height() / 2 + LabelGap;
    int centreY = node.y() + offset;
    // With a node at y 50 and a label 14 high, the offset is 13 and the centre 63; if the item's
    // bottom is 60, less than 70, the centre becomes 37.
    if (m_itemRect.bottom() < node.y() + labelSize.height() + LabelGap)
        centreY = node.y() - offset;
    QRect rect(QPoint(0, 0), labelSize);
    rect.moveCenter(QPoint(node.x(), centreY));
    if (rect.left() < m_itemRect.left())
        rect.moveLeft(m_itemRect.left());
    // The right edge is corrected last, so a label wider than the item sticks out on the left.
    if (rect.right() > m_itemRect.right())
        rect.moveRight(m_itemRect.right());
    return rect;
}

void CSplineKeysDspHelper::draw(
    QPainter& painter, const QList<QPoint>& itemPoints, const QList<QPoint>& levels, int selected) const
{
    QFont font;
    if (CVDAppSetting* setting = CVDAppSetting::GetInstance()) {
        font.setFamily(setting->getFontFamily());
        font.setPixelSize(qMax(1, setting->getFontSize(LabelDesignSize)));
    } else {
        font.setPixelSize(LabelDesignSize);
    }
    font.setWeight(QFont::Normal);
    painter.save();
    painter.setFont(font);
    const QFontMetrics metrics(font);
    // Points and levels are paired by index; surplus entries of the longer list get no label.
    const int count = qMin(itemPoints.size(), levels.size());
    const auto drawOne = [&](int i, const QColor& colour) {
        const QString text = QStringLiteral(" (%1,%2) ").arg(levels.at(i).x()).arg(levels.at(i).y());
        const QRect rect = labelRect(itemPoints.at(i), metrics.boundingRect(text).size());
        painter.setPen(colour);
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, text);
    };
    for (int i = 0; i < count; ++i) {
        if (i != selected)
            drawOne(i, QColor(255, 255, 255));
    }
    // An index out of range, such as -1, leaves every label white.
    if (selected >= 0 && selected < count)
        drawOne(selected, QColor(255, 0, 0));
    painter.restore();
}
