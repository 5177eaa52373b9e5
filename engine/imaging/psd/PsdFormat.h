#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <iterator>

// Numbers of the layered-file format that its reader and writer share.
namespace PsdFormat {

constexpr int kMaxSidePsb = 300000;
// Resolutions are 16.16 fixed point.
constexpr double kFixedOne = 65536.0;
constexpr quint8 kFlagHidden = 0x02;
constexpr quint8 kMaskDisabled = 0x02;
constexpr quint8 kMaskHasParameters = 0x10;
// The raster mask is a drawing of other data (the vector mask), not one of its own.
constexpr quint8 kMaskRendered = 0x08;
// The mask flags this application decides; the others (the place relative to the layer, the
// old invert bit) go back as read.
constexpr quint8 kMaskDecidedFlags = kMaskDisabled | kMaskRendered | kMaskHasParameters;
// The mask parameters present: the raster mask's density and feather, the vector mask's.
constexpr quint8 kMaskParamDensity = 0x01;
constexpr quint8 kMaskParamFeather = 0x02;
constexpr quint8 kMaskParamVectorDensity = 0x04;
constexpr quint8 kMaskParamVectorFeather = 0x08;
constexpr quint32 kDescriptorVersion = 16;
// Blocks whose length takes 8 bytes in the large variant.
inline bool hasWideLength(const QByteArray &key)
{
    static const char *const wide[] = {"LMsk", "Lr16", "Lr32", "Layr", "Mt16", "Mt32", "Mtrn",
                                       "Alph", "FMsk", "lnk2", "FEid", "FXid", "PxSD"};
    return std::any_of(std::begin(wide), std::end(wide), [&key](const char *w) { return key == w; });
}
constexpr double kPercent = 100.0;
// An indexed picture's colour table: three bytes for each of its colours.
constexpr int kPaletteColours = 256;
constexpr int kPaletteBytes = 3 * kPaletteColours;
// A text block's orientation.
constexpr int kHorizontal = 1;
constexpr int kVertical = 2;
// Text sizes and stroke widths in points, at 72 to the inch.
constexpr double kPointsPerInch = 72.0;
// A text's line-break and punctuation set when it names none.
constexpr int kNoSet = 999;
// The layer block that marks the page background this application writes under its layers.
constexpr char kPageBackgroundKey[] = "ivBg";
// The layer block that marks the group this application writes around a page's layers
// (all but that background), so that other readers apply adjustment layers to them alone.
constexpr char kPageLayersKey[] = "ivPg";
// The block of a shape's stroke, which its writer drew into the layer's pixels.
constexpr char kShapeStrokeKey[] = "vstk";
// A layer's reference point on the page (two doubles), from which its effects' patterns are placed.
constexpr char kReferencePointKey[] = "fxrp";
// A gradient's angle (degrees), scale and offset (percent) as read: far past what an
// editor offers, yet never so far that the points made of them stop being numbers.
constexpr double kMaxGradientAngle = 3600.0;
constexpr double kMaxGradientScale = 10000.0;
constexpr double kMaxGradientOffset = 10000.0;
inline double bounded(double value, double limit, double fallback)
{
    return std::isfinite(value) ? qBound(-limit, value, limit) : fallback;
}
// The resolution and the guides (with the grid) resources, and the resolution readers take
// a file without one for.
constexpr int kResolutionResource = 1005;
constexpr int kGuidesResource = 1032;
constexpr double kDefaultDpi = 72.0;
// The small picture of the flattened one; older writers' has its channels in BGR order.
constexpr int kThumbnailResource = 1036;
constexpr int kOldThumbnailResource = 1033;
constexpr int kProfileResource = 1039;
// The writer's version, and whether the flattened picture is real.
constexpr int kVersionInfoResource = 1057;
// The document's global light angle, and what it is without one.
constexpr int kGlobalAngleResource = 1037;
constexpr int kDefaultGlobalAngle = 120;
// Sample depths: the writer writes these three; float samples are linear light.
constexpr int kPlainDepth = 8;
constexpr int kDeepDepth = 16;
constexpr int kFloatDepth = 32;
// The depth a document read at readDepth (0 when not read from a file) is written at: the
// file's own where the writer has that form, the nearest deeper one it has otherwise (CMYK
// has no float form: deep ink goes at 16 bits; 1-bit samples at 8).
constexpr int writtenDepth(int readDepth, bool cmyk)
{
    return readDepth > kDeepDepth && !cmyk ? kFloatDepth : readDepth > kPlainDepth ? kDeepDepth : kPlainDepth;
}

} // namespace PsdFormat
