/*
 * Resets, reads and writes nine tone shifts and the luminosity flag of a colour balance layer. One
 * table pairs each JSON key with its member, and all three methods loop over it, so a new shift
 * needs a member and one row here.
 */
#include "CELColorBalanceParams.h"

namespace {
constexpr double kMaxShift = 100.0;
struct Field {
    const char *key;
    double CELColorBalanceParams::*member;
};
// The key strings are what stored documents hold; changing one makes older documents lose that
// shift.
const Field kFields[] = {
    {"cyan_shadows", &CELColorBalanceParams::cyanShadows},
    {"cyan_midtones", &CELColorBalanceParams::cyanMidtones},
    {"cyan_highlights", &CELColorBalanceParams::cyanHighlights},
    {"magenta_shadows", &CELColorBalanceParams::magentaShadows},
    {"magenta_midtones", &CELColorBalanceParams::magentaMidtones},
    {"magenta_highlights", &CELColorBalanceParams::magentaHighlights},
    {"yellow_shadows", &CELColorBalanceParams::yellowShadows},
    {"yellow_midtones", &CELColorBalanceParams::yellowMidtones},
    {"yellow_highlights", &CELColorBalanceParams::yellowHighlights},
};
} // namespace

CELColorBalanceParams::CELColorBalanceParams()
    : CEffectLayerParams(EL_ColorBalance, true)
{
}

void CELColorBalanceParams::resetMembers()
{
    for (const Field &f : kFields)
        this->*f.member = 0;
    preserveLuminosity = true;
}

void CELColorBalanceParams::readMembers(const QJsonObject &obj)
{
    // The fallback is 0 rather than the present value, so a missing key gives no shift whatever
    // the object held before. The flag below likewise falls back to true.
    for (const Field &f : kFields)
        this->*f.member = readNumber(obj, QLatin1String(f.key), 0, -kMaxShift, kMaxShift);
    preserveLuminosity = readBool(obj, QStringLiteral("preserve_luminosity"), true);
}

void CELColorBalanceParams::writeMembers(QJsonObject &obj) const
{
    for (const Field &f : kFields)
        obj.insert(QLatin1String(f.key), this->*f.member);
    obj.insert(QStringLiteral("preserve_luminosity"), preserveLuminosity);
}
