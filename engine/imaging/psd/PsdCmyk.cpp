/*
 * Turns planar stored ink into ARGB32 rows, and pixel rows back into interleaved ink. rgbRow and
 * inkRow each look up a colour transform once and return a function that holds it, so the lookup
 * is not repeated for every row; toRgb builds one such function and feeds it row by row. Both
 * directions get their transform from one helper, which settles the profile.
 */
#include "PsdCmyk.h"

#include "CPnLcmsManager.h"

#include <QFile>

#include <cstring>
#include <vector>

namespace PsdCmyk {

namespace {

const char *const kDefaultProfilePaths[] = {
    "/usr/share/color/icc/ghostscript/default_cmyk.icc",
    "/usr/share/color/icc/ghostscript/ps_cmyk.icc",
};

// The layered format stores ink inverted (0 = full ink).
constexpr bool kInvertedInk = true;

std::shared_ptr<const CPnLcmsManager::Transform> transform(const QByteArray &given, CPnLcmsManager::Direction direction)
{
    constexpr auto intent = CPnLcmsManager::Intent::RelativeColorimetric;
    QByteArray profile = given;
    // The system file is read only when the caller gives no profile and the manager has no default
    // of its own.
    if (profile.isEmpty() && CPnLcmsManager::defaultCmykIcc().isEmpty())
        profile = defaultProfile();
    if (auto t = CPnLcmsManager::transform(direction, profile, kInvertedInk, intent))
        return t;
    // A profile that is no CMYK one: the default, or the plain ink formula without one.
    return CPnLcmsManager::transform(direction, QByteArray(), kInvertedInk, intent);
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

RgbRow rgbRow(const QByteArray &profile)
{
    const auto t = transform(profile, CPnLcmsManager::Direction::CmykToRgb);
    return [t](const uchar *const ink[4], const uchar *alpha, QRgb *line, int width) {
        // The buffer belongs to the call, so calls on several threads share only the transform.
        std::vector<uchar> interleaved(size_t(width) * 4);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                interleaved[size_t(4 * x + c)] = ink[c][x];
        if (t)
            t->run(interleaved.data(), line, width);
        // Replaces the top byte and keeps the colour: 0x00336699 with alpha 128 becomes
        // 0x80336699.
        for (int x = 0; x < width; ++x)
            line[x] = (line[x] & 0x00FFFFFF) | (uint(alpha ? alpha[x] : 255) << 24);
    };
}

QImage toRgb(const uchar *const planes[4], const uchar *alpha, int width, int height, const QByteArray &profile)
{
    QImage out(width, height, QImage::Format_ARGB32);
    if (out.isNull())
        return out;
    const RgbRow convert = rgbRow(profile);
    for (int y = 0; y < height; ++y) {
        // Planes have no row padding, so row y starts at y * width; 64 bits keep the product from
        // overflowing.
        const qint64 at = qint64(y) * width;
        const uchar *const ink[4] = {planes[0] + at, planes[1] + at, planes[2] + at, planes[3] + at};
        convert(ink, alpha ? alpha + at : nullptr, reinterpret_cast<QRgb *>(out.scanLine(y)), width);
    }
    return out;
}

InkRow inkRow(const QByteArray &profile)
{
    const auto t = transform(profile, CPnLcmsManager::Direction::RgbToCmyk);
    return [t](const QRgb *line, uchar *ink, int width) {
        // Without a transform the row becomes blank paper, as 0xff is no ink in inverted storage.
        if (t)
            t->run(line, ink, width);
        else
            std::memset(ink, 0xff, size_t(width) * 4);
    };
}

} // namespace PsdCmyk
