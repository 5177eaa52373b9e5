#pragma once

#include "CVectorObject.h"
#include "EngineCodes.h"

// A straight line from press to release (types 1100 line, 1150 simple line, 1151 arrow
// line) with optional heads at either end, sized by the width. The arrow line always has
// an end head.
class CLineObject : public CVectorObject
{
    Q_OBJECT

public:
    static constexpr int kLineType = ObjectType::Line;
    static constexpr int kSimpleLineType = ObjectType::SimpleLine;
    static constexpr int kArrowLineType = ObjectType::ArrowLine;
    enum Head { NoHead, FilledTriangle, OpenArrow, Circle, Square, Diamond, HeadCount };
    // Default codes.
    static constexpr int kKindCode = 101;
    static constexpr int kColorCode = 102;
    static constexpr int kWidthCode = 103;
    static constexpr int kStyleCode = 104;
    static constexpr int kHeadsCode = 105;

    CLineObject(int type, int createArg, IVdPage *page = nullptr);

    static bool readsDefault(int code) { return code >= kKindCode && code <= kHeadsCode; }
    int beginHead() const { return m_begin; }
    int endHead() const { return m_end; }
    void setHeads(int begin, int end);

    bool getAllAttributes(QVariantMap &attributes) override;
    using CVectorObject::getAllAttributes;
    bool setAllAttributes(const QVariantMap &attributes, bool commit) override;

protected:
    QPainterPath outline() const override;
    void drawShape(QPainter *painter, bool onView) override;
    double strokeMargin() const override;
    void saveBody(QDataStream &stream) const override;
    bool loadBody(QDataStream &stream) override;

private:
    double headSize() const;
    void drawHead(QPainter *painter, int head, QPointF tip, QPointF from) const;

    int m_lineKind = 0;
    int m_begin = NoHead;
    int m_end = NoHead;
};
