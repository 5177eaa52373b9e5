#pragma once

#include "CVectorObject.h"
#include "EngineCodes.h"

// A smart-pen stroke (type 1040): drawn free, and on release replaced by the clean line,
// rectangle, ellipse or triangle it was recognised as.
class CSmartPenObject : public CVectorObject
{
    Q_OBJECT

public:
    static constexpr int kType = ObjectType::SmartPen;
    // Its pen style is the shape pen's default.
    static constexpr int kStyleDefaultType = ObjectType::PenStyle;
    static constexpr int kStyleDefaultCode = 103;

    explicit CSmartPenObject(int createArg, IVdPage *page = nullptr);

    // The recognised kind, 0 while the stroke is kept as drawn.
    int recognizedKind() const { return m_recognized; }

protected:
    QPainterPath outline() const override;
    void drawShape(QPainter *painter, bool onView) override;
    bool followsDrag() const override { return true; }
    bool keepsSquare(Qt::KeyboardModifiers) const override { return false; }
    void dragFinished() override;
    void saveBody(QDataStream &stream) const override;
    bool loadBody(QDataStream &stream) override;

private:
    int m_recognized = 0;
};
