#include "BlendKernels.h"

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

    // Four pixels' channels at once in the vector extension GCC and Clang share: lane by lane
    // the same operations in the same order as one float, so the same results.
    using F4 = float __attribute__((vector_size(16)));
    using I4 = std::int32_t __attribute__((vector_size(16)));

    // One or four channels and what compares them.
    template <typename T>
    struct Lanes;
    template <>
    struct Lanes<float> {
        using Mask = bool;
        using Index = int;
    };
    template <>
    struct Lanes<F4> {
        using Mask = I4;
        using Index = I4;
    };

    // Branches become choices: both sides are worked out, a lane keeps the one its test picks.
    float pick(bool m, float a, float b) { return m ? a : b; }
    int pick(bool m, int a, int b) { return m ? a : b; }
    F4 pick(I4 m, F4 a, F4 b) { return F4(((m & I4(a)) | (~m & I4(b)))); }
    I4 pick(I4 m, I4 a, I4 b) { return (m & a) | (~m & b); }

    bool any(bool m) { return m; }
    bool any(I4 m) { return (m[0] | m[1] | m[2] | m[3]) != 0; }

    template <typename T>
    struct RgbOf {
        T r, g, b;
    };
    using Rgb = RgbOf<float>;

    template <typename T>
    RgbOf<T> pick(typename Lanes<T>::Mask m, const RgbOf<T> &a, const RgbOf<T> &b)
    {
        return {pick(m, a.r, b.r), pick(m, a.g, b.g), pick(m, a.b, b.b)};
    }

    template <typename T>
    T lum(const RgbOf<T> &c)
    {
        return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    }

    // As std::min / std::max over {r, g, b}: the first of equal values.
    template <typename T>
    T lowest(const RgbOf<T> &c)
    {
        const T m = pick(c.g < c.r, c.g, c.r);
        return pick(c.b < m, c.b, m);
    }

    template <typename T>
    T highest(const RgbOf<T> &c)
    {
        const T m = pick(c.r < c.g, c.g, c.r);
        return pick(m < c.b, c.b, m);
    }

    template <typename T>
    RgbOf<T> clipColor(RgbOf<T> c)
    {
        const T l = lum(c);
        const T n = lowest(c);
        const T x = highest(c);
        const auto low = n < 0.0f;
        if (any(low)) {
            const RgbOf<T> raised {l + (c.r - l) * l / (l - n), l + (c.g - l) * l / (l - n),
                l + (c.b - l) * l / (l - n)};
            c = pick(low, raised, c);
        }
        const auto high = x > 1.0f;
        if (any(high)) {
            const RgbOf<T> lowered {l + (c.r - l) * (1.0f - l) / (x - l), l + (c.g - l) * (1.0f - l) / (x - l),
                l + (c.b - l) * (1.0f - l) / (x - l)};
            c = pick(high, lowered, c);
        }
        return c;
    }

    template <typename T>
    RgbOf<T> setLum(const RgbOf<T> &c, T l)
    {
        const T d = l - lum(c);
        return clipColor(RgbOf<T> {c.r + d, c.g + d, c.b + d});
    }

    template <typename T>
    T sat(const RgbOf<T> &c)
    {
        return highest(c) - lowest(c);
    }

    template <typename T>
    RgbOf<T> setSat(const RgbOf<T> &c, T s)
    {
        using Index = typename Lanes<T>::Index;
        // The channels sorted as a stable sort would: of equal ones the later counts as larger.
        T mn = c.r, mid = c.g, mx = c.b;
        Index iMn = Index {} + 0, iMid = Index {} + 1, iMx = Index {} + 2;
        const auto swapWhere = [](auto m, T &a, T &b, Index &ia, Index &ib) {
            const T low = pick(m, b, a);
            b = pick(m, a, b);
            a = low;
            const Index iLow = pick(m, ib, ia);
            ib = pick(m, ia, ib);
            ia = iLow;
        };
        swapWhere(mid < mn, mn, mid, iMn, iMid);
        const auto above = mx < mid;
        swapWhere(above, mid, mx, iMid, iMx);
        swapWhere(typename Lanes<T>::Mask(above & (mid < mn)), mn, mid, iMn, iMid);
        const T zero {};
        const auto spread = mx > mn;
        const T newMid = pick(spread, (mid - mn) * s / (mx - mn), zero);
        const T newMx = pick(spread, s, zero);
        const auto channel = [&](int i) { return pick(iMn == i, zero, pick(iMid == i, newMid, newMx)); };
        return {channel(0), channel(1), channel(2)};
    }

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

    constexpr bool isSeparable(Kernel k)
    {
        return k == Kernel::LinearBurn || k == Kernel::LinearLight || k == Kernel::VividLight || k == Kernel::PinLight
            || k == Kernel::HardMix || k == Kernel::Subtract || k == Kernel::Divide;
    }

    // The modes that work on a colour as a whole: hue, saturation, luminance and their kin.
    constexpr bool mixesWholeColours(Kernel k)
    {
        return k == Kernel::DarkerColor || k == Kernel::LighterColor || k == Kernel::Hue || k == Kernel::Color
            || k == Kernel::Saturation || k == Kernel::IncLuminosity || k == Kernel::Luminosity;
    }

    template <Kernel K>
    float separable(float b, float s)
    {
        if constexpr (K == Kernel::LinearBurn)
            return std::max(0.0f, b + s - 1.0f);
        else if constexpr (K == Kernel::LinearLight)
            return std::clamp(b + 2.0f * s - 1.0f, 0.0f, 1.0f);
        else if constexpr (K == Kernel::VividLight)
            return s < 0.5f ? burn(b, 2.0f * s) : dodge(b, 2.0f * (s - 0.5f));
        else if constexpr (K == Kernel::PinLight)
            return s < 0.5f ? std::min(b, 2.0f * s) : std::max(b, 2.0f * s - 1.0f);
        else if constexpr (K == Kernel::HardMix)
            return b + s >= 1.0f ? 1.0f : 0.0f;
        else if constexpr (K == Kernel::Subtract)
            return std::max(0.0f, b - s);
        else if constexpr (K == Kernel::Divide)
            return s <= 0.0f ? (b <= 0.0f ? 0.0f : 1.0f) : std::min(1.0f, b / s);
        else
            return s;
    }

    template <Kernel K, typename T>
    RgbOf<T> blend(const RgbOf<T> &b, const RgbOf<T> &s)
    {
        if constexpr (K == Kernel::Hue)
            return setLum(setSat(s, sat(b)), lum(b));
        else if constexpr (K == Kernel::Saturation)
            return setLum(setSat(b, sat(s)), lum(b));
        else if constexpr (K == Kernel::Color)
            return setLum(s, lum(b));
        else if constexpr (K == Kernel::DarkerColor)
            return pick(lum(s) < lum(b), s, b);
        else if constexpr (K == Kernel::LighterColor)
            return pick(lum(s) > lum(b), s, b);
        else if constexpr (K == Kernel::IncLuminosity)
            return setLum(b, pick(lum(b) < lum(s), lum(s), lum(b)));
        else if constexpr (K == Kernel::Luminosity)
            return setLum(b, lum(s));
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

    I4 toByte(F4 v)
    {
        const F4 zero {};
        F4 x = pick(v < 0.0f, zero, pick(1.0f < v, zero + 1.0f, v)) * 255.0f;
        x = pick(x >= 0.0f, x, zero);
        const I4 whole = __builtin_convertvector(x, I4);
        return whole - ((x - __builtin_convertvector(whole, F4)) >= 0.5f);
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

    RgbOf<F4> unitChannels(I4 pixels)
    {
        const auto unit = [&](int shift) { return __builtin_convertvector((pixels >> shift) & 0xff, F4) / 255.0f; };
        return {unit(16), unit(8), unit(0)};
    }

    // Four opaque pairs of pixels, as composeOpaque gives each.
    template <Kernel K>
    void composeOpaque4(QRgb *backdrop, const QRgb *source)
    {
        I4 b, s;
        std::memcpy(&b, backdrop, sizeof b);
        std::memcpy(&s, source, sizeof s);
        const RgbOf<F4> mixed = blend<K>(unitChannels(b), unitChannels(s));
        const I4 opaque = I4 {} + qRgba(0, 0, 0, 255);
        const I4 out = opaque | toByte(mixed.r) << 16 | toByte(mixed.g) << 8 | toByte(mixed.b);
        std::memcpy(backdrop, &out, sizeof out);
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

    template <Kernel K>
    void composeRowAs(QRgb *backdrop, const QRgb *source, int count)
    {
        int x = 0;
        if constexpr (mixesWholeColours(K)) {
            for (; x + 4 <= count; x += 4) {
                const QRgb all = backdrop[x] & backdrop[x + 1] & backdrop[x + 2] & backdrop[x + 3] & source[x]
                    & source[x + 1] & source[x + 2] & source[x + 3];
                if (qAlpha(all) == 255) {
                    composeOpaque4<K>(backdrop + x, source + x);
                } else {
                    for (int i = x; i < x + 4; ++i)
                        composeOne<K>(backdrop[i], source[i]);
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
    };
    static_assert(std::size(kKernels) == size_t(Kernel::Luminosity) + 1, "one entry per kernel");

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
