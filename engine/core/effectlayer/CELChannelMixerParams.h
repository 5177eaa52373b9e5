#pragma once

#include "CEffectLayerParams.h"

#include <QByteArray>
#include <QVector>

// Channel mixer (1018), read from documents of other programs: each output channel (red,
// green, blue) a sum of the input channels in percent plus a constant; a monochrome mixer
// gives every channel the first row. `fileBlock` is the layer's settings as its file holds them.
class CELChannelMixerParams : public CEffectLayerParams
{
public:
    // Red, green, blue shares and the constant of one output channel.
    static constexpr int RowSize = 4;
    static constexpr int Rows = 3;

    CELChannelMixerParams();

    bool monochrome = false;
    // Rows * RowSize numbers, output red first.
    QVector<double> matrix;
    QByteArray fileBlock;

protected:
    void resetMembers() override;
    void readMembers(const QJsonObject &obj) override;
    void writeMembers(QJsonObject &obj) const override;
};
