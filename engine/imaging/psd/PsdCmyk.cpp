#include "PsdCmyk.h"

#include "CPnLcmsManager.h"

#include <QFile>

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

QImage toRgb(const uchar *const planes[4], const uchar *alpha, int width, int height, const QByteArray &profile)
{
    QImage out(width, height, QImage::Format_ARGB32);
    if (out.isNull())
        return out;
    const auto t = transform(profile, CPnLcmsManager::Direction::CmykToRgb);
    QByteArray row(width * 4, Qt::Uninitialized);
    for (int y = 0; y < height; ++y) {
        auto *interleaved = reinterpret_cast<uchar *>(row.data());
        const qint64 at = qint64(y) * width;
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                interleaved[4 * x + c] = planes[c][at + x];
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        if (t)
            t->run(interleaved, line, width);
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
    QByteArray planes(int(plane * 4), '\xff');
    auto *out = reinterpret_cast<uchar *>(planes.data());
    const auto t = transform(profile, CPnLcmsManager::Direction::RgbToCmyk);
    QByteArray row(width * 4, '\xff');
    auto *interleaved = reinterpret_cast<uchar *>(row.data());
    for (int y = 0; y < height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(source.constScanLine(y));
        if (t)
            t->run(line, interleaved, width);
        const qint64 at = qint64(y) * width;
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 4; ++c)
                out[c * plane + at + x] = interleaved[4 * x + c];
    }
    return planes;
}

} // namespace PsdCmyk
