/*
 * Keeps five spline curves in plot pixels and lets the mouse edit the current one over its
 * histogram. init() or initWithJsonParam() must size the plot and set up the curves first; presses
 * and drags then add, move or remove nodes and emit curveChanged(), and paint() draws from the
 * same curves. Results leave as byte tables through doImageCurve() or as level-based nodes through
 * getJsonParam(). Plot y grows upwards and item y downwards, so points pass through toItem() and
 * toPlot() on the way between drawing, hit tests and curves.
 */
#include "CBezierPanel.h"
#include "PanelItemHost.h"
#include "PanelNames.h"

#include "IPanelHost.h"
#include "ImageUtil.h"
#include "effectlayer/CELCurveParams.h"

#include <QCursor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int NodeSide = 6;
constexpr int HitHalfSide = NodeSide; // the hit square is twice the drawn one
const QColor NodeColour(QStringLiteral("#0297D7"));
const QColor DiagonalColour(Qt::darkGray);

} // namespace

CBezierPanel::CBezierPanel(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    // A QQuickItem receives neither mouse buttons nor hover events until they are switched on.
    setAcceptedMouseButtons(Qt::AllButtons);
    setAcceptHoverEvents(true);
    setFlag(QQuickItem::ItemAcceptsInputMethod, true);
}

// Flips y as well as adding the border: with height 276 and border 10, plot y 0 lands at item y
// 266 and plot y 256 at 10.
QPoint CBezierPanel::toItem(const QPoint& plot) const
{
    return QPoint(m_border + plot.x(), int(height() - (m_border + plot.y())));
}

QPoint CBezierPanel::toPlot(const QPointF& item) const
{
    return QPoint(int(item.x() - m_border), int(height() - item.y() - m_border));
}

// Without a host window the document counts as not CMYK, so the RGB colours are used.
bool CBezierPanel::cmykDocument() const
{
    IPanelHost* window = PanelItemHost::get();
    return window && window->getDocColorSpace() == CmykColorSpace;
}

// An index outside the table is clamped to its nearest end. The fifth RGB entry repeats blue so
// that both tables cover the same range of indexes.
QColor CBezierPanel::channelColour(int channel) const
{
    static const QColor Rgb[Curves] = { { 255, 255, 255 }, { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 }, { 0, 0, 255 } };
    static const QColor Cmyk[Curves]
        = { { 255, 255, 255 }, { 0, 153, 228 }, { 234, 0, 130 }, { 255, 240, 0 }, { 12, 0, 19 } };
    const int index = channel < 0 ? 0 : (channel >= Curves ? Curves - 1 : channel);
    return cmykDocument() ? Cmyk[index] : Rgb[index];
}

// Recomputes the plot from the item's present size and turns the curves back into straight lines
// from corner to corner. An item 276 wide with border 10 gives a plot 256 wide. The border has to
// be set beforehand, because setBorder() does not recompute the rectangle.
void CBezierPanel::resetCurves()
{
    m_selectedKey = -1;
    m_plotRect = clipRect().toAlignedRect().adjusted(m_border, m_border, -m_border, -m_border);
    const int w = m_plotRect.width();
    const int h = m_plotRect.height();
    for (CCubicSplineData& curve : m_curves) {
        curve.setNatural(false);
        curve.init(w, h, QPoint(0, 0), QPoint(w, h));
    }
}

void CBezierPanel::fillHistograms()
{
    IPanelHost* window = PanelItemHost::get();
    if (!window)
        return;
    // The host gets pointers to the rows of m_histograms, so what it writes lands there without a
    // copy. A row has room for 256 counts.
    int* tables[Curves];
    for (int i = 0; i < Curves; ++i)
        tables[i] = m_histograms[i].data();
    window->getHistoGramValue(tables, window->getDocColorSpace() == CmykColorSpace);
}

// Does its work once; later calls return at the flag, also after initWithJsonParam(), so a late
// init() does not wipe loaded curves. reset() clears the flag to force a new start.
void CBezierPanel::init()
{
    if (m_initialised)
        return;
    m_pendingJson.clear();
    resetCurves();
    m_labels.setItemRect(clipRect().toAlignedRect());
    fillHistograms();
    m_initialised = true;
}

void CBezierPanel::reset()
{
    m_initialised = false;
    init();
    update();
}

void CBezierPanel::initWithJsonParam(const QString& jsonparam)
{
    CELCurveParams params;
    params.fromJson(jsonparam);
    resetCurves();
    // The smallest of the stated count, the lists present and five: a count of 4 with 3 lists
    // loads 3. Curves beyond that keep the straight line from resetCurves().
    const int channels = qMin(qMin(params.channelCount, int(params.points.size())), int(Curves));
    // A file's curve is drawn here as the page draws it.
    for (CCubicSplineData &curve : m_curves)
        curve.setNatural(params.natural);
    for (int i = 0; i < channels; ++i)
        m_curves[i].setKeyNodesForModel(params.points.at(i));
    m_labels.setItemRect(clipRect().toAlignedRect());
    // The text is kept while the plot has no area, since nodes mapped into zero pixels cannot be
    // recovered. On a resize jsonparam can refer to m_pendingJson itself, so it is parsed before
    // this assignment.
    m_pendingJson = m_plotRect.width() > 0 && m_plotRect.height() > 0 ? QString() : jsonparam;
    m_initialised = true;
    update();
}

// The nodes are held in plot pixels: a new size maps them again from their levels, or
// from the curve as given when the plot had no room for it.
void CBezierPanel::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickPaintedItem::geometryChanged(newGeometry, oldGeometry);
    // A pure move leaves the plot pixels valid, so nothing is mapped again.
    if (!m_initialised || newGeometry.size() == oldGeometry.size())
        return;
    if (!m_pendingJson.isEmpty()) {
        initWithJsonParam(m_pendingJson);
        return;
    }
    // Levels do not depend on the plot size. They must be read before resetCurves() replaces the
    // nodes and the size they were mapped with.
    QList<QList<QPoint>> levels;
    for (const CCubicSplineData& curve : m_curves)
        levels.append(curve.getKeyNodesModelMap());
    // Saved because resetCurves() clears the selection and the natural flag. Curve 0 can speak for
    // the flag, as the five curves are given the same value wherever it is set.
    const int selected = m_selectedKey;
    const bool natural = m_curves[0].isNatural();
    resetCurves();
    for (int i = 0; i < Curves; ++i) {
        m_curves[i].setNatural(natural);
        m_curves[i].setKeyNodesForModel(levels.at(i));
    }
    m_selectedKey = selected;
    m_labels.setItemRect(clipRect().toAlignedRect());
    update();
}

QString CBezierPanel::getJsonParam() const
{
    CELCurveParams params;
    params.points.clear();
    for (const CCubicSplineData& curve : m_curves)
        params.points.append(curve.getKeyNodesModelMap());
    params.natural = m_curves[0].isNatural();
    return params.toJson();
}

void CBezierPanel::initCurveImage()
{
    fillHistograms();
    update();
}

// All or nothing: unless exactly five lists arrive, the curves stay as they are.
void CBezierPanel::setImageCurve(const QVector<QList<QPointF>>& keyNodes)
{
    if (keyNodes.size() != Curves)
        return;
    for (int i = 0; i < Curves; ++i)
        m_curves[i].setKeyNodesForRate(keyNodes.at(i));
}

void CBezierPanel::setRGBChannel(int nIndex)
{
    if (nIndex < 0 || nIndex >= Curves)
        return;
    m_currentChannel = nIndex;
    // The selected index belongs to the previous channel's nodes; keeping it would let a running
    // drag move an unrelated node of the new curve.
    m_selectedKey = -1;
    m_pressed = false;
    update();
}

// A level the curve's map lacks keeps its own value, and results are held to 0-255: a mapped 300
// is stored as 255 and a missing 40 as 40. Bytes above 127 are negative where char is signed, so
// readers must treat them as unsigned.
QByteArray CBezierPanel::lookupTable(int curve) const
{
    QMap<int, int> map;
    m_curves[curve < 0 ? 0 : (curve >= Curves ? Curves - 1 : curve)].getColorMap(map);
    QByteArray table(Levels, '\0');
    for (int level = 0; level < Levels; ++level)
        table[level] = char(qBound(0, map.value(level, level), Levels - 1));
    return table;
}

void CBezierPanel::doImageCurve(const QString& action, const QString& closeQmlName)
{
    IPanelHost* window = PanelItemHost::get();
    if (!window)
        return;
    // The tables cover the five curves, not just the one on display. The array lives on the stack,
    // so a pointer to it is valid only during the call.
    QByteArray tables[Curves];
    for (int i = 0; i < Curves; ++i)
        tables[i] = lookupTable(i);
    window->doImageCurve(tables, action, closeQmlName);
}

// Used for both presses and the hover cursor, so the two agree on what counts as a node. The
// limits are inclusive: a node at x 50 is hit from 44 to 56. Where squares overlap, the first node
// in the list wins.
int CBezierPanel::hitKeyNode(const QPointF& itemPoint) const
{
    const QList<QPoint> nodes = const_cast<CCubicSplineData&>(m_curves[m_currentChannel]).getKeyNodesPtr();
    for (int i = 0; i < nodes.size(); ++i) {
        const QPoint centre = toItem(nodes.at(i));
        if (qAbs(itemPoint.x() - centre.x()) <= HitHalfSide && qAbs(itemPoint.y() - centre.y()) <= HitHalfSide)
            return i;
    }
    return -1;
}

void CBezierPanel::paint(QPainter* painter)
{
    const QRect itemRect = clipRect().toAlignedRect();
    painter->setClipRect(itemRect, Qt::ReplaceClip);
    painter->setRenderHint(QPainter::Antialiasing, true);

    painter->setPen(QPen(DiagonalColour, 1));
    painter->drawLine(m_plotRect.bottomLeft(), m_plotRect.topRight());

    // An empty plot has no size for a histogram image. The drawing call gets one-element arrays
    // because just the current channel is shown.
    if (!m_plotRect.isEmpty()) {
        QImage histogram;
        int* table[1] = { m_histograms[m_currentChannel].data() };
        QColor colour = channelColour(m_currentChannel);
        colour.setAlpha(HistogramAlpha);
        const QColor colours[1] = { colour };
        drawHistoGramToImage(histogram, QColor(0, 0, 0, 0), m_plotRect.size(), 0, 1, table, nullptr, colours);
        painter->save();
        painter->drawImage(QPoint(m_border, m_border), histogram);
        painter->restore();
    }

    CCubicSplineData& curve = m_curves[m_currentChannel];
    const QMap<int, int>& points = curve.getCurlvePointsPtr();
    QPolygon line;
    // Expects keys running from 0 to size - 1; a gap would be drawn at plot height 0.
    for (int x = 0; x < points.size(); ++x)
        line << toItem(QPoint(x, points.value(x, 0)));
    painter->setPen(QPen(channelColour(m_currentChannel), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->drawPolyline(line);

    const QList<QPoint> nodes = curve.getKeyNodesPtr();
    QList<QPoint> itemPoints;
    for (const QPoint& node : nodes)
        itemPoints << toItem(node);
    m_labels.draw(*painter, itemPoints, curve.getKeyNodesModelMap(), m_selectedKey);

    QPainterPath squares;
    for (const QPoint& point : qAsConst(itemPoints))
        squares.addRect(QRectF(point.x() - NodeSide / 2.0, point.y() - NodeSide / 2.0, NodeSide, NodeSide));
    painter->setPen(QPen(NodeColour, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(squares);
    // Drawn last so that the white fill covers the outline beneath. The range check guards against
    // an index the current curve no longer has.
    if (m_selectedKey >= 0 && m_selectedKey < itemPoints.size()) {
        const QPoint point = itemPoints.at(m_selectedKey);
        painter->setBrush(Qt::white);
        painter->drawRect(QRectF(point.x() - NodeSide / 2.0, point.y() - NodeSide / 2.0, NodeSide, NodeSide));
    }
}

// A press on a node starts dragging it; a press elsewhere in the plot adds a node and drags that
// one. The node test comes first, otherwise clicking a node would try to add another on top of it.
void CBezierPanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int hit = hitKeyNode(event->localPos());
    if (hit >= 0) {
        m_pressed = true;
        m_selectedKey = hit;
        update();
        return;
    }
    const QPoint point = event->localPos().toPoint();
    // One pixel larger than the plot because coordinates run from 0 to the width inclusive: with
    // border 10 and width 256, item x 266 still counts.
    const QRect area(m_plotRect.topLeft(), QSize(m_plotRect.width() + 1, m_plotRect.height() + 1));
    if (!area.contains(point))
        return;
    m_pressed = true;
    const int added = m_curves[m_currentChannel].addKeyNode(toPlot(event->localPos()));
    if (added < 0) {
        m_pressed = false;
        return;
    }
    // Once the user has edited the curve, a later resize must map the edited nodes and not reload
    // the text given earlier.
    m_pendingJson.clear();
    update();
    emit curveChanged(true);
    m_selectedKey = added;
}

void CBezierPanel::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed || m_selectedKey < 0)
        return;
    // Dragging outside the plot slides the node along its edge: with border 10 and width 256, a
    // pointer at x 400 counts as 266, which is plot x 256.
    const QPointF clamped(
        qBound(qreal(m_plotRect.x()), event->localPos().x(), qreal(m_plotRect.x() + m_plotRect.width())),
        qBound(qreal(m_plotRect.y()), event->localPos().y(), qreal(m_plotRect.y() + m_plotRect.height())));
    CCubicSplineData& curve = m_curves[m_currentChannel];
    if (!curve.moveKeyNode(m_selectedKey, toPlot(clamped))) {
        event->ignore();
        // A node dragged where it may not go is removed.
        if (!curve.delKeyNode(m_selectedKey))
            return;
        // Further moves of this press are now ignored, while m_pressed stays set so that the
        // release still reports the end of the edit.
        m_selectedKey = -1;
    }
    update();
    emit curveChanged(true);
}

void CBezierPanel::mouseReleaseEvent(QMouseEvent*)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    // False marks the end of an edit, also when a node was pressed without being moved.
    emit curveChanged(false);
}

void CBezierPanel::hoverMoveEvent(QHoverEvent* event)
{
    QQuickPaintedItem::hoverMoveEvent(event);
    IPanelHost* window = PanelItemHost::get();
    const QPointF pos = event->posF();
    QCursor cursor = window
        ? window->getCursor(hitKeyNode(pos) >= 0 ? QStringLiteral("moveshape") : QStringLiteral("addanchor"))
        : QCursor(Qt::CrossCursor);
    // Outside the plot the arrow replaces the editing cursor, except while a press is held, when
    // the pointer may stray during a drag.
    if (!m_pressed && (pos.x() < 0 || pos.x() > width() || pos.y() < 0 || pos.y() > height() - m_border))
        cursor = QCursor(Qt::ArrowCursor);
    setCursor(cursor);
}
