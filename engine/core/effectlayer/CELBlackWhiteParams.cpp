/*
 * Resets, reads and writes the six colour weights and the tint of a black and white layer. The
 * weights go through one table that ties a JSON key to a member and its default, so the three
 * methods cannot differ in keys. The tint is handled separately.
 */
#include "CELBlackWhiteParams.h"

namespace {
// Percent of a family's channel in the grey.
constexpr double kMinWeight = -200.0;
constexpr double kMaxWeight = 300.0;
struct Weight {
    const char *key;
    double CELBlackWhiteParams::*member;
    double def;
};
const Weight kWeights[] = {
    {"reds", &CELBlackWhiteParams::reds, 40},       {"yellows", &CELBlackWhiteParams::yellows, 60},
    {"greens", &CELBlackWhiteParams::greens, 40},   {"cyans", &CELBlackWhiteParams::cyans, 60},
    {"blues", &CELBlackWhiteParams::blues, 20},     {"magentas", &CELBlackWhiteParams::magentas, 80},
};
} // namespace

CELBlackWhiteParams::CELBlackWhiteParams()
    : CEffectLayerParams(EL_BlackWhite, true)
{
    // tintColor has no default in the header, so it gets its first value here.
    resetMembers();
}

void CELBlackWhiteParams::resetMembers()
{
    for (const Weight &w : kWeights)
        this->*w.member = w.def;
    tint = false;
    tintColor = QColor(225, 211, 179);
}

void CELBlackWhiteParams::readMembers(const QJsonObject &obj)
{
    // A missing weight falls back to the table's default, not to the member's present value as the
    // tint does.
    for (const Weight &w : kWeights)
        this->*w.member = readNumber(obj, QLatin1String(w.key), w.def, kMinWeight, kMaxWeight);
    tint = readBool(obj, QStringLiteral("tint"), tint);
    tintColor = parseArgbHex(readString(obj, QStringLiteral("tint_color"), QString()), tintColor);
}

void CELBlackWhiteParams::writeMembers(QJsonObject &obj) const
{
    for (const Weight &w : kWeights)
        obj.insert(QLatin1String(w.key), this->*w.member);
    obj.insert(QStringLiteral("tint"), tint);
    obj.insert(QStringLiteral("tint_color"), QLatin1Char('#') + argbHex(tintColor));
}
