#pragma once

#include "CVectorObject.h"
#include "EngineCodes.h"

// A shape of the shape tool (type 11500, subtype 13002): one of sixteen shape types with
// the stroke and fill of the tool's attribute record. Pencil follows the drag; pencil,
// line, arc and angle are open and never filled.
class CSvgShapeObject : public CVectorObject
{
    Q_OBJECT

public:
    static constexpr int kType = ObjectType::SvgObject;
    static constexpr int kSubType = ObjectType::Shape;
    static constexpr int kTypeCount = 16;
    enum ShapeType { Rectangle, Parallelogram, Trapezoid, Oval, Pie, Bow, Arc, Pencil, Line, Angle, Triangle,
                     Pentagon, Hexagon, Star, Arrow, ArrowEx };
    // Attribute codes of the shape record exchange.
    static constexpr int kModeAttributeCode = 0;
    static constexpr int kShowOutlineCode = 1;
    static constexpr int kHideOutlineCode = 2;
    static constexpr int kStrokeRecordCode = 10002;
    static constexpr int kFillRecordCode = 10003;
    static constexpr int kRecordCode = 10005;
    static constexpr int kShapeToolMode = 4;

    CSvgShapeObject(int createArg, int shapeType, IVdPage *page = nullptr);

    int shapeType() const;
    // The type drawn: the stored one clamped to the known types.
    int drawnType() const { return qBound(0, shapeType(), kTypeCount - 1); }
    bool isClosed() const;
    QVariantMap record() const;
    // True while views show the editing outline.
    bool showsEditingOutline() const { return m_toolMode == kShapeToolMode && m_outlineShown; }

    bool getAllAttributes(QVariantMap &attributes) override;
    using CVectorObject::getAllAttributes;
    bool setAllAttributes(const QVariantMap &attributes, bool commit) override;
    bool GetAttribute(int code, QDataStream &stream) override;
    bool SetAttribute(int code, QDataStream &stream, bool withUndo) override;

    static QPen strokePen(const QVariantMap &record);

protected:
    QPainterPath outline() const override;
    void drawShape(QPainter *painter, bool onView) override;
    double strokeMargin() const override;
    bool followsDrag() const override { return drawnType() == Pencil; }
    bool keepsSquare(Qt::KeyboardModifiers modifiers) const override;
    bool hasFill() const override { return isClosed(); }
    QBrush fillBrush() const override;
    void saveBody(QDataStream &stream) const override;
    bool loadBody(QDataStream &stream) override;

private:
    bool applyRecord(int code, const QVariantMap &record, bool withUndo);

    QVariantMap m_record;
    int m_toolMode = 0;
    bool m_outlineShown = true;
};
