#include "CELHslAdjustParams.h"

namespace {

// Hue ranges of the six colour families (reds, yellows, greens, cyans,
// blues, magentas), in degrees.
const double kRanges[6][4] = {
    {315, 345, 15, 45}, {15, 45, 75, 105}, {75, 105, 135, 165},
    {135, 165, 195, 225}, {195, 225, 255, 285}, {255, 285, 315, 345},
};

// Bounds of the seven values of a row: the hue range in degrees, then the
// hue shift (0..360 when colorizing), saturation and lightness in percent.
const double kValueBounds[CELHslAdjustParams::ValueCount][2] = {
    {0, 360}, {0, 360}, {0, 360}, {0, 360}, {-180, 360}, {-100, 100}, {-100, 100},
};

QVector<double> bounded(QVector<double> values)
{
    for (int i = 0; i < values.size() && i < CELHslAdjustParams::ValueCount; ++i)
        values[i] = qBound(kValueBounds[i][0], values.at(i), kValueBounds[i][1]);
    return values;
}

QString dataKey(int index)
{
    return QStringLiteral("param_data_%1").arg(index);
}

} // namespace

CELHslAdjustParams::CELHslAdjustParams()
    : CEffectLayerParams(EL_HslAdjust, true)
{
    resetMembers();
}

void CELHslAdjustParams::resetMembers()
{
    colorize = false;
    paramDataColorize = QVector<double>(ValueCount, 0.0);
    paramData = QVector<QVector<double>>(RangeCount, QVector<double>(ValueCount, 0.0));
    for (int i = 1; i < RangeCount; ++i) {
        for (int j = 0; j < 4; ++j)
            paramData[i][j] = kRanges[i - 1][j];
    }
}

void CELHslAdjustParams::readMembers(const QJsonObject &obj)
{
    colorize = readBool(obj, QStringLiteral("colorize"), colorize);
    paramDataColorize = bounded(readNumbers(obj, QStringLiteral("param_data_colorize"), paramDataColorize));
    for (int i = 0; i < RangeCount; ++i)
        paramData[i] = bounded(readNumbers(obj, dataKey(i), paramData.at(i)));
}

void CELHslAdjustParams::writeMembers(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("colorize"), colorize);
    obj.insert(QStringLiteral("param_data_colorize"), numbersToJson(paramDataColorize));
    for (int i = 0; i < RangeCount; ++i)
        obj.insert(dataKey(i), numbersToJson(paramData.value(i, QVector<double>(ValueCount, 0.0))));
}
