#pragma once

#include "CEffectLayerParams.h"

#include <QByteArray>
#include <QString>

// Gradient map (1019), read from documents of other programs: each pixel takes the colour
// its lightness reaches along the gradient. `fileBlock` is the layer's settings as its file
// holds them.
class CELGradientMapParams : public CEffectLayerParams
{
public:
    CELGradientMapParams();

    // JSON text of [{"position", "color"}], as a gradient fill's.
    QString stops;
    bool reverse = false;
    bool dither = false;
    // Newer files place a pixel along the gradient by its lightness in linear light.
    bool linearLight = false;
    QByteArray fileBlock;

protected:
    void resetMembers() override;
    void readMembers(const QJsonObject &obj) override;
    void writeMembers(QJsonObject &obj) const override;
};
