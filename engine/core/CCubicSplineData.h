#pragma once

#include <QList>
#include <QMap>
#include <QPoint>
#include <QPointF>

class QDataStream;

// One tone curve: key nodes on a w x h plot (x right, y up) joined by a
// monotone cubic, or by a natural cubic spline as layered files join theirs. Levels
// (0-255) are the plot scaled to 255 x 255.
class CCubicSplineData
{
public:
    CCubicSplineData();

    void init(int w, int h, QPoint start, QPoint end);

    // Plot coordinates; a negative answer means the node was refused.
    int addKeyNode(QPoint pt);
    bool moveKeyNode(int index, QPoint pt);
    bool delKeyNode(int index);

    QList<QPoint> &getKeyNodesPtr();
    QList<QPoint> getKeyNodesModelMap() const;
    // Plot y for each plot x from 0 to w.
    QMap<int, int> &getCurlvePointsPtr();
    // Output level per input level 0-255.
    void getColorMap(QMap<int, int> &map) const;

    void setKeyNodesForModel(const QList<QPoint> &nodes);
    // A natural spline bends freely between nodes and is level beyond the end ones.
    void setNatural(bool natural);
    bool isNatural() const { return m_natural; }
    void setKeyNodesForRate(const QList<QPointF> &nodes);

    int plotWidth() const { return m_width; }
    int plotHeight() const { return m_height; }

    void save(QDataStream &out) const;
    bool load(QDataStream &in);

    // Nodes closer than this in x are refused by addKeyNode.
    static constexpr int MinNodeDistance = 8;

private:
    void setPlotNodes(QList<QPointF> nodes);
    void updateCurve();

    int m_width = 255;
    int m_height = 255;
    QList<QPoint> m_nodes;
    QMap<int, int> m_curve;
    bool m_natural = false;
};
