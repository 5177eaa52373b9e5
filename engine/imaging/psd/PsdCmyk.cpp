#include "PsdCmyk.h"

#include <QFile>

#include <lcms2.h>

#include <memory>

namespace PsdCmyk {

namespace {

const char *const kDefaultProfilePaths[] = {
    "/usr/share/color/icc/ghostscript/default_cmyk.icc",
    "/usr/share/color/icc/ghostscript/ps_cmyk.icc",
};

struct ProfileCloser {
    void operator()(void *p) const { cmsCloseProfile(p); }
};
struct TransformCloser {
    void operator()(void *t) const { cmsDeleteTransform(t); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;
using Transform = std::unique_ptr<void, TransformCloser>;

Profile cmykProfile(const QByteArray &given)
{
    const QByteArray bytes = given.isEmpty() ? defaultProfile() : given;
    if (bytes.isEmpty())
        return nullptr;
    Profile profile(cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size())));
    if (profile && cmsGetColorSpace(profile.get()) != cmsSigCmykData)
        profile.reset();
    return profile;
}

Transform transform(const QByteArray &given, bool toRgb)
{
    Profile cmyk = cmykProfile(given);
    if (!cmyk)
        return nullptr;
    Profile srgb(cmsCreate_sRGBProfile());
    // Relative colorimetric with black-point compensation: in-gamut colours survive a round trip.
    constexpr cmsUInt32Number intent = INTENT_RELATIVE_COLORIMETRIC;
    constexpr cmsUInt32Number flags = cmsFLAGS_BLACKPOINTCOMPENSATION;
    if (toRgb)
        return Transform(cmsCreateTransform(cmyk.get(), TYPE_CMYK_8_REV, srgb.get(), TYPE_BGRA_8, intent, flags));
    return Transform(cmsCreateTransform(srgb.get(), TYPE_BGRA_8, cmyk.get(), TYPE_CMYK_8_REV, intent, flags));
}

} // namespace

QByteArray defaultProfile()
{
    for (const char *path : kDefaultProfilePaths) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
    }
    return QByteArray();
}

QImage toRgb(const uchar *const planes[4], const uchar *alpha, int width, int height, const QByteArray &profile)
{
    QImage out(width, height, QImage::Format_ARGB32);
    if (out.isNull())
        return out;
    Transform t = transform(profile, true);
    QByteArray row(width * 4, Qt::Uninitialized);
    for (int y = 0; y < height; ++y) {
        auto *interleaved = reinterpret_cast<uchar *>(row.data());
        const qint64 at = qint64(y) * width;
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                interleaved[4 * x + c] = planes[c][at + x];
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        if (t) {
            cmsDoTransform(t.get(), interleaved, line, cmsUInt32Number(width));
        } else {
            for (int x = 0; x < width; ++x) {
                // Stored values are 255 - ink.
                const int k = 255 - interleaved[4 * x + 3];
                auto channel = [&](int c) { return qMax(0, interleaved[4 * x + c] - k); };
                line[x] = qRgb(channel(0), channel(1), channel(2));
            }
        }
        for (int x = 0; x < width; ++x)
            line[x] = (line[x] & 0x00FFFFFF) | (uint(alpha ? alpha[at + x] : 255) << 24);
    }
    return out;
}

QByteArray fromRgb(const QImage &image, const QByteArray &profile)
{
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    const int width = source.width();
    const int height = source.height();
    const qint64 plane = qint64(width) * height;
    QByteArray planes(int(plane * 4), Qt::Uninitialized);
    auto *out = reinterpret_cast<uchar *>(planes.data());
    Transform t = transform(profile, false);
    QByteArray row(width * 4, Qt::Uninitialized);
    auto *interleaved = reinterpret_cast<uchar *>(row.data());
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        if (t) {
            cmsDoTransform(t.get(), line, interleaved, cmsUInt32Number(width));
        } else {
            for (int x = 0; x < width; ++x) {
                const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
                const int k = 255 - qMax(r, qMax(g, b));
                const int room = 255 - k;
                auto ink = [&](int v) { return room == 0 ? 0 : (room - v) * 255 / room; };
                interleaved[4 * x] = uchar(255 - ink(r));
                interleaved[4 * x + 1] = uchar(255 - ink(g));
                interleaved[4 * x + 2] = uchar(255 - ink(b));
                interleaved[4 * x + 3] = uchar(255 - k);
            }
        }
        const qint64 at = qint64(y) * width;
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                out[c * plane + at + x] = interleaved[4 * x + c];
    }
    return planes;
}

} // namespace PsdCmyk
