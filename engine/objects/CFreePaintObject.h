#pragma once

#include "CVectorObject.h"
#include "EngineCodes.h"

// A free-paint stroke (type 2230) in one of three brush styles: hair (thins where the
// hand moved fast), marker (flat and translucent) or colour wash (soft and overlapping).
class CFreePaintObject : public CVectorObject
{
    Q_OBJECT

public:
    static constexpr int kType = ObjectType::FreePaint;
    static constexpr int kStyleCode = 101;
    enum Style { Hair = 1, Marker = 2, ColourWash = 3 };

    explicit CFreePaintObject(int createArg, IVdPage *page = nullptr);

    int brushStyle() const { return m_style; }
    void setBrushStyle(int style);

protected:
    QPainterPath outline() const override;
    void drawShape(QPainter *painter, bool onView) override;
    bool followsDrag() const override { return true; }
    bool keepsSquare(Qt::KeyboardModifiers) const override { return false; }
    void saveBody(QDataStream &stream) const override;
    bool loadBody(QDataStream &stream) override;

private:
    int m_style = Hair;
};
