/*
 * Computes with the luminosity and saturation of a colour: setSat stretches the channels to a
 * given saturation, while setLum shifts them to a given luminosity and lets clipColor pull
 * channels outside 0..1 back towards that luminosity.
 */
#pragma once

#include <algorithm>

// The non-separable blend formulas on straight colours 0..1 with both colours opaque.
struct Rgb
{
    double r, g, b;
};

inline double lum(const Rgb &c) { return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b; }

inline Rgb clipColor(Rgb c)
{
    const double l = lum(c), n = std::min({c.r, c.g, c.b}), x = std::max({c.r, c.g, c.b});
    auto each = [&](double f) { return Rgb{l + (c.r - l) * f, l + (c.g - l) * f, l + (c.b - l) * f}; };
    if (n < 0)
        c = each(l / (l - n));
    if (x > 1)
        c = each((1 - l) / (x - l));
    return c;
}

inline Rgb setLum(const Rgb &c, double l)
{
    // The weights in lum add up to 1, so adding d to every channel changes the luminosity by
    // exactly d.
    const double d = l - lum(c);
    return clipColor({c.r + d, c.g + d, c.b + d});
}

inline Rgb setSat(Rgb c, double s)
{
    // Sorting pointers instead of values lets the results land in the right channels. For (0.2,
    // 0.6, 0.4) and s = 0.8 the middle channel b becomes 0.2 * 0.8 / 0.4 = 0.4, g becomes 0.8 and
    // r 0.
    double *ch[3] = {&c.r, &c.g, &c.b};
    std::sort(ch, ch + 3, [](const double *a, const double *b) { return *a < *b; });
    // A grey has no spread to divide by and becomes black.
    if (*ch[2] > *ch[0]) {
        *ch[1] = (*ch[1] - *ch[0]) * s / (*ch[2] - *ch[0]);
        *ch[2] = s;
    } else {
        *ch[1] = *ch[2] = 0;
    }
    *ch[0] = 0;
    return c;
}

inline double sat(const Rgb &c) { return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}); }
