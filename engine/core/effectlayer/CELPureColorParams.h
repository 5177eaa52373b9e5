#pragma once

#include "CEffectLayerParams.h"
#include <QColor>

// Colour fill (1004); "color" is AARRGGBB hex without "#".
class CELPureColorParams : public CEffectLayerParams
{
public:
    CELPureColorParams();

    QColor color;
    // The bits per channel of the document the fill came from (kLightDepth: color is light).
    int depth = kByteDepth;
    // The colour as the page shows it.
    QColor shownColor() const { return shownColour(color, depth); }

protected:
    void resetMembers() override;
    void readMembers(const QJsonObject &obj) override;
    void writeMembers(QJsonObject &obj) const override;
};
