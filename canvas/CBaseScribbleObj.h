/*
 * Declares a stroke object that collects points while it is drawn and afterwards holds them
 * relative to its own frame. The outline is what gets painted and rebuilt, the reference points
 * and size are what resizing starts from, and the stamp members matter to the art pen. Mouse
 * input, loading and resizing all go through addTrackingPoint() and rebuildFromPoints(), which
 * keep these members matched to the base's tracking points.
 */
#pragma once

#include "CBaseObject.h"
#include "EngineCodes.h"

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QSize>
#include <QVector>

#include <memory>

class CStampPlacer;
class QGraphicsSceneMouseEvent;

// Free-hand stroke drawn by dragging: a polyline (subtype 108), an art-pen stroke of
// stamp images (103) or a transient stroke (107).
class CBaseScribbleObj : public CBaseObject
{
public:
    static constexpr int kType = ObjectType::BaseScribble;

    CBaseScribbleObj(int createArg, bool flag, QGraphicsItem *parent, IVdPage *page);
    // Defined in the .cpp, where CStampPlacer is a complete type, as the unique_ptr needs for
    // deleting it.
    ~CBaseScribbleObj() override;

    QString getObjName() const { return QStringLiteral("base Scribble Object"); }
    void setScribbleSubType(int subType);
    void rebuildFromPoints();

    QList<QImage> stampImages() const { return m_stampImages; }
    void setStampImages(const QList<QImage> &images);
    QSize stampSize() const { return m_stampSize; }
    // Null until the subtype has been set to the art pen once; the object keeps ownership.
    const CStampPlacer *stampPlacer() const { return m_stampPlacer.get(); }
    const QVector<QPointF> &referencePoints() const { return m_referencePoints; }
    QSizeF referenceSize() const { return m_referenceSize; }
    QPolygonF outlinePolygon() const { return m_outline; }
    // The offset the last rebuild took off the points, in the coordinates they had before it.
    QPointF origin() const { return QPointF(m_originX, m_originY); }
    QPainterPath outlinePath() const { return m_outlinePath; }
    QPainterPath regionPath() const { return m_regionPath; }

    // Graphics item
    QRectF boundingRect() const override;
    void drawContent(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    int type() const override { return UserType + kType; }

    // Root side
    bool addTrackingPoint(int x, int y) override;
    void paintContent(QPainter *painter);
    void onCreateFinished(bool byUser) override;
    bool canDo(int op) const override;
    void destroy() override;
    void setMirror(bool mirror, bool withUndo) override;
    void setFlip(bool flip, bool withUndo) override;
    void setSize(QSizeF size, bool withUndo, bool scaleContent) override;
    bool GetSpecialProperty(int code, QDataStream &stream) override;
    bool SetSpecialProperty(int code, QDataStream &stream, bool flag) override;
    using CBaseObject::SetSpecialProperty;
    void mouseDoubleClickEvent_root(QGraphicsSceneMouseEvent *event);
    void mousePressEvent_root(QGraphicsSceneMouseEvent *event);
    void mouseMoveEvent_root(QGraphicsSceneMouseEvent *event);
    void mouseReleaseEvent_root(QGraphicsSceneMouseEvent *event);
    bool contains_root(const QPointF &point) const;
    bool save(QDataStream &stream) override;
    bool load(QDataStream &stream) override;
    bool saveJson(QJsonObject &json) override;
    bool loadJson(QJsonObject &json) override;
    void regenRegionShape(QGraphicsItem *item) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    QPoint itemPoint(const QGraphicsSceneMouseEvent *event) const;
    void recordPoint(const QPoint &p, bool pressed, bool released);
    void rebuildStampPath();
    void drawStroke(QPainter *painter, bool antialias);
    void finishGeometry();
    void addLoadedPoints(const QVector<QPointF> &points);

    // The points as they stood when the stroke was finished or loaded. With fewer than two of them
    // setSize() does nothing.
    QVector<QPointF> m_referencePoints;
    QSizeF m_referenceSize;
    // The same stroke as the base's tracking points, but it keeps its old content after those are
    // cleared, until the next point comes in.
    QPolygonF m_outline;
    // End of the previous drag step, from which the next repaint area is measured.
    QPoint m_lastPoint;
    // What the running stroke covers so far (item coordinates), inside the item's bounds
    // until the release fits the frame to the stroke.
    QRectF m_liveBounds;
    double m_originX = 0.0;
    double m_originY = 0.0;
    // Largest width and largest height among the stamp images; half of it is the margin around the
    // points.
    QSize m_stampSize;
    std::unique_ptr<CStampPlacer> m_stampPlacer;
    QList<QImage> m_stampImages;
    // Outline of the placed stamps, built only when there is a placer; hit testing of an
    // unselected art-pen stroke uses it.
    QPainterPath m_outlinePath;
    QPainterPath m_regionPath;
};
