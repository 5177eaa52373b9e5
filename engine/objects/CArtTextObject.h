#pragma once

#include "CBaseObject.h"

// Art text (type 10211): its lines as one outline that fills the frame, so the text
// stretches with it. Filled from the fill record (its colour "color" without one),
// outlined with the pen keys, with an optional shadow. The attributes live among the
// other parameters and are saved with them.
class CArtTextObject : public CBaseObject
{
    Q_OBJECT

public:
    static constexpr int kType = 10211;

    explicit CArtTextObject(IVdPage *page);

    // The outline in frame coordinates.
    QPainterPath outline() const;

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    QImageEx getImage() override;
    bool getAllAttributes(QVariantMap &attributes) override;
    QVariantMap getAllAttributes() override;
    bool setAllAttributes(const QVariantMap &attributes, bool commit) override;

private:
    void draw(QPainter *painter, bool onView) const;
};
