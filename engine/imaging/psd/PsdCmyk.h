#pragma once

#include <QByteArray>
#include <QImage>

#include <functional>

// CMYK pictures to and from sRGB through lcms2. The profile is the caller's, else the
// system's default CMYK profile; with neither the plain ink formula is used.
namespace PsdCmyk {

// Ink planes as the layered format stores them (0 = full ink), each width x height bytes.
// `alpha` may be null. Answers an ARGB32 picture.
QImage toRgb(const uchar *const planes[4], const uchar *alpha, int width, int height, const QByteArray &profile);
// Converts a row of stored ink (one row of each plane) and its transparency (may be null)
// to ARGB32 pixels; may run on several threads at once.
using RgbRow = std::function<void(const uchar *const ink[4], const uchar *alpha, QRgb *line, int width)>;
RgbRow rgbRow(const QByteArray &profile);
// Converts a row of ARGB32 pixels to stored ink, four interleaved bytes a pixel.
using InkRow = std::function<void(const QRgb *line, uchar *ink, int width)>;
InkRow inkRow(const QByteArray &profile);
// The profile used when neither the caller nor the file gives one; empty when none is installed.
QByteArray defaultProfile();

} // namespace PsdCmyk
