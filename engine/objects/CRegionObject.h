#pragma once

#include "CVectorObject.h"
#include "EngineCodes.h"

// A magic-pen region (type 11500, subtype 13003): a translucent red stroke whose outline
// marks the area to work on.
class CRegionObject : public CVectorObject
{
    Q_OBJECT

public:
    static constexpr int kType = ObjectType::SvgObject;
    static constexpr int kSubType = ObjectType::Region;
    static constexpr int kOutlineCode = 20011;
    static constexpr int kDefaultWidth = 50;

    explicit CRegionObject(int createArg, IVdPage *page = nullptr);

    // The stroked outline in page coordinates.
    QPainterPath pageOutline() const;
    bool GetSpecialProperty(int code, QDataStream &stream) override;

protected:
    QPainterPath outline() const override;
    void drawShape(QPainter *painter, bool onView) override;
    bool followsDrag() const override { return true; }
    bool keepsSquare(Qt::KeyboardModifiers) const override { return false; }
};
