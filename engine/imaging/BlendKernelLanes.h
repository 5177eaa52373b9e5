#pragma once

// The colour-as-a-whole modes' arithmetic, written once for one channel value and for a
// vector of several pixels' values: BlendKernels.cpp runs it on one and four pixels,
// BlendKernelsAvx2.cpp, built for AVX2, on eight. Lane by lane every width does the same
// operations in the same order as one float, so every width gives the same bytes.
//
// Everything here has internal linkage: a copy built for AVX2 must never stand in for the
// plain one at link time.
#include "BlendKernels.h"

#include <cstdint>
#include <type_traits>

namespace BlendKernels {

namespace {

    // One or several channels and what compares them.
    template <typename T>
    struct Lanes {
        using Mask = decltype(T {} < T {});
        using Index = Mask;
    };
    template <>
    struct Lanes<float> {
        using Mask = bool;
        using Index = int;
    };

    // Branches become choices: both sides are worked out, a lane keeps the one its test picks.
    inline float pick(bool m, float a, float b) { return m ? a : b; }
    inline int pick(bool m, int a, int b) { return m ? a : b; }
    template <typename M, typename V, std::enable_if_t<!std::is_class_v<V> && !std::is_arithmetic_v<V>, int> = 0>
    inline V pick(M m, V a, V b)
    {
        return V((m & M(a)) | (~m & M(b)));
    }

    inline bool any(bool m) { return m; }
    template <typename M>
    inline bool any(M m)
    {
        if constexpr (sizeof(M) > 16) {
            using Half = std::int32_t __attribute__((vector_size(16)));
            Half low, high;
            __builtin_memcpy(&low, &m, sizeof low);
            __builtin_memcpy(&high, reinterpret_cast<const char *>(&m) + sizeof low, sizeof high);
            return any(low | high);
        } else {
            std::uint64_t low, high;
            __builtin_memcpy(&low, &m, sizeof low);
            __builtin_memcpy(&high, reinterpret_cast<const char *>(&m) + sizeof low, sizeof high);
            return (low | high) != 0;
        }
    }

    template <typename T>
    struct RgbOf {
        T r, g, b;
    };

    template <typename T>
    inline RgbOf<T> pick(typename Lanes<T>::Mask m, const RgbOf<T> &a, const RgbOf<T> &b)
    {
        return {pick(m, a.r, b.r), pick(m, a.g, b.g), pick(m, a.b, b.b)};
    }

    template <typename T>
    inline T lum(const RgbOf<T> &c)
    {
        return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    }

    // As std::min / std::max over {r, g, b}: the first of equal values.
    template <typename T>
    inline T lowest(const RgbOf<T> &c)
    {
        const T m = pick(c.g < c.r, c.g, c.r);
        return pick(c.b < m, c.b, m);
    }

    template <typename T>
    inline T highest(const RgbOf<T> &c)
    {
        const T m = pick(c.r < c.g, c.g, c.r);
        return pick(m < c.b, c.b, m);
    }

    template <typename T>
    inline RgbOf<T> clipColor(RgbOf<T> c)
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
    inline RgbOf<T> setLum(const RgbOf<T> &c, T l)
    {
        const T d = l - lum(c);
        return clipColor(RgbOf<T> {c.r + d, c.g + d, c.b + d});
    }

    template <typename T>
    inline T sat(const RgbOf<T> &c)
    {
        return highest(c) - lowest(c);
    }

    template <typename T>
    inline RgbOf<T> setSat(const RgbOf<T> &c, T s)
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

    // The modes that work on a colour as a whole: hue, saturation, luminance and their kin.
    constexpr bool mixesWholeColours(Kernel k)
    {
        return k == Kernel::DarkerColor || k == Kernel::LighterColor || k == Kernel::Hue || k == Kernel::Color
            || k == Kernel::Saturation || k == Kernel::IncLuminosity || k == Kernel::Luminosity;
    }

    template <Kernel K, typename T>
    inline RgbOf<T> wholeColour(const RgbOf<T> &b, const RgbOf<T> &s)
    {
        static_assert(mixesWholeColours(K), "a colour-as-a-whole mode");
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
        else
            return setLum(b, lum(s));
    }

    // lround(v · 255) of v clamped to 0–1 (halves away from zero; nothing for a NaN), lane
    // by lane.
    template <typename F>
    inline typename Lanes<F>::Mask toBytes(F v)
    {
        using I = typename Lanes<F>::Mask;
        const F zero {};
        F x = pick(v < 0.0f, zero, pick(1.0f < v, zero + 1.0f, v)) * 255.0f;
        x = pick(x >= 0.0f, x, zero);
        const I whole = __builtin_convertvector(x, I);
        return whole - ((x - __builtin_convertvector(whole, F)) >= 0.5f);
    }

    // Linear dodge on several pixels at once, see-through ones among them, the sources
    // already unpremultiplied: lane by lane the operations of the one-pixel composite in the
    // same order, so the same bytes, without its branches. Between opaque pixels the mode
    // is the clamped sum of the bytes.
    template <typename F>
    inline void linearDodgeLanes(std::uint32_t *backdrop, const std::uint32_t *source)
    {
        using I = typename Lanes<F>::Mask;
        I d, u;
        __builtin_memcpy(&d, backdrop, sizeof d);
        __builtin_memcpy(&u, source, sizeof u);
        const auto byteAt = [](I p, int shift) { return (p >> shift) & 0xff; };
        const I ba = byteAt(d, 24), sa = byteAt(u, 24);
        const F zero {}, one = zero + 1.0f;
        const F as = __builtin_convertvector(sa, F) / 255.0f, ab = __builtin_convertvector(ba, F) / 255.0f;
        const auto seen = ab > 0.0f;
        // Each way is worked out only where some lane takes it.
        const bool anyGeneral = any(ba != 255), anyOverOpaque = any((ba == 255) & (sa != 255));
        I opaque = I {} + int(0xff000000), overOpaque = opaque;
        I general = anyGeneral ? toBytes(as + ab * (1.0f - as)) << 24 : I {};
        for (int shift = 0; shift < 24; shift += 8) {
            const I cb = byteAt(d, shift), cs = byteAt(u, shift), sum = cb + cs;
            const I t = pick(sum < 255, sum, I {} + 255);
            opaque |= t << shift;
            const F fb = __builtin_convertvector(cb, F);
            if (anyGeneral) {
                const F b = pick(seen, fb / 255.0f / ab, zero), s = __builtin_convertvector(cs, F) / 255.0f;
                const F mixed = pick(b + s < 1.0f, b + s, one);
                general |= toBytes(as * (1.0f - ab) * s + ab * (1.0f - as) * b + as * ab * mixed) << shift;
            }
            if (anyOverOpaque)
                overOpaque |= toBytes(((1.0f - as) * fb + as * __builtin_convertvector(t, F)) / 255.0f) << shift;
        }
        const I out = pick(sa == 0, d, pick((sa & ba) == 255, opaque, pick(ba == 255, overOpaque, general)));
        __builtin_memcpy(backdrop, &out, sizeof out);
    }

    // Each channel as the one-pixel composite has it, byte / 255.0f: a division correctly
    // rounded gives the same float in every lane.
    template <typename F, typename I>
    inline RgbOf<F> unitChannels(I pixels)
    {
        const auto unit = [&](int shift) { return __builtin_convertvector((pixels >> shift) & 0xff, F) / 255.0f; };
        return {unit(16), unit(8), unit(0)};
    }

    // As many opaque pairs of 0xAARRGGBB pixels as F has lanes, mixed in place.
    template <Kernel K, typename F>
    inline void composeOpaqueLanes(std::uint32_t *backdrop, const std::uint32_t *source)
    {
        using I = typename Lanes<F>::Mask;
        I b, s;
        __builtin_memcpy(&b, backdrop, sizeof b);
        __builtin_memcpy(&s, source, sizeof s);
        const RgbOf<F> mixed = wholeColour<K>(unitChannels<F>(b), unitChannels<F>(s));
        const I opaque = I {} + std::int32_t(0xff000000u);
        const I out = opaque | toBytes(mixed.r) << 16 | toBytes(mixed.g) << 8 | toBytes(mixed.b);
        __builtin_memcpy(backdrop, &out, sizeof out);
    }

} // namespace

// Eight opaque pairs at once, in place, for a colour-as-a-whole kernel; null for other
// kernels. Built for AVX2: ask only where __builtin_cpu_supports("avx2").
using Opaque8Fn = void (*)(std::uint32_t *backdrop, const std::uint32_t *source);
Opaque8Fn opaque8Avx2(Kernel kernel);
// Linear dodge on eight pixels, their sources unpremultiplied.
Opaque8Fn linearDodge8Avx2();

} // namespace BlendKernels
