/*
 * Settings of a pattern fill: the texture file to tile, its angle and its scale.
 */
#pragma once

#include "CEffectLayerParams.h"
#include <QJsonValue>

// Pattern fill (1008).
class CELPatternParams : public CEffectLayerParams
{
public:
    CELPatternParams();

    QString textureid;
    double angle = 0;
    // In percent: 100 draws the tile at its own size.
    double scale = 100;
    QString texturefile;
    // Kept as the editor wrote it.
    QJsonValue textureInfo;

protected:
    void resetMembers() override;
    void readMembers(const QJsonObject &obj) override;
    void writeMembers(QJsonObject &obj) const override;
};
