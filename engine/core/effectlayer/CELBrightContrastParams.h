#pragma once

#include "CEffectLayerParams.h"

// Brightness and contrast (1001), each nominally -127 to 127 by this application's own
// formula; a layer read from a PSD keeps the file's values and draws by the file's formula.
class CELBrightContrastParams : public CEffectLayerParams
{
public:
    enum Formula { OwnFormula = 0, FileLegacyFormula = 1, FileCurrentFormula = 2 };

    CELBrightContrastParams();

    double bright = 0;
    double contrast = 0;
    int formula = OwnFormula;

protected:
    void resetMembers() override;
    void readMembers(const QJsonObject &obj) override;
    void writeMembers(QJsonObject &obj) const override;
};
