// Camera RAW development over the raw library, behind the application's RawDecoder.
#include "RawDecoder.h"

#include <KDCRAW/DcrawInfoContainer>
#include <KDCRAW/KDcraw>
#include <KDCRAW/RawDecodingSettings>

namespace {

// Fields not assigned here keep the library's defaults, so a new option has no effect until it is
// copied here too.
KDcrawIface::RawDecodingSettings decoderSettings(const RawSettings &in)
{
    using Settings = KDcrawIface::RawDecodingSettings;
    Settings s;
    s.autoBrightness = in.autoBrightness;
    s.sixteenBitsImage = in.sixteenBitsImage;
    s.brightness = in.brightness;
    // The enum casts here and below convert by value without a check, so the numbers in
    // RawSettings have to match the library's enums.
    s.RAWQuality = Settings::DecodingQuality(in.quality);
    s.inputColorSpace = Settings::InputColorSpace(in.inputColorSpace);
    s.outputColorSpace = Settings::OutputColorSpace(in.outputColorSpace);
    s.RGBInterpolate4Colors = in.rgbInterpolate4Colors;
    s.DontStretchPixels = in.dontStretchPixels;
    s.unclipColors = in.unclipColors;
    s.whiteBalance = Settings::WhiteBalance(in.whiteBalance);
    s.customWhiteBalance = in.customWhiteBalance;
    s.customWhiteBalanceGreen = in.customWhiteBalanceGreen;
    s.halfSizeColorImage = in.halfSizeColorImage;
    s.enableBlackPoint = in.enableBlackPoint;
    s.blackPoint = in.blackPoint;
    s.enableWhitePoint = in.enableWhitePoint;
    s.whitePoint = in.whitePoint;
    s.NRType = Settings::NoiseReduction(in.noiseReduction);
    s.NRThreshold = in.noiseReductionThreshold;
    s.enableCACorrection = in.enableCACorrection;
    s.caMultiplier[0] = in.caMultiplier[0];
    s.caMultiplier[1] = in.caMultiplier[1];
    s.inputProfile = in.inputProfile;
    s.outputProfile = in.outputProfile;
    s.deadPixelMap = in.deadPixelMap;
    s.dcbIterations = in.dcbIterations;
    s.dcbEnhanceFl = in.dcbEnhance;
    s.eeciRefine = in.eeciRefine;
    s.esMedPasses = in.esMedPasses;
    s.NRChroThreshold = in.chrominanceThreshold;
    s.expoCorrection = in.expoCorrection;
    s.expoCorrectionShift = in.expoCorrectionShift;
    s.expoCorrectionHighlight = in.expoCorrectionHighlight;
    s.medianFilterPasses = in.medianFilterPasses;
    s.fixColorsHighlights = in.fixColorsHighlights;
    return s;
}

class KdcrawDecoder : public RawDecoder
{
public:
    // Blocks until the library is done. The size is set only on success, and after a failure the
    // contents of rgb must not be relied on. The library's maximum sample value is dropped, so the
    // caller has to remember from its own sixteenBitsImage whether a sample takes one byte or two.
    bool decode(const QString &path, const RawSettings &settings, QByteArray &rgb, QSize &size) override
    {
        int width = 0;
        int height = 0;
        int rgbMax = 0;
        if (!m_decoder.decodeRAWImage(path, decoderSettings(settings), rgb, width, height, rgbMax))
            return false;
        size = QSize(width, height);
        return true;
    }

    // Reaches the decode running on this object's own m_decoder, so it has to come from another
    // thread or from code run during that decode. identify() does not use m_decoder and is not
    // stopped by it.
    void cancel() override { m_decoder.cancel(); }

    // Reads the file's description without developing the picture. On failure the facts are left
    // as they were. A true result means only that the file was identified; whether it can be
    // developed is in facts.isDecodable.
    bool identify(const QString &path, RawCameraFacts &facts) override
    {
        KDcrawIface::DcrawInfoContainer info;
        if (!KDcrawIface::KDcraw::rawFileIdentify(info, path))
            return false;
        facts.sensitivity = info.sensitivity;
        facts.exposureTime = info.exposureTime;
        facts.aperture = info.aperture;
        facts.focalLength = info.focalLength;
        facts.pixelAspectRatio = info.pixelAspectRatio;
        facts.rawColors = info.rawColors;
        facts.hasIccProfile = info.hasIccProfile;
        facts.isDecodable = info.isDecodable;
        facts.topMargin = info.topMargin;
        facts.leftMargin = info.leftMargin;
        // Passed as a plain number, which keeps the library's enum values; code that reads it must
        // use the same numbering.
        facts.orientation = int(info.orientation);
        facts.make = info.make;
        facts.model = info.model;
        facts.imageSize = info.imageSize;
        return true;
    }

private:
    KDcrawIface::KDcraw m_decoder;
};

} // namespace

extern "C" Q_DECL_EXPORT RawDecoder *inkvaneRawDecoder()
{
    // Each call makes a new decoder that the caller owns, so cancelling one leaves the others
    // running.
    return new KdcrawDecoder;
}
