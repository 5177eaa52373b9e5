/*
 * Declares the pen stroke item and the state it keeps while being drawn and afterwards. The same
 * points are held in several forms: integer tracking points in the base class, m_outline for live
 * drawing, and m_strokePoints with m_controlList for the curve. addTrackingPoint() extends them
 * together and clearStroke() empties them together, so changing one alone breaks the stroke. The
 * input methods serve a stroke until onCreateFinished(); after that they do nothing, and mouse
 * events go to the base class.
 */
#pragma once

#include "CBaseObject.h"
#include "EngineCodes.h"
#include "LiveStrokeIndex.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QRect>
#include <QVector>

#include <memory>

class CStrokeSmoother;
class QGraphicsSceneMouseEvent;

// Smooth free-hand pen stroke: averaged input points joined by cubic Bezier segments.
class CVdScribbleObj : public CBaseObject
{
public:
    static constexpr int kType = ObjectType::BrushStroke;

    CVdScribbleObj(int createArg, bool flag, QGraphicsItem *parent, IVdPage *page);
    ~CVdScribbleObj() override;

    QString getObjName() const { return QStringLiteral("Scribble Object"); }
    bool getLastInputPoint(QPointF &point) const;
    void setScribbleSubType(int subType) { setSubType(subType); }
    // Needs the points to be in place already. On an unfinished stroke it may move the item and
    // renumber the points from its new origin.
    void rebuildFromPoints();

    // Call in the order press, moves, release. Positions are in scene coordinates and are
    // converted with getPos().
    void inputPress();
    void inputMove(QPointF scenePos);
    void inputRelease(QPointF scenePos);

    // Empty for strokes of three points or fewer, which are drawn from the outline instead.
    QPainterPath smoothedPath() const { return m_smoothPath; }
    QPolygonF outlinePolygon() const { return m_outline; }
    const QVector<QPointF> &strokePoints() const { return m_strokePoints; }
    // The start point followed by two controls and an end point for each curve.
    const QVector<QPointF> &controlList() const { return m_controlList; }
    const QVector<QPointF> &referencePoints() const { return m_referencePoints; }
    QSizeF referenceSize() const { return m_referenceSize; }
    QRect keptRect() const { return m_keptRect; }
    QPainterPath regionPath() const { return m_regionPath; }
    bool isDisabledHandle(int handle) const { return m_disabledHandles.contains(handle); }

    // Graphics item
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void drawContent(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    int type() const override { return UserType + kType; }

    // Root side
    bool addTrackingPoint(int x, int y) override;
    void paintContent(QPainter *painter);
    void onCreateFinished(bool byUser) override;
    bool canDo(int op) const override;
    void setMyPen(const QPen &pen, bool withUndo) override;
    void destroy() override;
    void setSize(QSizeF size, bool withUndo, bool scaleContent) override;
    bool SavePropertyForPlayback(QDataStream &stream) override;
    bool LoadPropertyForPlayback(QDataStream &stream) override;
    bool isSupportProperty(int code) const override;
    bool GetSpecialProperty(int code, QDataStream &stream) override;
    bool SetSpecialProperty(int code, QDataStream &stream, bool flag) override;
    using CBaseObject::SetSpecialProperty;
    bool DoPlaybackActionEx(int code, QDataStream &stream) override;
    void mouseDoubleClickEvent_root(QGraphicsSceneMouseEvent *event);
    void mousePressEvent_root(QGraphicsSceneMouseEvent *event);
    void mouseMoveEvent_root(QGraphicsSceneMouseEvent *event);
    void mouseReleaseEvent_root(QGraphicsSceneMouseEvent *event);
    bool contains_root(const QPointF &point) const;
    bool save(QDataStream &stream) override;
    bool load(QDataStream &stream) override;
    bool saveJson(QJsonObject &json) override;
    bool loadJson(QJsonObject &json) override;
    bool motionCanBePath() const override { return m_motionPathFlag; }
    QPainterPath getMotionPath();
    void regenMotionPath();
    void regenRegionShape(QGraphicsItem *item) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void recordPoint(QPointF p, bool pressed, bool released);
    void appendSmoothPoint(int x, int y);
    void buildSmoothPath();
    void clearStroke();
    void finishGeometry();
    void addPointList(const QVector<QPoint> &points, bool finish);
    void addLoadedPoints(const QVector<QPointF> &points);
    // Handles and codes a stroke of one point or none does without.
    void setDotRestrictions(bool dot);
    // `exposed` (item coordinates) limits a stroke still being drawn to what it reaches.
    void drawStroke(QPainter *painter, const QRectF &exposed = QRectF());
    // Returns false when nothing was drawn, and the caller must then draw the whole line.
    bool drawLiveNear(QPainter *painter, const QPen &pen, const QRectF &exposed);
    // While drawing: from the last smoothed point to where the release would end the
    // stroke now, so that the line reaches the pointer while it rests.
    QPolygonF liveTail() const;
    void writePoints(QDataStream &stream) const;
    double halfPen() const;

    // Points and size as they were when the geometry was last finished. setSize() scales from
    // these and does not update them.
    QVector<QPointF> m_referencePoints;
    QSizeF m_referenceSize;
    QPainterPath m_smoothPath;
    QPolygonF m_outline;
    // Raw input relative to the item's position, before averaging; it starts with (0,0) from the
    // press.
    QPolygonF m_input;
    // How far rebuildFromPoints() last shifted the points; playback subtracts it from recorded
    // positions.
    double m_originX = 0.0;
    double m_originY = 0.0;
    bool m_playbackRunning = false;
    QVector<QPointF> m_strokePoints;
    QVector<QPointF> m_controlList;
    std::unique_ptr<CStrokeSmoother> m_smoother;
    bool m_smoothingOn = true;
    // True once the smoother's closing segment is in m_controlList, so that repeated rebuilds do
    // not add it twice.
    bool m_finishAppended = false;
    QRect m_keptRect;
    // Set when a long stroke switches to fixed, very large bounds, after which m_liveBounds no
    // longer grows with the pointer.
    bool m_largeBounds = false;
    QRectF m_liveBounds;
    // The live tail as the last move left it, and the item area it was drawn over.
    QPolygonF m_tail;
    QRectF m_tailArea;
    bool m_motionPathFlag = true;
    QPainterPath m_regionPath;
    // Finds the parts of m_outline near an exposed rectangle. It must be cleared along with the
    // outline and updated before each query.
    LiveStrokeIndex m_liveIndex;
};
