#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>

// Colour conversions between the documents' RGB (sRGB) pixels and CMYK through lcms2.
// Transforms are built once per CMYK profile and direction and shared: every entry point
// may be called from any thread.
class CPnLcmsManager
{
public:
    enum class Direction { CmykToRgb, RgbToCmyk };
    // Relative colorimetric keeps black points apart, so in-gamut colours survive a round trip.
    enum class Intent { Perceptual, RelativeColorimetric };

    // One cached transform. CMYK pixels are 4 bytes (0 = no ink, or 255 = no ink when
    // inverted); RGB pixels are QRgb, the alpha byte written as 255.
    class Transform
    {
    public:
        virtual ~Transform() = default;
        virtual void run(const void *in, void *out, int count) const = 0;
    };

    // The CMYK profile used where a picture or document names none. Empty bytes keep the
    // current one (the shipped copy until something else was handed over).
    static void setDefaultCmykIcc(const QByteArray &profile);
    static QByteArray defaultCmykIcc();
    // Where the shipped copy is looked for (the application's colour-space folder).
    static void setShippedCmykPath(const QString &path);

    // The profile of our RGB pixels.
    static QByteArray srgbIcc();

    // "RGB", "CMYK" or empty (not a profile lcms can open, or another colour space).
    static QString colorMode(const QByteArray &profile);
    // The "en"/"US" description; empty when none or not a profile.
    static QString description(const QByteArray &profile);

    // Null when profile (or the default for empty bytes) is not a usable CMYK profile.
    static std::shared_ptr<const Transform> transform(Direction direction, const QByteArray &cmykProfile,
                                                      bool invertedCmyk = false, Intent intent = Intent::Perceptual);
    // profile itself when it is a usable CMYK profile, else the default.
    static QByteArray usableCmykProfile(const QByteArray &profile);
};
