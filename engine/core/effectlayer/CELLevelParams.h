/*
 * Settings for a levels adjustment, where one index means the same channel in all five arrays. The
 * drawing code takes the first four indexes.
 */
#pragma once

#include "CEffectLayerParams.h"

// Levels (1000). Arrays hold composite, three colour channels and grey/black.
class CELLevelParams : public CEffectLayerParams
{
public:
    CELLevelParams();

    static constexpr int ChannelCount = 5;

    bool clampInput = false;
    bool clampOutput = false;
    QVector<double> gamma;
    QVector<double> lowInput;
    QVector<double> highInput;
    QVector<double> lowOutput;
    QVector<double> highOutput;

protected:
    void resetMembers() override;
    void readMembers(const QJsonObject &obj) override;
    void writeMembers(QJsonObject &obj) const override;
};
