#pragma once

#include "CBaseObject.h"

// The crop frame of canvas cutting: darkens everything outside its rectangle, shows
// rule-of-thirds lines and handles of the same screen size at every zoom. "objscale"
// leaves only the corner handles, "objlocksize" hides them all; the handle switches follow
// the locks, so that the page's drags grab only what shows.
class CCutterObj : public CBaseObject
{
    Q_OBJECT

public:
    static constexpr int Type = QGraphicsItem::UserType + 13007;

    CCutterObj(int type, bool flag);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    int type() const override { return Type; }
    void drawContent(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void paintContent(QPainter *painter);
    bool getAllAttributes(QVariantMap &attributes) override;
    QVariantMap getAllAttributes() override;
    bool setAllAttributes(const QVariantMap &attributes, bool commit) override;
    void mouseDoubleClickEvent_root(QGraphicsSceneMouseEvent *event) { mouseDoubleClickEvent(event); }
    bool scaleLocked() const { return m_scaleLocked; }
    bool sizeLocked() const { return m_sizeLocked; }

signals:
    void doubleClickEvent();
    // The frame moved or changed its size.
    void frameChanged();

protected:
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void applyGeometry() override;

private:
    void paintThirds(QPainter *painter, double w, double h);
    void paintHandles(QPainter *painter, float z, double w, double h);

    bool m_scaleLocked = false;
    bool m_sizeLocked = false;
};
