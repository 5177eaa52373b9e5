/*
 * Settings for shifting the ink amounts of nine colour families, one Cmyk per family.
 */
#pragma once

#include "CEffectLayerParams.h"

// Selective colour (1014): CMYK shifts per colour family, method 0
// relative, 1 absolute.
class CELSelectiveColorParams : public CEffectLayerParams
{
public:
    CELSelectiveColorParams();

    // FamilyCount stands last so that it equals 9; this order is also that of the JSON array.
    enum Family { Reds, Yellows, Greens, Cyans, Blues, Magentas, Whites, Neutrals, Blacks, FamilyCount };
    struct Cmyk {
        double c = 0;
        double m = 0;
        double y = 0;
        double k = 0;
    };

    int method = 0;
    QVector<Cmyk> colors;

protected:
    void resetMembers() override;
    void readMembers(const QJsonObject &obj) override;
    void writeMembers(QJsonObject &obj) const override;
};
