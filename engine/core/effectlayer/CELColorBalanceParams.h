/*
 * Declares nine shifts and a flag, public so that the source file's table can reach the shifts
 * through member pointers.
 */
#pragma once

#include "CEffectLayerParams.h"

// Colour balance (1002): shifts -100 to 100 per tone range.
class CELColorBalanceParams : public CEffectLayerParams
{
public:
    CELColorBalanceParams();

    // The initial values equal those of resetMembers, and the constructor relies on them since it
    // does not reset.
    double cyanShadows = 0;
    double cyanMidtones = 0;
    double cyanHighlights = 0;
    double magentaShadows = 0;
    double magentaMidtones = 0;
    double magentaHighlights = 0;
    double yellowShadows = 0;
    double yellowMidtones = 0;
    double yellowHighlights = 0;
    bool preserveLuminosity = true;

protected:
    void resetMembers() override;
    void readMembers(const QJsonObject &obj) override;
    void writeMembers(QJsonObject &obj) const override;
};
