/*
 * Holds the settings of a levels adjustment and carries them to and from JSON. The constructor
 * fills the arrays through resetMembers, so reading starts from a full neutral set and hands each
 * current value over as the fallback. Numbers are bounded on reading, while writing emits the
 * members as they stand.
 */
#include "CELLevelParams.h"
#include "EffectLimits.h"

namespace {
using EffectLimits::kLevelMax;
using EffectLimits::kMinGamma;
using EffectLimits::kMaxGamma;
} // namespace

CELLevelParams::CELLevelParams()
    : CEffectLayerParams(EL_Level, true)
{
    resetMembers();
}

void CELLevelParams::resetMembers()
{
    clampInput = false;
    clampOutput = false;
    // Gamma 1 with input and output both spanning 0 to 255 describes a straight line, so these
    // defaults are the neutral setting.
    gamma = QVector<double>(ChannelCount, 1.0);
    lowInput = QVector<double>(ChannelCount, 0.0);
    highInput = QVector<double>(ChannelCount, 255.0);
    lowOutput = QVector<double>(ChannelCount, 0.0);
    highOutput = QVector<double>(ChannelCount, 255.0);
}

void CELLevelParams::readMembers(const QJsonObject &obj)
{
    clampInput = readBool(obj, QStringLiteral("clamp_input"), clampInput);
    clampOutput = readBool(obj, QStringLiteral("clamp_output"), clampOutput);
    // Gamma has bounds of its own; the four level arrays share 0 to kLevelMax.
    gamma = readNumbers(obj, QStringLiteral("gamma"), gamma, kMinGamma, kMaxGamma);
    lowInput = readNumbers(obj, QStringLiteral("low_input"), lowInput, 0, kLevelMax);
    highInput = readNumbers(obj, QStringLiteral("high_input"), highInput, 0, kLevelMax);
    lowOutput = readNumbers(obj, QStringLiteral("low_output"), lowOutput, 0, kLevelMax);
    highOutput = readNumbers(obj, QStringLiteral("high_output"), highOutput, 0, kLevelMax);
}

void CELLevelParams::writeMembers(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("clamp_input"), clampInput);
    obj.insert(QStringLiteral("clamp_output"), clampOutput);
    obj.insert(QStringLiteral("gamma"), numbersToJson(gamma));
    obj.insert(QStringLiteral("low_input"), numbersToJson(lowInput));
    obj.insert(QStringLiteral("high_input"), numbersToJson(highInput));
    obj.insert(QStringLiteral("low_output"), numbersToJson(lowOutput));
    obj.insert(QStringLiteral("high_output"), numbersToJson(highOutput));
}
