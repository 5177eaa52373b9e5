/*
 * Applies ink curves to a picture and counts its inks by taking each row of pixels through a CMYK
 * profile with lcms transforms. The table pass converts a row to interleaved ink bytes, looks the
 * inks up and converts the row back in place, while the histogram pass stops after the first
 * conversion and only counts. Both work one row at a time, so the ink buffer is never larger than
 * one row.
 */
#include "FxCmyk.h"

#include "CPnLcmsManager.h"

#include <algorithm>
#include <vector>

namespace Fx {

namespace {

constexpr int kInks = 4;

// A table is the identity when it maps each of the 256 amounts to itself; one differing entry ends
// the scan.
bool identity(const uchar *table)
{
    for (int i = 0; i < 256; ++i)
        if (table[i] != i)
            return false;
    return true;
}

} // namespace

bool cmykTables(QImage &argb, const uchar *const tables[4], const QByteArray &profile, const StopFlag *stop)
{
    const uchar *used[kInks] = {};
    bool any = false;
    for (int i = 0; i < kInks; ++i) {
        if (tables[i] && !identity(tables[i])) {
            used[i] = tables[i];
            any = true;
        }
    }
    // With nothing to change the picture keeps its format and pixels and the call succeeds; a null
    // picture gives false even then.
    if (!any || argb.isNull())
        return !argb.isNull();
    if (argb.format() != QImage::Format_ARGB32 && argb.format() != QImage::Format_RGB32)
        argb = argb.convertToFormat(QImage::Format_ARGB32);
    const QByteArray usable = CPnLcmsManager::usableCmykProfile(profile);
    const auto toCmyk = CPnLcmsManager::transform(CPnLcmsManager::Direction::RgbToCmyk, usable);
    const auto toRgb = CPnLcmsManager::transform(CPnLcmsManager::Direction::CmykToRgb, usable);
    if (!toCmyk || !toRgb)
        return false;
    const int width = argb.width();
    const size_t pixels = size_t(width);
    std::vector<uchar> inks(pixels * kInks);
    std::vector<uchar> alpha(pixels);
    for (int y = 0; y < argb.height(); ++y) {
        // Checked once per row, so a stop leaves the rows above already converted and the rest
        // untouched.
        if (stopped(stop))
            return false;
        auto *row = reinterpret_cast<QRgb *>(argb.scanLine(y));
        // The trip back overwrites the whole row, so alpha is set aside here and put back
        // afterwards whatever the transform writes there.
        for (int x = 0; x < width; ++x)
            alpha[size_t(x)] = uchar(qAlpha(row[x]));
        toCmyk->run(row, inks.data(), width);
        // Inks lie four bytes to a pixel, so yellow (c = 2) of pixel 10 is at 10 * 4 + 2 = 42.
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < kInks; ++c)
                if (used[c])
                    inks[size_t(x) * kInks + c] = used[c][inks[size_t(x) * kInks + c]];
        toRgb->run(inks.data(), row, width);
        for (int x = 0; x < width; ++x)
            row[x] = (row[x] & 0x00ffffffu) | (QRgb(alpha[size_t(x)]) << 24);
    }
    return true;
}

void cmykHistogram(const QImage &image, int *const tables[5], const QByteArray &profile)
{
    // Cleared before the early returns, so a null picture or a failed transform leaves zero counts
    // and not old ones.
    for (int i = 0; i <= kInks; ++i)
        if (tables[i])
            std::fill(tables[i], tables[i] + 256, 0);
    if (image.isNull())
        return;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const auto toCmyk = CPnLcmsManager::transform(CPnLcmsManager::Direction::RgbToCmyk,
                                                  CPnLcmsManager::usableCmykProfile(profile));
    if (!toCmyk)
        return;
    std::vector<uchar> inks(size_t(argb.width()) * kInks);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        toCmyk->run(row, inks.data(), argb.width());
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(row[x]) == 0)
                continue;
            // White has grey 255 and counts at 0, black counts at 255.
            if (tables[0])
                ++tables[0][255 - qGray(row[x])];
            for (int c = 0; c < kInks; ++c)
                if (tables[c + 1])
                    ++tables[c + 1][inks[size_t(x) * kInks + c]];
        }
    }
}

} // namespace Fx
