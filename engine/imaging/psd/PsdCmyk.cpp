#include "PsdCmyk.h"

#include "CPnLcmsManager.h"

#include <QFile>

#include <cstring>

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

InkRow inkRow(const QByteArray &profile)
{
    const auto t = transform(profile, CPnLcmsManager::Direction::RgbToCmyk);
    return [t](const QRgb *line, uchar *ink, int width) {
        if (t)
            t->run(line, ink, width);
        else
            std::memset(ink, 0xff, size_t(width) * 4);
    };
}

} // namespace PsdCmyk
