#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>

// Pen colour and width per tool code; stroke objects created next take them.
class CPenSettings
{
public:
    void setPenColor(const QColor &color, int toolCode) { m_colors.insert(toolCode, color); }
    QColor penColor(int toolCode) const { return m_colors.value(toolCode, QColor(Qt::black)); }
    void setPenWidth(int width, int toolCode) { m_widths.insert(toolCode, width); }
    int penWidth(int toolCode) const { return m_widths.value(toolCode, 2); }
    void setStampImages(const QList<QImage> &images) { m_stamps = images; }
    QList<QImage> stampImages() const { return m_stamps; }

private:
    QHash<int, QColor> m_colors;
    QHash<int, int> m_widths;
    QList<QImage> m_stamps;
};
