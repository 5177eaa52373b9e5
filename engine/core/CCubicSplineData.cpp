#include "CCubicSplineData.h"

#include <QDataStream>
#include <QIODevice>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxPlotSide = 65535;
constexpr int kMaxSplineNodes = 1024;
constexpr quint16 kSplineStreamVersion = 1;

// Where x stands against points with strictly increasing x: true with `y` set when x lies
// outside them (flat beyond the ends), else the segment k that holds x.
bool beyondPoints(const QVector<QPointF> &pts, double x, double &y, int &k)
{
    const int n = pts.size();
    if (n == 0) {
        y = x;
        return true;
    }
    if (n == 1 || x <= pts.first().x()) {
        y = pts.first().y();
        return true;
    }
    if (x >= pts.last().x()) {
        y = pts.last().y();
        return true;
    }
    k = 0;
    while (k < n - 2 && x > pts[k + 1].x())
        ++k;
    return false;
}

// Fritsch-Carlson monotone cubic through points with strictly increasing x;
// flat outside the first and last point.
class MonotoneCubic
{
public:
    explicit MonotoneCubic(const QVector<QPointF> &pts)
        : m_pts(pts)
        , m_tangents(pts.size(), 0.0)
    {
        const int n = m_pts.size();
        if (n < 2)
            return;
        QVector<double> slopes(n - 1);
        for (int k = 0; k < n - 1; ++k)
            slopes[k] = (m_pts[k + 1].y() - m_pts[k].y()) / (m_pts[k + 1].x() - m_pts[k].x());
        m_tangents[0] = slopes[0];
        m_tangents[n - 1] = slopes[n - 2];
        for (int k = 1; k < n - 1; ++k)
            m_tangents[k] = slopes[k - 1] * slopes[k] <= 0.0 ? 0.0 : (slopes[k - 1] + slopes[k]) / 2.0;
        for (int k = 0; k < n - 1; ++k) {
            if (slopes[k] == 0.0) {
                m_tangents[k] = 0.0;
                m_tangents[k + 1] = 0.0;
                continue;
            }
            const double a = m_tangents[k] / slopes[k];
            const double b = m_tangents[k + 1] / slopes[k];
            const double s = a * a + b * b;
            if (s > 9.0) {
                const double t = 3.0 / std::sqrt(s);
                m_tangents[k] = t * a * slopes[k];
                m_tangents[k + 1] = t * b * slopes[k];
            }
        }
    }

    double value(double x) const
    {
        double y = 0.0;
        int k = 0;
        if (beyondPoints(m_pts, x, y, k))
            return y;
        const double h = m_pts[k + 1].x() - m_pts[k].x();
        const double s = (x - m_pts[k].x()) / h;
        const double s2 = s * s;
        const double s3 = s2 * s;
        return (2 * s3 - 3 * s2 + 1) * m_pts[k].y() + (s3 - 2 * s2 + s) * h * m_tangents[k]
               + (-2 * s3 + 3 * s2) * m_pts[k + 1].y() + (s3 - s2) * h * m_tangents[k + 1];
    }

private:
    QVector<QPointF> m_pts;
    QVector<double> m_tangents;
};

// Natural cubic spline (no bend at the ends) through points with strictly increasing x;
// flat outside the first and last point.
class NaturalCubic
{
public:
    explicit NaturalCubic(const QVector<QPointF> &pts)
        : m_pts(pts)
        , m_bend(pts.size(), 0.0)
    {
        const int n = m_pts.size();
        if (n < 3)
            return;
        // The tridiagonal system of the inner points' second derivatives, solved forward and back.
        QVector<double> diagonal(n, 0.0), right(n, 0.0);
        for (int i = 1; i < n - 1; ++i) {
            const double before = m_pts[i].x() - m_pts[i - 1].x(), after = m_pts[i + 1].x() - m_pts[i].x();
            diagonal[i] = (before + after) / 3.0;
            right[i] = (m_pts[i + 1].y() - m_pts[i].y()) / after - (m_pts[i].y() - m_pts[i - 1].y()) / before;
            if (i > 1) {
                const double link = before / 6.0 / diagonal[i - 1];
                diagonal[i] -= link * before / 6.0;
                right[i] -= link * right[i - 1];
            }
        }
        for (int i = n - 2; i >= 1; --i) {
            const double after = m_pts[i + 1].x() - m_pts[i].x();
            m_bend[i] = (right[i] - (i + 1 < n - 1 ? after / 6.0 * m_bend[i + 1] : 0.0)) / diagonal[i];
        }
    }

    double value(double x) const
    {
        double y = 0.0;
        int k = 0;
        if (beyondPoints(m_pts, x, y, k))
            return y;
        const double h = m_pts[k + 1].x() - m_pts[k].x();
        const double a = (m_pts[k + 1].x() - x) / h, b = 1.0 - a;
        return a * m_pts[k].y() + b * m_pts[k + 1].y()
               + ((a * a * a - a) * m_bend[k] + (b * b * b - b) * m_bend[k + 1]) * h * h / 6.0;
    }

private:
    QVector<QPointF> m_pts;
    QVector<double> m_bend;
};

// Sorted by x, one node per x (the first given wins), inside [0,w] x [0,h].
QList<QPoint> sanitized(const QList<QPointF> &nodes, int w, int h)
{
    QList<QPoint> out;
    const int count = std::min<int>(nodes.size(), kMaxSplineNodes);
    for (int i = 0; i < count; ++i) {
        const QPointF &p = nodes.at(i);
        if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
            continue;
        out.append(QPoint(qBound(0, int(std::lround(qBound(-1.0, p.x(), double(w) + 1))), w),
                          qBound(0, int(std::lround(qBound(-1.0, p.y(), double(h) + 1))), h)));
    }
    std::stable_sort(out.begin(), out.end(), [](const QPoint &a, const QPoint &b) { return a.x() < b.x(); });
    auto last = std::unique(out.begin(), out.end(), [](const QPoint &a, const QPoint &b) { return a.x() == b.x(); });
    out.erase(last, out.end());
    return out;
}

QVector<QPointF> toPoints(const QList<QPoint> &nodes)
{
    QVector<QPointF> pts;
    pts.reserve(nodes.size());
    for (const QPoint &p : nodes) {
        if (pts.isEmpty() || p.x() > pts.last().x())
            pts.append(QPointF(p));
    }
    return pts;
}

} // namespace

CCubicSplineData::CCubicSplineData()
{
    init(255, 255, QPoint(0, 0), QPoint(255, 255));
}

void CCubicSplineData::init(int w, int h, QPoint start, QPoint end)
{
    m_width = qBound(1, w, kMaxPlotSide);
    m_height = qBound(1, h, kMaxPlotSide);
    const QList<QPoint> ends = sanitized({QPointF(start), QPointF(end)}, m_width, m_height);
    if (ends.size() == 2)
        m_nodes = ends;
    else
        m_nodes = {QPoint(0, 0), QPoint(m_width, m_height)};
    updateCurve();
}

int CCubicSplineData::addKeyNode(QPoint pt)
{
    if (m_nodes.size() >= kMaxSplineNodes || pt.x() < 0 || pt.y() < 0 || pt.x() > m_width || pt.y() > m_height)
        return -1;
    if (pt.x() <= m_nodes.first().x() || pt.x() >= m_nodes.last().x())
        return -1;
    int index = 0;
    for (int i = 0; i < m_nodes.size(); ++i) {
        if (std::abs(m_nodes.at(i).x() - pt.x()) < MinNodeDistance)
            return -1;
        if (m_nodes.at(i).x() < pt.x())
            index = i + 1;
    }
    m_nodes.insert(index, pt);
    updateCurve();
    return index;
}

bool CCubicSplineData::moveKeyNode(int index, QPoint pt)
{
    if (index < 0 || index >= m_nodes.size())
        return false;
    if (pt.x() < 0 || pt.y() < 0 || pt.x() > m_width || pt.y() > m_height)
        return false;
    const bool isEnd = index == 0 || index == m_nodes.size() - 1;
    if (isEnd) {
        pt.setX(m_nodes.at(index).x());
    } else if (pt.x() <= m_nodes.at(index - 1).x() || pt.x() >= m_nodes.at(index + 1).x()) {
        return false;
    }
    m_nodes[index] = pt;
    updateCurve();
    return true;
}

bool CCubicSplineData::delKeyNode(int index)
{
    if (index <= 0 || index >= m_nodes.size() - 1)
        return false;
    m_nodes.removeAt(index);
    updateCurve();
    return true;
}

QList<QPoint> &CCubicSplineData::getKeyNodesPtr()
{
    return m_nodes;
}

QList<QPoint> CCubicSplineData::getKeyNodesModelMap() const
{
    QList<QPoint> out;
    out.reserve(m_nodes.size());
    for (const QPoint &p : m_nodes)
        out.append(QPoint(int(std::lround(p.x() * 255.0 / m_width)), int(std::lround(p.y() * 255.0 / m_height))));
    return out;
}

QMap<int, int> &CCubicSplineData::getCurlvePointsPtr()
{
    return m_curve;
}

void CCubicSplineData::getColorMap(QMap<int, int> &map) const
{
    map.clear();
    const QVector<QPointF> pts = toPoints(getKeyNodesModelMap());
    const MonotoneCubic monotone(pts);
    const NaturalCubic natural(pts);
    for (int level = 0; level < 256; ++level)
        map.insert(level, qBound(0, int(std::lround(m_natural ? natural.value(level) : monotone.value(level))), 255));
}

void CCubicSplineData::setKeyNodesForModel(const QList<QPoint> &nodes)
{
    QList<QPointF> plot;
    plot.reserve(std::min<int>(nodes.size(), kMaxSplineNodes));
    for (int i = 0; i < nodes.size() && i < kMaxSplineNodes; ++i)
        plot.append(QPointF(nodes.at(i).x() * double(m_width) / 255.0, nodes.at(i).y() * double(m_height) / 255.0));
    setPlotNodes(plot);
}

void CCubicSplineData::setKeyNodesForRate(const QList<QPointF> &nodes)
{
    QList<QPointF> plot;
    plot.reserve(std::min<int>(nodes.size(), kMaxSplineNodes));
    for (int i = 0; i < nodes.size() && i < kMaxSplineNodes; ++i)
        plot.append(QPointF(nodes.at(i).x() * m_width, nodes.at(i).y() * m_height));
    setPlotNodes(plot);
}

void CCubicSplineData::setPlotNodes(QList<QPointF> nodes)
{
    // Fewer than two usable nodes cannot make a curve: keep the current one.
    const QList<QPoint> clean = sanitized(nodes, m_width, m_height);
    if (clean.size() < 2)
        return;
    m_nodes = clean;
    updateCurve();
}

void CCubicSplineData::updateCurve()
{
    m_curve.clear();
    const QVector<QPointF> pts = toPoints(m_nodes);
    const MonotoneCubic monotone(pts);
    const NaturalCubic natural(pts);
    for (int x = 0; x <= m_width; ++x)
        m_curve.insert(x, qBound(0, int(std::lround(m_natural ? natural.value(x) : monotone.value(x))), m_height));
}

void CCubicSplineData::setNatural(bool natural)
{
    if (natural == m_natural)
        return;
    m_natural = natural;
    updateCurve();
}

void CCubicSplineData::save(QDataStream &out) const
{
    out << kSplineStreamVersion << qint32(m_width) << qint32(m_height) << qint32(m_nodes.size());
    for (const QPoint &p : m_nodes)
        out << p;
}

bool CCubicSplineData::load(QDataStream &in)
{
    quint16 version = 0;
    qint32 w = 0;
    qint32 h = 0;
    qint32 count = 0;
    in >> version >> w >> h >> count;
    if (in.status() != QDataStream::Ok || version != kSplineStreamVersion || w < 1 || h < 1 || w > kMaxPlotSide
        || h > kMaxPlotSide || count < 2 || count > kMaxSplineNodes)
        return false;
    // A QPoint takes two qint32 in the stream.
    if (in.device() && !in.device()->isSequential() && in.device()->bytesAvailable() < qint64(count) * 8)
        return false;
    QList<QPointF> nodes;
    for (qint32 i = 0; i < count; ++i) {
        QPoint p;
        in >> p;
        if (in.status() != QDataStream::Ok)
            return false;
        nodes.append(QPointF(p));
    }
    const QList<QPoint> clean = sanitized(nodes, w, h);
    if (clean.size() < 2)
        return false;
    m_width = w;
    m_height = h;
    m_nodes = clean;
    updateCurve();
    return true;
}
