#pragma once

#include "CMathObject.h"
#include "EngineCodes.h"
#include "IPathEditing.h"

// A Bezier path of the Bezier pen (type 10310, subtype 13001). While open its frame is the
// page and its anchors stay where they were put; once finished the frame fits the path,
// so moving or resizing the frame moves or scales it.
class CBezierPathObject : public CMathObject, public IPathEditing
{
    Q_OBJECT

public:
    static constexpr int kSubType = ObjectType::BezierPen;

    struct Anchor
    {
        QPointF at;
        QPointF in;
        QPointF out;
    };

    explicit CBezierPathObject(int createArg, IVdPage *page = nullptr);

    // Anchors in page coordinates.
    QVector<Anchor> pageAnchors() const;
    bool isClosed() const { return m_closed; }
    bool isEmpty() const override { return m_anchors.isEmpty(); }

    bool isPathOpen() const override { return m_open; }
    int anchorCount() const override { return m_anchors.size(); }
    void pathPress(QPointF pos, Qt::KeyboardModifiers modifiers, double tolerance) override;
    bool pathEditPress(QPointF pos, Qt::KeyboardModifiers modifiers, double tolerance) override;
    void pathMove(QPointF pos, Qt::KeyboardModifiers modifiers) override;
    void pathRelease(QPointF pos, Qt::KeyboardModifiers modifiers, bool recordStep) override;
    void endPath() override;
    int cursorAt(QPointF pos, Qt::KeyboardModifiers modifiers, double tolerance) const override;

    bool getAllAttributes(QVariantMap &attributes) override;
    using CMathObject::getAllAttributes;
    bool setAllAttributes(const QVariantMap &attributes, bool commit) override;
    bool SetAttribute(int code, QDataStream &stream, bool withUndo) override;

protected:
    QPainterPath outline() const override;
    void drawShape(QPainter *painter, bool onView) override;
    void drawViewMarks(QPainter *painter) override;
    bool hasFill() const override { return m_closed; }
    void saveBody(QDataStream &stream) const override;
    bool loadBody(QDataStream &stream) override;

private:
    enum Gesture { None, NewAnchor, CloseOnFirst, OnAnchor, OnHandleIn, OnHandleOut, OnSegment };

    QTransform designToClient() const override;
    QTransform designToPage() const;
    static QPainterPath pathOf(const QVector<Anchor> &anchors, bool closed);
    QPointF toDesign(QPointF page) const;
    void setPageAnchors(const QVector<Anchor> &anchors);
    // Refits the frame around the path given in page coordinates (finished paths only).
    void fitFrame(const QVector<Anchor> &anchors);
    int anchorNear(QPointF page, double tolerance) const;
    bool handleNear(QPointF page, double tolerance, int &index, bool &isOut) const;
    bool segmentNear(QPointF page, double tolerance, int &segment, double &t) const;

    QVector<Anchor> m_anchors; // design space
    bool m_open = true;
    bool m_closed = false;
    Gesture m_gesture = None;
    int m_index = -1;
    double m_t = 0.0;
    QPointF m_pressPos;
    bool m_dragged = false;
    QVariantMap m_before;
    // Attributes before a run of previews.
    QVariantMap m_beforePreview;
};
