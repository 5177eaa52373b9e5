/*
 * Keeps the CMYK shifts of nine colour families and a method, and converts them to and from JSON.
 * resetMembers sizes the list to FamilyCount, which readMembers relies on because it assigns by
 * index.
 */
#include "CELSelectiveColorParams.h"
#include "EffectLimits.h"

#include <QJsonArray>

namespace {
using EffectLimits::kMaxPercent;
} // namespace

CELSelectiveColorParams::CELSelectiveColorParams()
    : CEffectLayerParams(EL_SelectiveColor, true)
{
    resetMembers();
}

void CELSelectiveColorParams::resetMembers()
{
    method = 0;
    colors = QVector<Cmyk>(FamilyCount);
}

void CELSelectiveColorParams::readMembers(const QJsonObject &obj)
{
    // Whatever is not 1 counts as method 0.
    method = readInt(obj, QStringLiteral("method"), method) == 1 ? 1 : 0;
    const QJsonArray arr = obj.value(QStringLiteral("colors")).toArray();
    // Entries past the ninth are ignored, and a shorter array leaves the later families as they
    // were.
    for (int i = 0; i < FamilyCount && i < arr.size(); ++i) {
        const QJsonObject c = arr.at(i).toObject();
        // A missing component falls back to 0, not to the family's current shift.
        colors[i].c = readNumber(c, QStringLiteral("c"), 0, -kMaxPercent, kMaxPercent);
        colors[i].m = readNumber(c, QStringLiteral("m"), 0, -kMaxPercent, kMaxPercent);
        colors[i].y = readNumber(c, QStringLiteral("y"), 0, -kMaxPercent, kMaxPercent);
        colors[i].k = readNumber(c, QStringLiteral("k"), 0, -kMaxPercent, kMaxPercent);
    }
}

void CELSelectiveColorParams::writeMembers(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("method"), method);
    QJsonArray arr;
    for (int i = 0; i < FamilyCount; ++i) {
        // value() gives a zero shift past the end, so nine entries are written even from a shorter
        // list.
        const Cmyk c = colors.value(i);
        arr.append(QJsonObject{{QStringLiteral("c"), c.c},
                               {QStringLiteral("m"), c.m},
                               {QStringLiteral("y"), c.y},
                               {QStringLiteral("k"), c.k}});
    }
    obj.insert(QStringLiteral("colors"), arr);
}
