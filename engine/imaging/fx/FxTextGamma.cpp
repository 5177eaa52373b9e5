#include "FxTextGamma.h"

#include "FxTone.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Fx {

namespace {

constexpr int kFull = 255;
// Steps of the mixed value's table: finer than a level wherever the curve is steepest.
constexpr int kMixSteps = 4096;

// An 8-bit sRGB level's place in the text gamma (0..1), and the level of each step back.
struct TextGammaTables
{
    std::array<float, kFull + 1> toMix{};
    std::array<uchar, kMixSteps + 1> fromMix{};

    TextGammaTables()
    {
        for (int v = 0; v <= kFull; ++v)
            toMix[v] = float(std::pow(linearOfSrgb(v / double(kFull)), 1.0 / kTextMixGamma));
        for (int i = 0; i <= kMixSteps; ++i) {
            const double level = srgbOfLinear(std::pow(i / double(kMixSteps), kTextMixGamma)) * kFull;
            fromMix[i] = uchar(std::clamp(std::lround(level), 0L, long(kFull)));
        }
    }
};

const TextGammaTables &textGammaTables()
{
    static const TextGammaTables tables;
    return tables;
}

// A premultiplied channel's straight level.
int straightLevel(int premultiplied, int alpha)
{
    return std::min(kFull, (premultiplied * kFull + alpha / 2) / alpha);
}

QRgb overInGamma(QRgb below, QRgb source, const TextGammaTables &t)
{
    const int sourceAlpha = qAlpha(source);
    const int belowAlpha = qAlpha(below);
    if (sourceAlpha == kFull || belowAlpha == 0)
        return source;
    const float coverage = sourceAlpha / float(kFull);
    const float under = belowAlpha / float(kFull) * (1.0f - coverage);
    const float alpha = coverage + under;
    auto channel = [&](int s, int b) {
        const float mixed = (coverage * t.toMix[straightLevel(s, sourceAlpha)] + under * t.toMix[straightLevel(b, belowAlpha)])
                            / alpha;
        const int level = t.fromMix[std::clamp(int(std::lround(mixed * kMixSteps)), 0, kMixSteps)];
        return int(std::lround(level * alpha));
    };
    return qRgba(channel(qRed(source), qRed(below)), channel(qGreen(source), qGreen(below)),
                 channel(qBlue(source), qBlue(below)), int(std::lround(alpha * kFull)));
}

} // namespace

bool overInTextGamma(QImage &backdrop, const QImage &source)
{
    if (backdrop.size() != source.size() || backdrop.format() != QImage::Format_ARGB32_Premultiplied
        || source.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const TextGammaTables &tables = textGammaTables();
    for (int y = 0; y < backdrop.height(); ++y) {
        QRgb *out = reinterpret_cast<QRgb *>(backdrop.scanLine(y));
        const QRgb *in = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        for (int x = 0; x < backdrop.width(); ++x)
            if (qAlpha(in[x]) != 0)
                out[x] = overInGamma(out[x], in[x], tables);
    }
    return true;
}

QRgb overInTextGamma(QRgb backdrop, QRgb source)
{
    return qAlpha(source) == 0 ? backdrop : overInGamma(backdrop, source, textGammaTables());
}

} // namespace Fx
