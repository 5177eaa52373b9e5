#pragma once

#include "CEffectLayerParams.h"

// Hue and saturation (1006). Each record is seven numbers: hue range left
// min, left max, right min, right max, then hue, saturation, lightness.
// Record 0 is the master, 1-6 reds, yellows, greens, cyans, blues, magentas.
class CELHslAdjustParams : public CEffectLayerParams
{
public:
    CELHslAdjustParams();

    static constexpr int ValueCount = 7;
    static constexpr int RangeCount = 7;

    bool colorize = false;
    QVector<double> paramDataColorize;
    QVector<QVector<double>> paramData;

protected:
    void resetMembers() override;
    void readMembers(const QJsonObject &obj) override;
    void writeMembers(QJsonObject &obj) const override;
};
