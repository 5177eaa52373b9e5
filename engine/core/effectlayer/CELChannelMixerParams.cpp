/*
 * Resets, reads and writes a channel mixer's matrix, its monochrome flag and the raw settings
 * block, which is kept as base64 text in the JSON.
 */
#include "CELChannelMixerParams.h"

namespace {
// Shares and constants run from -200 % to 200 %.
constexpr double kMaxShare = 200.0;
// Three rows of four: each output takes 100 % of its own input and no constant. Green's own share
// is at index 1 * 4 + 1 = 5.
const QVector<double> kIdentity{100, 0, 0, 0, 0, 100, 0, 0, 0, 0, 100, 0};
} // namespace

CELChannelMixerParams::CELChannelMixerParams()
    : CEffectLayerParams(EL_ChannelMixer, true)
{
    resetMembers();
}

void CELChannelMixerParams::resetMembers()
{
    monochrome = false;
    matrix = kIdentity;
    fileBlock.clear();
}

void CELChannelMixerParams::readMembers(const QJsonObject &obj)
{
    monochrome = readBool(obj, QStringLiteral("monochrome"), monochrome);
    matrix = readNumbers(obj, QStringLiteral("matrix"), kIdentity, -kMaxShare, kMaxShare);
    fileBlock = QByteArray::fromBase64(readString(obj, QStringLiteral("file_block"), QString()).toLatin1());
}

void CELChannelMixerParams::writeMembers(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("monochrome"), monochrome);
    obj.insert(QStringLiteral("matrix"), numbersToJson(matrix));
    obj.insert(QStringLiteral("file_block"), QString::fromLatin1(fileBlock.toBase64()));
}
