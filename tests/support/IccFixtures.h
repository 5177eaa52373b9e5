/*
 * Builds ICC profiles in memory and returns them as the bytes of a profile file. Each builder
 * makes an lcms2 handle and passes it to saved(), which sets the description, serialises the
 * profile and closes the handle, so callers hold only a QByteArray. cmyk() also fills its own
 * lookup tables, sampling two callbacks that run lcms2 transforms between sRGB and Lab.
 */
#pragma once

// ICC profiles made with lcms2 for the tests: sRGB under any description, grey, Lab and a
// small CMYK printer profile built from the device formulas.
#include <QByteArray>
#include <QString>

#include <lcms2.h>

#include <algorithm>
#include <cmath>

namespace IccFixtures {

// Takes ownership of the handle: it is closed here whether or not saving works. A null handle or a
// failed save gives an empty array.
inline QByteArray saved(cmsHPROFILE profile, const QString &description)
{
    if (!profile)
        return QByteArray();
    // Null and empty differ: an empty but non-null string still replaces the description.
    if (!description.isNull()) {
        cmsMLU *text = cmsMLUalloc(nullptr, 1);
        cmsMLUsetASCII(text, "en", "US", description.toLatin1().constData());
        // lcms2 stores its own copy of the text, so ours is freed straight after.
        cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
        cmsMLUfree(text);
    }
    cmsUInt32Number size = 0;
    QByteArray bytes;
    // With a null buffer the call only reports the size needed; the second call fills the buffer.
    if (cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(int(size));
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
            bytes.clear();
    }
    cmsCloseProfile(profile);
    return bytes;
}

// A profile's header holds the second it was made (and an ID digest over it): two profiles
// made alike compare equal once both are blanked.
inline QByteArray withoutCreationTime(QByteArray bytes)
{
    constexpr int DateOffset = 24, DateSize = 12, IdOffset = 84, IdSize = 16;
    // The ID ends at byte 100; anything shorter comes back unchanged.
    if (bytes.size() >= IdOffset + IdSize) {
        bytes.replace(DateOffset, DateSize, QByteArray(DateSize, '\0'));
        bytes.replace(IdOffset, IdSize, QByteArray(IdSize, '\0'));
    }
    return bytes;
}

// Null description: lcms2's own ("sRGB built-in").
inline QByteArray srgb(const QString &description = QStringLiteral("sRGB IEC61966-2.1"))
{
    return saved(cmsCreate_sRGBProfile(), description);
}

inline QByteArray grey()
{
    cmsToneCurve *gamma = cmsBuildGamma(nullptr, 2.2);
    const QByteArray bytes = saved(cmsCreateGrayProfile(cmsD50_xyY(), gamma), QStringLiteral("Test grey"));
    cmsFreeToneCurve(gamma);
    return bytes;
}

inline QByteArray lab() { return saved(cmsCreateLab4Profile(nullptr), QStringLiteral("Test Lab")); }

namespace detail {

// Borrows the transform: cmyk() deletes it once the tables are sampled.
struct Cargo {
    cmsHTRANSFORM transform;
};

// CMYK (device) → Lab through RGB = (1 − C)(1 − K) …
inline int cmykToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void *cargo)
{
    const double k = in[3] / 65535.0;
    // Full magenta and yellow without cyan or black gives (1, 0, 0), pure red.
    const double rgb[3] = {(1 - in[0] / 65535.0) * (1 - k), (1 - in[1] / 65535.0) * (1 - k),
                           (1 - in[2] / 65535.0) * (1 - k)};
    cmsCIELab lab;
    cmsDoTransform(static_cast<Cargo *>(cargo)->transform, rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    return 1;
}

// … and back with full black generation.
inline int labToCmyk(const cmsUInt16Number in[], cmsUInt16Number out[], void *cargo)
{
    cmsCIELab lab;
    cmsLabEncoded2Float(&lab, in);
    double rgb[3];
    cmsDoTransform(static_cast<Cargo *>(cargo)->transform, &lab, rgb, 1);
    // Lab grid points can lie outside sRGB; unclamped values would not fit the 16-bit results.
    for (double &v : rgb)
        v = std::clamp(v, 0.0, 1.0);
    const double white = std::max({rgb[0], rgb[1], rgb[2]});
    const double k = 1 - white;
    // RGB (0.5, 0.25, 0) has white 0.5, giving C 0, M 32768, Y 65535 and K 32768. Black has white
    // 0, so the division is skipped and only K is inked.
    for (int i = 0; i < 3; ++i)
        out[i] = cmsUInt16Number(std::lround(white <= 0 ? 0 : (white - rgb[i]) / white * 65535.0));
    out[3] = cmsUInt16Number(std::lround(k * 65535.0));
    return 1;
}

} // namespace detail

inline QByteArray cmyk(const QString &description = QStringLiteral("Test CMYK"))
{
    cmsHPROFILE srgbProfile = cmsCreate_sRGBProfile();
    cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
    detail::Cargo toLab{cmsCreateTransform(srgbProfile, TYPE_RGB_DBL, labProfile, TYPE_Lab_DBL, INTENT_PERCEPTUAL, 0)};
    detail::Cargo toRgb{cmsCreateTransform(labProfile, TYPE_Lab_DBL, srgbProfile, TYPE_RGB_DBL, INTENT_PERCEPTUAL, 0)};

    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    // Set before any tag is written, since lcms2 picks the stored form of the tables by version.
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());

    cmsPipeline *forward = cmsPipelineAlloc(nullptr, 4, 3);
    // Nine points per ink make 9^4 = 6561 nodes; the way back has 17^3 = 4913.
    cmsStage *forwardTable = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    cmsStageSampleCLut16bit(forwardTable, detail::cmykToLab, &toLab, 0);
    // The A-to-B form wants curves around its table: identity ones.
    cmsPipelineInsertStage(forward, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    // The pipeline now owns the stage, and cmsPipelineFree releases it.
    cmsPipelineInsertStage(forward, cmsAT_END, forwardTable);
    cmsPipelineInsertStage(forward, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsPipeline *backward = cmsPipelineAlloc(nullptr, 3, 4);
    cmsStage *backwardTable = cmsStageAllocCLut16bit(nullptr, 17, 3, 4, nullptr);
    cmsStageSampleCLut16bit(backwardTable, detail::labToCmyk, &toRgb, 0);
    cmsPipelineInsertStage(backward, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
    cmsPipelineInsertStage(backward, cmsAT_END, backwardTable);
    cmsPipelineInsertStage(backward, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, nullptr));
    // The same table serves the perceptual, colorimetric and saturation intents. Each write copies
    // the pipeline, so one can be written three times and then freed.
    for (cmsTagSignature tag : {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag})
        cmsWriteTag(profile, tag, forward);
    for (cmsTagSignature tag : {cmsSigBToA0Tag, cmsSigBToA1Tag, cmsSigBToA2Tag})
        cmsWriteTag(profile, tag, backward);
    cmsPipelineFree(forward);
    cmsPipelineFree(backward);
    cmsDeleteTransform(toLab.transform);
    cmsDeleteTransform(toRgb.transform);
    cmsCloseProfile(srgbProfile);
    cmsCloseProfile(labProfile);
    return saved(profile, description);
}

} // namespace IccFixtures
