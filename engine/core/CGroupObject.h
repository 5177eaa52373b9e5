#pragma once

#include "CBaseObject.h"
#include "EngineCodes.h"

// A layer group (type 1010). Its item stays at the page origin so members keep page
// coordinates; its geometry is the bounds of its members.
class CGroupObject : public CBaseObject
{
    Q_OBJECT

public:
    static constexpr int kType = ObjectType::Group;

    explicit CGroupObject(IVdPage *page = nullptr, QGraphicsItem *parent = nullptr);
    ~CGroupObject() override;

    // The member list, bottom first; the page keeps it.
    QList<CVDRootObject *> &childList() { return m_children; }
    void appendChildInternal(CVDRootObject *child);

    bool isGroup() const override { return true; }
    QList<CVDRootObject *> getChildObjects(int mode) const override;
    bool isEmpty() const override { return m_children.isEmpty(); }
    QPointF getPos() const override;
    void setPos(QPointF pos, bool withUndo) override;
    QSizeF getSize() const override;
    QRectF getRotateObjPos() const override;
    // The members' bounds (the item stays at the origin), so the frame and its handles
    // sit around the members.
    QRectF getClientRect() const override;
    QRectF boundingRect() const override;
    void drawContent(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void setBelongPage(IVdPage *page) override;

    bool save(QDataStream &stream) override;
    bool load(QDataStream &stream) override;
    bool saveJson(QJsonObject &json) override;
    bool loadJson(QJsonObject &json) override;

protected:
    void applyGeometry() override;

private:
    QRectF membersBounds() const;
    void clearChildren();

    QList<CVDRootObject *> m_children;
};
