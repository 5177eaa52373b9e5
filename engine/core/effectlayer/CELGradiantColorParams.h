#pragma once

#include "CEffectLayerParams.h"

// Gradient fill (1005); "colorInfos" holds the gradient itself.
class CELGradiantColorParams : public CEffectLayerParams
{
public:
    CELGradiantColorParams();

    double angle = 0;
    double scale = 100;
    double opacity = 100;
    int style = 0;
    // JSON text of [{"position", "color"}].
    QString stops;
    int type = 0;
    QString beginPos;
    QString endPos;
    double alpha = 255;

protected:
    void resetMembers() override;
    void readMembers(const QJsonObject &obj) override;
    void writeMembers(QJsonObject &obj) const override;
};
