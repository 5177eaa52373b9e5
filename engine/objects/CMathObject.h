#pragma once

#include "CVectorObject.h"
#include "EngineCodes.h"

// A sign-tool shape (type 10310): one of the shape kinds drawn in its frame, or a polygon
// of given points (kind 50).
class CMathObject : public CVectorObject
{
    Q_OBJECT

public:
    static constexpr int kType = ObjectType::MathObject;
    static constexpr int kPolygonKind = 50;
    static constexpr int kRectangleKind = 1;
    // Default and special-property codes.
    static constexpr int kKindCode = 5002;
    static constexpr int kPolygonCode = 5004;
    static constexpr int kPenColorCode = 5006;
    static constexpr int kPenWidthCode = 5007;
    static constexpr int kPenStyleCode = 5008;
    static constexpr int kFillOnCode = 5009;
    static constexpr int kFillColorCode = 5010;

    explicit CMathObject(int subType, IVdPage *page = nullptr);

    int kind() const { return m_kind; }
    void setKind(int kind);
    // The kind at a place of the sign tool's list, -1 where the place is no kind.
    static int kindOfIndex(int index);
    static int indexOfKind(int kind);
    // The codes a default of this kind is read from.
    static bool readsDefault(int code);

    QColor fillColor() const;
    void setFillColor(const QColor &color);
    bool isFillEnabled() const { return m_fill.isFillEnable(); }
    void setFillEnabled(bool enabled);

    bool getAllAttributes(QVariantMap &attributes) override;
    using CVectorObject::getAllAttributes;
    bool setAllAttributes(const QVariantMap &attributes, bool commit) override;
    bool SetSpecialProperty(int code, QDataStream &stream, bool flag) override;
    using CBaseObject::SetSpecialProperty;

protected:
    QPainterPath outline() const override;
    bool hasFill() const override;
    void saveBody(QDataStream &stream) const override;
    bool loadBody(QDataStream &stream) override;
    bool takePolygon(QDataStream &stream);
    bool isOpenKind() const;
    // Pen and fill defaults of the framework for objects of objType.
    void takePenAndFillDefaults(int objType);

    int m_kind = kRectangleKind;
};
