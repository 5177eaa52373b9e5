#pragma once

#include "CBaseObject.h"

#include <QVector>

class QPainter;

// Common ground of the drawn kinds: points kept in the space they were drawn in (the
// design rectangle) and mapped onto the frame, so moving or resizing the frame moves or
// scales the drawing while stroke widths stay in page pixels. Creation by drag: the press
// and release (or every point of a stroke) decide the frame; a click makes nothing.
class CVectorObject : public CBaseObject
{
    Q_OBJECT

public:
    static constexpr int kMaxPenWidth = 1000;

    CVectorObject(int type, int subType, IVdPage *page);

    QRectF boundingRect() const override;
    void drawContent(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void drawOverPicture(QPainter *painter, QWidget *widget) override;
    QPainterPath shapeClient() const override;
    QPainterPath getClientPath() const override { return shapeClient(); }
    bool isEmpty() const override;
    QImageEx getImage() override;

    bool save(QDataStream &stream) override;
    bool load(QDataStream &stream) override;
    bool saveJson(QJsonObject &json) override;
    bool loadJson(QJsonObject &json) override;

    // Points in design space (item coordinates at creation).
    QVector<QPointF> points() const { return m_points; }
    QRectF designRect() const { return m_design; }
    // Gives the drawing its points; the frame is fitted around them (page coordinates).
    void setPagePoints(const QVector<QPointF> &pagePoints);

    // The map form of the attributes, from the kind's getAllAttributes(QVariantMap &).
    QVariantMap getAllAttributes() override;
    using CBaseObject::getAllAttributes;

    // Pen with the width clamped to 0..kMaxPenWidth and unknown styles drawn solid.
    static QPen sanePen(const QPen &pen);

protected:
    // The outline in design space; closed kinds close it.
    virtual QPainterPath outline() const = 0;
    // Draws the content in item coordinates; onView is false for renders and exports.
    virtual void drawShape(QPainter *painter, bool onView);
    // What a view shows over the page's picture (editing marks), in item coordinates.
    virtual void drawViewMarks(QPainter *painter) { Q_UNUSED(painter) }
    virtual double strokeMargin() const;
    // True for kinds that follow the whole drag (strokes), false for press-to-release frames.
    virtual bool followsDrag() const { return false; }
    virtual bool keepsSquare(Qt::KeyboardModifiers modifiers) const { return modifiers & Qt::ShiftModifier; }
    // The page points the drag from `from` to `to` gives so far; none while it spans less
    // than a pixel or holds a point out of range.
    QVector<QPointF> dragOutline(QPointF from, QPointF to, Qt::KeyboardModifiers modifiers) const;
    // Called once the drag gave the points (design space = item space).
    virtual void dragFinished() {}
    // Kind data after the base data and the points.
    virtual void saveBody(QDataStream &) const {}
    virtual bool loadBody(QDataStream &) { return true; }
    virtual bool hasFill() const { return false; }
    virtual QBrush fillBrush() const;

    virtual QTransform designToClient() const;
    QPainterPath mapped(const QPainterPath &designPath) const { return designToClient().map(designPath); }
    // pen_color, pen_width and pen_style.
    void penAttributes(QVariantMap &attributes) const;
    bool applyPenAttributes(const QVariantMap &attributes);
    void strokeAndFill(QPainter *painter, const QPainterPath &itemPath, bool closed) const;

    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

    QVector<QPointF> m_points;
    QRectF m_design;
    // Page points of the running drag.
    QVector<QPointF> m_dragPoints;

private:
    bool readBody(QDataStream &stream);
};
