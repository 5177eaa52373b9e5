#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <tuple>

// Camera RAW development lives in a plug-in loaded on first use, so that start-up does not
// load the raw library and its OpenMP runtime. Both sides are built from this tree with one
// compiler, so the plug-in hands out C++ objects.

// The suffixes (lower case) of the camera RAW pictures the decoder develops.
inline const QStringList &rawPictureSuffixes()
{
    static const QStringList rawSuffixes{
        QStringLiteral("3fr"), QStringLiteral("arw"), QStringLiteral("bay"), QStringLiteral("bmq"),
        QStringLiteral("cine"), QStringLiteral("cr2"), QStringLiteral("crw"), QStringLiteral("cs1"),
        QStringLiteral("dc2"), QStringLiteral("dcr"), QStringLiteral("dng"), QStringLiteral("erf"),
        QStringLiteral("fff"), QStringLiteral("hdr"), QStringLiteral("ia"), QStringLiteral("k25"),
        QStringLiteral("kc2"), QStringLiteral("kdc"), QStringLiteral("mdc"), QStringLiteral("mef"),
        QStringLiteral("mos"), QStringLiteral("mrw"), QStringLiteral("nef"), QStringLiteral("nrw"),
        QStringLiteral("orf"), QStringLiteral("pef"), QStringLiteral("pxn"), QStringLiteral("qtk"),
        QStringLiteral("raf"), QStringLiteral("raw"), QStringLiteral("rdc"), QStringLiteral("rw2"),
        QStringLiteral("rwl"), QStringLiteral("sr2"), QStringLiteral("srf"), QStringLiteral("srw"),
        QStringLiteral("sti"), QStringLiteral("x3f")};
    return rawSuffixes;
}

// The development settings, in the decoder's own units; enumerations keep the decoder's
// numbering (the RAW dialog sends those numbers).
struct RawSettings {
    bool autoBrightness = false;
    bool sixteenBitsImage = false;
    double brightness = 0;
    int quality = 0;
    int inputColorSpace = 0;
    int outputColorSpace = 0;
    bool rgbInterpolate4Colors = false;
    bool dontStretchPixels = false;
    int unclipColors = 0;
    int whiteBalance = 0;
    int customWhiteBalance = 0;
    double customWhiteBalanceGreen = 0;
    bool halfSizeColorImage = false;
    bool enableBlackPoint = false;
    int blackPoint = 0;
    bool enableWhitePoint = false;
    int whitePoint = 0;
    int noiseReduction = 0;
    int noiseReductionThreshold = 0;
    bool enableCACorrection = false;
    double caMultiplier[2] = {0, 0};
    QString inputProfile;
    QString outputProfile;
    QString deadPixelMap;
    int dcbIterations = 0;
    bool dcbEnhance = false;
    bool eeciRefine = false;
    int esMedPasses = 0;
    int chrominanceThreshold = 0;
    bool expoCorrection = false;
    double expoCorrectionShift = 0;
    double expoCorrectionHighlight = 0;
    int medianFilterPasses = 0;
    bool fixColorsHighlights = false;

    auto fields() const
    {
        return std::tie(autoBrightness, sixteenBitsImage, brightness, quality, inputColorSpace, outputColorSpace,
                        rgbInterpolate4Colors, dontStretchPixels, unclipColors, whiteBalance, customWhiteBalance,
                        customWhiteBalanceGreen, halfSizeColorImage, enableBlackPoint, blackPoint, enableWhitePoint,
                        whitePoint, noiseReduction, noiseReductionThreshold, enableCACorrection, caMultiplier[0],
                        caMultiplier[1], inputProfile, outputProfile, deadPixelMap, dcbIterations, dcbEnhance,
                        eeciRefine, esMedPasses, chrominanceThreshold, expoCorrection, expoCorrectionShift,
                        expoCorrectionHighlight, medianFilterPasses, fixColorsHighlights);
    }
    bool operator==(const RawSettings &other) const { return fields() == other.fields(); }
    bool operator!=(const RawSettings &other) const { return !(*this == other); }
};

// What the file says about the camera and the shot.
struct RawCameraFacts {
    double sensitivity = 0;
    double exposureTime = 0;
    double aperture = 0;
    double focalLength = 0;
    double pixelAspectRatio = 0;
    int rawColors = 0;
    bool hasIccProfile = false;
    bool isDecodable = false;
    int topMargin = 0;
    int leftMargin = 0;
    int orientation = 0;
    QString make;
    QString model;
    QSize imageSize;
};

// One decoder; cancel() may be called from another thread while decode() runs.
class RawDecoder
{
public:
    static constexpr char PluginFile[] = "librawreader.so";
    static constexpr char EntryName[] = "inkvaneRawDecoder";
    // A new decoder, owned by the caller.
    using Entry = RawDecoder *(*)();

    virtual ~RawDecoder() = default;

    // RGB triples, 8 or 16 bits a sample, row by row; false when the file does not develop
    // or the decoding was cancelled.
    virtual bool decode(const QString &path, const RawSettings &settings, QByteArray &rgb, QSize &size) = 0;
    virtual void cancel() = 0;
    // False when the file is not a RAW file the decoder knows.
    virtual bool identify(const QString &path, RawCameraFacts &facts) = 0;
};
