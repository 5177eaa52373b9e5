#pragma once

#include "FxTone.h"

#include <QByteArray>
#include <QImage>

namespace Fx {

// Tables over ink amounts (0 = no ink) for C, M, Y and K; null leaves a channel alone.
// The picture goes to CMYK with the profile (the default CMYK profile when it is not a
// usable one) and back; when every table is the identity nothing is converted.
bool cmykTables(QImage &argb, const uchar *const tables[4], const QByteArray &profile, const StopFlag *stop);

// Counts of C, M, Y and K of the visible pixels in tables[1..4]; tables[0] the amount of ink
// of the grey (255 − luminance). Each table has 256 entries; null tables are skipped.
void cmykHistogram(const QImage &image, int *const tables[5], const QByteArray &profile);

} // namespace Fx
