#pragma once

#include <QQuickPaintedItem>

#include <functional>

class QPainter;

// One ruler strip of the work area, drawn by its owner as the whole rulers show at the
// strip's place. A small picture of its own: the rest of the area needs none.
class CRulerStrip : public QQuickPaintedItem
{
    Q_OBJECT

public:
    using Painter = std::function<void(QPainter *)>;

    CRulerStrip(const Painter &paintRulers, const QColor &background, QQuickItem *parent);

    void paint(QPainter *painter) override;

private:
    Painter m_paintRulers;
};
