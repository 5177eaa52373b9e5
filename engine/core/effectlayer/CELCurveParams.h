#pragma once

#include "CEffectLayerParams.h"
#include <QList>
#include <QPoint>

// Curves (1003): key nodes in levels (0-255), one list per channel.
class CELCurveParams : public CEffectLayerParams
{
public:
    CELCurveParams();

    static constexpr int MaxChannels = 5;

    int channelCount = MaxChannels;
    // Always MaxChannels lists, each sorted by x with at least two nodes.
    QList<QList<QPoint>> points;
    // Whether the nodes are joined as layered files join them (a natural cubic spline) rather
    // than by the editor's own monotone curve.
    bool natural = false;

protected:
    void resetMembers() override;
    void readMembers(const QJsonObject &obj) override;
    void writeMembers(QJsonObject &obj) const override;
};
