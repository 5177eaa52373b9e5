#include "BlendKernels.h"

#include "BlendKernelLanes.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <cmath>
#include <iterator>
#include <utility>

namespace BlendKernels {

namespace {

    using F4 = float __attribute__((vector_size(16)));
    using Rgb = RgbOf<float>;

    // Levels that sum to white in bytes may miss it by this much as floats.
    constexpr float kHardMixTie = 1e-6f;

    float burn(float b, float s)
    {
        if (b >= 1.0f)
            return 1.0f;
        if (s <= 0.0f)
            return 0.0f;
        return 1.0f - std::min(1.0f, (1.0f - b) / s);
    }

    float dodge(float b, float s)
    {
        if (b <= 0.0f)
            return 0.0f;
        if (s >= 1.0f)
            return 1.0f;
        return std::min(1.0f, b / (1.0f - s));
    }

    // Burn below the middle, dodge above; a black source gives black and a white one white
    // whatever lies below, as files draw it (their colour burn and dodge alone keep a white
    // or black backdrop).
    float vividLight(float b, float s)
    {
        if (s <= 0.0f)
            return 0.0f;
        if (s >= 1.0f)
            return 1.0f;
        return s < 0.5f ? burn(b, 2.0f * s) : dodge(b, 2.0f * (s - 0.5f));
    }

    constexpr bool isSeparable(Kernel k)
    {
        return k == Kernel::LinearBurn || k == Kernel::LinearLight || k == Kernel::VividLight || k == Kernel::PinLight
            || k == Kernel::HardMix || k == Kernel::Subtract || k == Kernel::Divide || k == Kernel::ColorBurn
            || k == Kernel::LinearDodge;
    }

    template <Kernel K>
    float separable(float b, float s)
    {
        if constexpr (K == Kernel::LinearBurn)
            return std::max(0.0f, b + s - 1.0f);
        else if constexpr (K == Kernel::LinearLight)
            return std::clamp(b + 2.0f * s - 1.0f, 0.0f, 1.0f);
        else if constexpr (K == Kernel::VividLight)
            return vividLight(b, s);
        else if constexpr (K == Kernel::PinLight)
            return s < 0.5f ? std::min(b, 2.0f * s) : std::max(b, 2.0f * s - 1.0f);
        else if constexpr (K == Kernel::HardMix)
            // A step where the two make white, but black stays black, as files draw it.
            return b > 0.0f && b + s >= 1.0f - kHardMixTie ? 1.0f : 0.0f;
        else if constexpr (K == Kernel::Subtract)
            return std::max(0.0f, b - s);
        else if constexpr (K == Kernel::Divide)
            return s <= 0.0f ? (b <= 0.0f ? 0.0f : 1.0f) : std::min(1.0f, b / s);
        else if constexpr (K == Kernel::ColorBurn)
            return burn(b, s);
        else if constexpr (K == Kernel::LinearDodge)
            return std::min(1.0f, b + s);
        else
            return s;
    }

    template <Kernel K, typename T>
    RgbOf<T> blend(const RgbOf<T> &b, const RgbOf<T> &s)
    {
        if constexpr (mixesWholeColours(K))
            return wholeColour<K>(b, s);
        else
            return {separable<K>(b.r, s.r), separable<K>(b.g, s.g), separable<K>(b.b, s.b)};
    }

    // lround(v · 255) of v clamped to 0–1 (halves away from zero; nothing for a NaN),
    // without the library call.
    int toByte(float v)
    {
        float x = pick(v < 0.0f, 0.0f, pick(1.0f < v, 1.0f, v)) * 255.0f;
        x = pick(x >= 0.0f, x, 0.0f);
        const int whole = int(x);
        return whole + (x - float(whole) >= 0.5f ? 1 : 0);
    }

    // A separable mode between opaque pixels, channel by channel: [backdrop · 256 + source].
    template <Kernel K>
    const std::array<uchar, 256 * 256> &opaqueTable()
    {
        static const std::array<uchar, 256 * 256> table = [] {
            std::array<uchar, 256 * 256> t {};
            for (int b = 0; b < 256; ++b)
                for (int s = 0; s < 256; ++s)
                    t[size_t(b * 256 + s)] = uchar(toByte(separable<K>(b / 255.0f, s / 255.0f)));
            return t;
        }();
        return table;
    }

    // The separable modes whose table between opaque pixels is plain integer arithmetic on
    // the bytes: two pixels' channels at once, in signed sixteen-bit lanes.
    using Bytes8 = std::uint8_t __attribute__((vector_size(8)));
    using Lanes8 = std::int16_t __attribute__((vector_size(16)));

    constexpr bool hasByteFormula(Kernel k)
    {
        return k == Kernel::LinearBurn || k == Kernel::LinearLight || k == Kernel::Subtract || k == Kernel::PinLight;
    }

    template <Kernel K>
    Lanes8 byteFormula(Lanes8 b, Lanes8 s)
    {
        const Lanes8 none {}, full = none + 255;
        const auto clamped = [&](Lanes8 v) { return pick(v < none, none, pick(v > full, full, v)); };
        if constexpr (K == Kernel::LinearBurn)
            return clamped(b + s - 255);
        else if constexpr (K == Kernel::LinearLight)
            return clamped(b + 2 * s - 255);
        else if constexpr (K == Kernel::Subtract)
            return clamped(b - s);
        else
            // The halves split between 127 and 128, as s / 255 < 0.5 does.
            return pick(2 * s < full, pick(b < 2 * s, b, 2 * s), pick(b > 2 * s - 255, b, 2 * s - 255));
    }

    // Eight opaque pairs mixed in place by the formula.
    template <Kernel K>
    void byteFormula8(QRgb *backdrop, const QRgb *source)
    {
        constexpr Bytes8 kOpaque {0, 0, 0, 255, 0, 0, 0, 255};
        constexpr int kPairs = 4;
        Bytes8 b[kPairs], s[kPairs];
        std::memcpy(b, backdrop, sizeof b);
        std::memcpy(s, source, sizeof s);
        for (int i = 0; i < kPairs; ++i)
            b[i] = __builtin_convertvector(
                       byteFormula<K>(__builtin_convertvector(b[i], Lanes8), __builtin_convertvector(s[i], Lanes8)),
                       Bytes8)
                | kOpaque;
        std::memcpy(backdrop, b, sizeof b);
    }

    template <Kernel K>
    QRgb composeAs(QRgb backdrop, QRgb source, float alpha, float noise)
    {
        float as = std::clamp(alpha * qAlpha(source) / 255.0f, 0.0f, 1.0f);
        if constexpr (K == Kernel::Dissolve) {
            // Each pixel is all source or all backdrop; the coverage is its chance.
            if (as <= 0.0f || noise >= as)
                return backdrop;
            return qRgba(qRed(source), qGreen(source), qBlue(source), 255);
        }
        const float ab = qAlpha(backdrop) / 255.0f;
        if (as <= 0.0f)
            return backdrop;
        if constexpr (isSeparable(K)) {
            // Over an opaque backdrop the mode's colour comes from its table, faded by the source.
            if (qAlpha(backdrop) == 255) {
                const uchar *t = opaqueTable<K>().data();
                auto channel = [&](int cb, int cs) { return toByte(((1.0f - as) * cb + as * t[cb * 256 + cs]) / 255.0f); };
                return qRgba(channel(qRed(backdrop), qRed(source)), channel(qGreen(backdrop), qGreen(source)),
                             channel(qBlue(backdrop), qBlue(source)), 255);
            }
        }
        const Rgb b = ab > 0.0f
            ? Rgb {qRed(backdrop) / 255.0f / ab, qGreen(backdrop) / 255.0f / ab, qBlue(backdrop) / 255.0f / ab}
            : Rgb {0, 0, 0};
        const Rgb s {qRed(source) / 255.0f, qGreen(source) / 255.0f, qBlue(source) / 255.0f};
        const Rgb mixed = blend<K>(b, s);
        const float ao = as + ab * (1.0f - as);
        auto channel
            = [&](float cs, float cb, float cm) { return as * (1.0f - ab) * cs + ab * (1.0f - as) * cb + as * ab * cm; };
        return qRgba(toByte(channel(s.r, b.r, mixed.r)), toByte(channel(s.g, b.g, mixed.g)),
            toByte(channel(s.b, b.b, mixed.b)), toByte(ao));
    }

    // Where both pixels are opaque the general composite comes down to the mode's own
    // colour: weighed by the alphas, the source and backdrop terms are exactly zero.
    template <Kernel K>
    QRgb composeOpaque(QRgb backdrop, QRgb source)
    {
        if constexpr (isSeparable(K)) {
            const uchar *t = opaqueTable<K>().data();
            return qRgba(t[qRed(backdrop) * 256 + qRed(source)], t[qGreen(backdrop) * 256 + qGreen(source)],
                t[qBlue(backdrop) * 256 + qBlue(source)], 255);
        } else {
            const Rgb b {qRed(backdrop) / 255.0f, qGreen(backdrop) / 255.0f, qBlue(backdrop) / 255.0f};
            const Rgb s {qRed(source) / 255.0f, qGreen(source) / 255.0f, qBlue(source) / 255.0f};
            const Rgb mixed = blend<K>(b, s);
            return qRgba(toByte(mixed.r), toByte(mixed.g), toByte(mixed.b), 255);
        }
    }

    template <Kernel K>
    void composeOne(QRgb &backdrop, QRgb source)
    {
        const int as = qAlpha(source);
        if (as == 0)
            return;
        backdrop = (as & qAlpha(backdrop)) == 255 ? composeOpaque<K>(backdrop, source)
                                                  : composeAs<K>(backdrop, qUnpremultiply(source), 1.0f, 0.0f);
    }

    // Between opaque pixels linear dodge's table holds the clamped sum of the bytes.
    bool dodgeTableIsSum()
    {
        static const bool sum = [] {
            const uchar *t = opaqueTable<Kernel::LinearDodge>().data();
            for (int b = 0; b < 256; ++b)
                for (int s = 0; s < 256; ++s)
                    if (t[b * 256 + s] != std::min(b + s, 255))
                        return false;
            return true;
        }();
        return sum;
    }

    template <Kernel K>
    void composeRowAs(QRgb *backdrop, const QRgb *source, int count)
    {
        int x = 0;
        if constexpr (K == Kernel::LinearDodge) {
            if (dodgeTableIsSum()) {
                static const Opaque8Fn eight = __builtin_cpu_supports("avx2") ? linearDodge8Avx2() : nullptr;
                std::uint32_t u[8];
                for (; x + 8 <= count; x += 8) {
                    for (int i = 0; i < 8; ++i)
                        u[i] = qUnpremultiply(source[x + i]);
                    if (eight) {
                        eight(backdrop + x, u);
                    } else {
                        linearDodgeLanes<F4>(backdrop + x, u);
                        linearDodgeLanes<F4>(backdrop + x + 4, u + 4);
                    }
                }
            }
        }
        if constexpr (mixesWholeColours(K)) {
            const auto opaque = [&](int at, int n) {
                QRgb all = backdrop[at] & source[at];
                for (int i = at + 1; i < at + n; ++i)
                    all &= backdrop[i] & source[i];
                return qAlpha(all) == 255;
            };
            const auto four = [&](int at) {
                if (opaque(at, 4)) {
                    composeOpaqueLanes<K, F4>(backdrop + at, source + at);
                } else {
                    for (int i = at; i < at + 4; ++i)
                        composeOne<K>(backdrop[i], source[i]);
                }
            };
            static const Opaque8Fn eight = __builtin_cpu_supports("avx2") ? opaque8Avx2(K) : nullptr;
            if (eight) {
                for (; x + 8 <= count; x += 8) {
                    if (opaque(x, 8)) {
                        eight(backdrop + x, source + x);
                    } else {
                        four(x);
                        four(x + 4);
                    }
                }
            }
            for (; x + 4 <= count; x += 4)
                four(x);
        }
        if constexpr (hasByteFormula(K)) {
            // Where the formula gives the table for every pair, eight opaque pairs a step.
            static const bool exact = [] {
                const uchar *t = opaqueTable<K>().data();
                constexpr int kPairs = 256 * 256;
                constexpr int kStep = 8;
                for (int i = 0; i < kPairs; i += kStep) {
                    QRgb b[kStep], s[kStep];
                    for (int j = 0; j < kStep; ++j) {
                        b[j] = qRgb((i + j) >> 8, (i + j) >> 8, (i + j) >> 8);
                        s[j] = qRgb((i + j) & 0xff, (i + j) & 0xff, (i + j) & 0xff);
                    }
                    byteFormula8<K>(b, s);
                    for (int j = 0; j < kStep; ++j)
                        if (b[j] != qRgb(t[i + j], t[i + j], t[i + j]))
                            return false;
                }
                return true;
            }();
            constexpr int kStep = 8;
            for (; exact && x + kStep <= count; x += kStep) {
                QRgb all = backdrop[x] & source[x];
                for (int i = x + 1; i < x + kStep; ++i)
                    all &= backdrop[i] & source[i];
                if (qAlpha(all) == 255) {
                    byteFormula8<K>(backdrop + x, source + x);
                } else {
                    for (int i = x; i < x + kStep; ++i)
                        composeOne<K>(backdrop[i], source[i]);
                }
            }
        }
        if constexpr (isSeparable(K)) {
            // Runs of opaque pairs, most of a photograph, straight from the table: one test
            // for four pixels and no call for each.
            const uchar *t = opaqueTable<K>().data();
            constexpr int kRun = 4;
            for (; x + kRun <= count; x += kRun) {
                QRgb all = backdrop[x] & source[x];
                for (int i = x + 1; i < x + kRun; ++i)
                    all &= backdrop[i] & source[i];
                if (qAlpha(all) != 255) {
                    for (int i = x; i < x + kRun; ++i)
                        composeOne<K>(backdrop[i], source[i]);
                    continue;
                }
                for (int i = x; i < x + kRun; ++i) {
                    const QRgb b = backdrop[i], s = source[i];
                    backdrop[i] = qRgba(t[qRed(b) * 256 + qRed(s)], t[qGreen(b) * 256 + qGreen(s)],
                                        t[qBlue(b) * 256 + qBlue(s)], 255);
                }
            }
        }
        for (; x < count; ++x)
            composeOne<K>(backdrop[x], source[x]);
    }

    template <Kernel K>
    constexpr auto kernelFunctions()
    {
        return std::make_pair(&composeAs<K>, &composeRowAs<K>);
    }

    using ComposeFn = QRgb (*)(QRgb, QRgb, float, float);
    using RowFn = void (*)(QRgb *, const QRgb *, int);

    // Each kernel's composite and row loop, in the order of Kernel.
    constexpr std::pair<ComposeFn, RowFn> kKernels[] = {
        kernelFunctions<Kernel::None>(),
        kernelFunctions<Kernel::Dissolve>(),
        kernelFunctions<Kernel::LinearBurn>(),
        kernelFunctions<Kernel::DarkerColor>(),
        kernelFunctions<Kernel::LighterColor>(),
        kernelFunctions<Kernel::LinearLight>(),
        kernelFunctions<Kernel::VividLight>(),
        kernelFunctions<Kernel::PinLight>(),
        kernelFunctions<Kernel::HardMix>(),
        kernelFunctions<Kernel::Subtract>(),
        kernelFunctions<Kernel::Divide>(),
        kernelFunctions<Kernel::Hue>(),
        kernelFunctions<Kernel::Color>(),
        kernelFunctions<Kernel::Saturation>(),
        kernelFunctions<Kernel::IncLuminosity>(),
        kernelFunctions<Kernel::Luminosity>(),
        kernelFunctions<Kernel::ColorBurn>(),
        kernelFunctions<Kernel::LinearDodge>(),
    };
    static_assert(std::size(kKernels) == size_t(Kernel::LinearDodge) + 1, "one entry per kernel");

} // namespace

QStringList modeNames()
{
    return {QStringLiteral("normal"), QStringLiteral("dissolve"), QStringLiteral("erase"), QStringLiteral("darken"),
        QStringLiteral("multiply"), QStringLiteral("burn"), QStringLiteral("linear_burn"),
        QStringLiteral("darker color"), QStringLiteral("lighten"), QStringLiteral("screen"), QStringLiteral("dodge"),
        QStringLiteral("linear_dodge"), QStringLiteral("lighter color"), QStringLiteral("overlay"),
        QStringLiteral("hard_light"), QStringLiteral("soft_light"), QStringLiteral("linear light"),
        QStringLiteral("vivid_light"), QStringLiteral("pin_light"), QStringLiteral("hard mix"), QStringLiteral("diff"),
        QStringLiteral("exclusion"), QStringLiteral("subtract"), QStringLiteral("divide"), QStringLiteral("hue"),
        QStringLiteral("color"), QStringLiteral("saturation"), QStringLiteral("inc_luminosity")};
}

bool painterMode(const QString &name, QPainter::CompositionMode *mode)
{
    static const QHash<QString, QPainter::CompositionMode> modes {
        {QStringLiteral("normal"), QPainter::CompositionMode_SourceOver},
        {QStringLiteral("erase"), QPainter::CompositionMode_DestinationOut},
        {QStringLiteral("darken"), QPainter::CompositionMode_Darken},
        {QStringLiteral("multiply"), QPainter::CompositionMode_Multiply},
        {QStringLiteral("burn"), QPainter::CompositionMode_ColorBurn},
        {QStringLiteral("lighten"), QPainter::CompositionMode_Lighten},
        {QStringLiteral("screen"), QPainter::CompositionMode_Screen},
        {QStringLiteral("dodge"), QPainter::CompositionMode_ColorDodge},
        {QStringLiteral("linear_dodge"), QPainter::CompositionMode_Plus},
        {QStringLiteral("overlay"), QPainter::CompositionMode_Overlay},
        {QStringLiteral("hard_light"), QPainter::CompositionMode_HardLight},
        {QStringLiteral("soft_light"), QPainter::CompositionMode_SoftLight},
        {QStringLiteral("diff"), QPainter::CompositionMode_Difference},
        {QStringLiteral("exclusion"), QPainter::CompositionMode_Exclusion},
    };
    const auto it = modes.constFind(name);
    if (mode)
        *mode = it == modes.cend() ? QPainter::CompositionMode_SourceOver : it.value();
    return it != modes.cend();
}

Kernel kernelOf(const QString &name)
{
    static const QHash<QString, Kernel> kernels {
        {QStringLiteral("dissolve"), Kernel::Dissolve},
        {QStringLiteral("linear_burn"), Kernel::LinearBurn},
        {QStringLiteral("darker color"), Kernel::DarkerColor},
        {QStringLiteral("lighter color"), Kernel::LighterColor},
        {QStringLiteral("linear light"), Kernel::LinearLight},
        {QStringLiteral("vivid_light"), Kernel::VividLight},
        {QStringLiteral("pin_light"), Kernel::PinLight},
        {QStringLiteral("hard mix"), Kernel::HardMix},
        {QStringLiteral("subtract"), Kernel::Subtract},
        {QStringLiteral("divide"), Kernel::Divide},
        {QStringLiteral("hue"), Kernel::Hue},
        {QStringLiteral("color"), Kernel::Color},
        {QStringLiteral("saturation"), Kernel::Saturation},
        {QStringLiteral("inc_luminosity"), Kernel::IncLuminosity},
    };
    return kernels.value(name, Kernel::None);
}

QRgb compose(Kernel kernel, QRgb backdrop, QRgb source, float alpha, float noise)
{
    return kKernels[size_t(kernel)].first(backdrop, source, alpha, noise);
}

void composeRow(Kernel kernel, QRgb *backdrop, const QRgb *source, int count)
{
    if (kernel != Kernel::Dissolve)
        kKernels[size_t(kernel)].second(backdrop, source, count);
}

} // namespace BlendKernels
