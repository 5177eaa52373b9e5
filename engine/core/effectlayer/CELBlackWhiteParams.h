/*
 * Holds the settings as public members, which the table of member pointers in the source file
 * needs in order to reach the weights.
 */
#pragma once

#include "CEffectLayerParams.h"
#include <QColor>

// Black and white (1016): channel weights and an optional tint.
class CELBlackWhiteParams : public CEffectLayerParams
{
public:
    CELBlackWhiteParams();

    // These defaults repeat the table's, which the constructor applies over them; change both
    // together.
    double reds = 40;
    double yellows = 60;
    double greens = 40;
    double cyans = 60;
    double blues = 20;
    double magentas = 80;
    bool tint = false;
    QColor tintColor;

protected:
    void resetMembers() override;
    void readMembers(const QJsonObject &obj) override;
    void writeMembers(QJsonObject &obj) const override;
};
