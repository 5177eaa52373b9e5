#include "BlendKernels.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace BlendKernels {

namespace {

    struct Rgb {
        float r, g, b;
    };

    float lum(const Rgb &c)
    {
        return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    }

    Rgb clipColor(Rgb c)
    {
        const float l = lum(c);
        const float n = std::min({c.r, c.g, c.b});
        const float x = std::max({c.r, c.g, c.b});
        if (n < 0.0f) {
            c = {l + (c.r - l) * l / (l - n), l + (c.g - l) * l / (l - n), l + (c.b - l) * l / (l - n)};
        }
        if (x > 1.0f) {
            c = {l + (c.r - l) * (1 - l) / (x - l), l + (c.g - l) * (1 - l) / (x - l),
                l + (c.b - l) * (1 - l) / (x - l)};
        }
        return c;
    }

    Rgb setLum(const Rgb &c, float l)
    {
        const float d = l - lum(c);
        return clipColor({c.r + d, c.g + d, c.b + d});
    }

    float sat(const Rgb &c)
    {
        return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
    }

    Rgb setSat(Rgb c, float s)
    {
        float *ch[3] = {&c.r, &c.g, &c.b};
        std::sort(ch, ch + 3, [](const float *a, const float *b) { return *a < *b; });
        float &mn = *ch[0];
        float &mid = *ch[1];
        float &mx = *ch[2];
        if (mx > mn) {
            mid = (mid - mn) * s / (mx - mn);
            mx = s;
        } else {
            mid = mx = 0.0f;
        }
        mn = 0.0f;
        return c;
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

    float separable(Kernel k, float b, float s)
    {
        switch (k) {
        case Kernel::LinearBurn:
            return std::max(0.0f, b + s - 1.0f);
        case Kernel::LinearLight:
            return std::clamp(b + 2.0f * s - 1.0f, 0.0f, 1.0f);
        case Kernel::VividLight:
            return s < 0.5f ? burn(b, 2.0f * s) : dodge(b, 2.0f * (s - 0.5f));
        case Kernel::PinLight:
            return s < 0.5f ? std::min(b, 2.0f * s) : std::max(b, 2.0f * s - 1.0f);
        case Kernel::HardMix:
            return b + s >= 1.0f ? 1.0f : 0.0f;
        case Kernel::Subtract:
            return std::max(0.0f, b - s);
        case Kernel::Divide:
            return s <= 0.0f ? (b <= 0.0f ? 0.0f : 1.0f) : std::min(1.0f, b / s);
        default:
            return s;
        }
    }

    Rgb blend(Kernel k, const Rgb &b, const Rgb &s)
    {
        switch (k) {
        case Kernel::Hue:
            return setLum(setSat(s, sat(b)), lum(b));
        case Kernel::Saturation:
            return setLum(setSat(b, sat(s)), lum(b));
        case Kernel::Color:
            return setLum(s, lum(b));
        case Kernel::DarkerColor:
            return lum(s) < lum(b) ? s : b;
        case Kernel::LighterColor:
            return lum(s) > lum(b) ? s : b;
        case Kernel::IncLuminosity:
            return setLum(b, std::max(lum(b), lum(s)));
        case Kernel::Luminosity:
            return setLum(b, lum(s));
        default:
            return {separable(k, b.r, s.r), separable(k, b.g, s.g), separable(k, b.b, s.b)};
        }
    }

    int toByte(float v)
    {
        return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    }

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
    float as = std::clamp(alpha * qAlpha(source) / 255.0f, 0.0f, 1.0f);
    if (kernel == Kernel::Dissolve) {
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
    const Rgb mixed = blend(kernel, b, s);
    const float ao = as + ab * (1.0f - as);
    auto channel
        = [&](float cs, float cb, float cm) { return as * (1.0f - ab) * cs + ab * (1.0f - as) * cb + as * ab * cm; };
    return qRgba(toByte(channel(s.r, b.r, mixed.r)), toByte(channel(s.g, b.g, mixed.g)),
        toByte(channel(s.b, b.b, mixed.b)), toByte(ao));
}

} // namespace BlendKernels
