#pragma once

#include <QColor>
#include <QImage>
#include <QVector>

#include <atomic>

// Tone and colour kernels of the image effects. Every kernel works in place on a
// Format_ARGB32 (straight alpha) picture, keeps alpha unless it says otherwise, checks
// the stop flag once per row and answers false when it was raised (the picture is then
// partly changed and must be dropped by the caller).
namespace Fx {

using StopFlag = std::atomic<bool>;

inline bool stopped(const StopFlag *stop) { return stop && stop->load(std::memory_order_relaxed); }

// The luminance the histograms count: (11 R + 16 G + 5 B) / 32.
inline int luma(QRgb p) { return (11 * qRed(p) + 16 * qGreen(p) + 5 * qBlue(p)) / 32; }

// Per-channel tables (null: channel unchanged).
bool applyLuts(QImage &image, const uchar *red, const uchar *green, const uchar *blue, const StopFlag *stop);

bool toGrey(QImage &image, const StopFlag *stop);
bool invert(QImage &image, const StopFlag *stop);

// One levels group, points in 0..1.
struct LevelGroup
{
    double inLow = 0.0;
    double gamma = 1.0;
    double inHigh = 1.0;
    double outLow = 0.0;
    double outHigh = 1.0;
};
void levelsTable(const LevelGroup &group, uchar table[256]);
// composite applies to R, G and B after the per-channel groups.
bool levels(QImage &image, const LevelGroup &composite, const LevelGroup &red, const LevelGroup &green,
            const LevelGroup &blue, const StopFlag *stop);
// Curve tables: composite after the channel's own.
bool curves(QImage &image, const uchar composite[256], const uchar red[256], const uchar green[256],
            const uchar blue[256], const StopFlag *stop);

// v' = (v − 128) · contrast + 128 + brightness.
bool brightnessContrast(QImage &image, int brightness, double contrast, const StopFlag *stop);
// Automatic factors: contrast stretches the 0.5–99.5 % luminance range (0.5–2.0), and
// bright = (128 − mean) · contrast / 127 puts the mean at 128.
void autoBrightContrast(const QImage &image, double &contrast, double &bright);

// Luminance below threshold takes `below`, the rest `above`; transparent pixels stay.
bool binarize(QImage &image, int threshold, QRgb below, QRgb above, const StopFlag *stop);
// Counts of the non-transparent pixels by luminance.
void lumaHistogram(const QImage &image, int histogram[256]);
// The first luminance of the upper class of the best two-class split (1 for an empty table).
int otsuThreshold(const int histogram[256]);

// Stretches each colour channel's 0.5–99.5 % range to 0–255.
bool autoLevels(QImage &image, const StopFlag *stop);
// Channels above threshold are inverted.
bool solarize(QImage &image, int threshold, const StopFlag *stop);

bool colorOffsets(QImage &image, int red, int green, int blue, const StopFlag *stop);

// Offsets −100..100 per tone range: shadows, midtones, highlights.
struct ToneBalance
{
    int cyanRed[3] = {0, 0, 0};
    int magentaGreen[3] = {0, 0, 0};
    int yellowBlue[3] = {0, 0, 0};
    bool preserveLuminosity = false;
    bool isIdentity() const;
};
bool colorBalance(QImage &image, const ToneBalance &balance, const StopFlag *stop);

// Moves hue and saturation toward `color` by rate percent: mode 1 hue only, mode 2
// saturation only, anything else both.
bool hslTint(QImage &image, const QColor &color, int mode, int rate, const StopFlag *stop);

// One hue range of the hue/saturation dialog; a range of all zeros is the master range.
struct HueRange
{
    int minLeft = 0;
    int maxLeft = 0;
    int minRight = 0;
    int maxRight = 0;
    int hue = 0;        // degrees −180..180 (colorize: 0..360)
    int saturation = 0; // −100..100
    int lightness = 0;  // −100..100
};
bool hslRanges(QImage &image, const QVector<HueRange> &ranges, bool colorize, const StopFlag *stop);

// Each colour channel to `levels` (2–255) evenly spaced values; `deep` splits the range as a
// document of 16 bits per channel does.
bool posterize(QImage &image, int levels, const StopFlag *stop, bool deep = false);
// The luminance a threshold splits at, as layered files weigh it: 0.3 R + 0.59 G + 0.11 B, rounded.
inline int thresholdLuma(QRgb p) { return (30 * qRed(p) + 59 * qGreen(p) + 11 * qBlue(p) + 50) / 100; }
// Luminance (thresholdLuma) below threshold turns black, the rest white; alpha stays.
bool threshold(QImage &image, int threshold, const StopFlag *stop);
// Saturation and vibrance −100..100; vibrance lifts the duller colours more.
bool vibrance(QImage &image, double vibrance, double saturation, const StopFlag *stop);
// An sRGB-encoded channel value (0..1) in linear light, and back.
double linearOfSrgb(double encoded);
double srgbOfLinear(double linear);
// v' = (v · 2^exposure + offset)^(1/gamma) per channel, v in 0..1 of linear light (as
// exposure is meant), the picture's encoded values decoded first and encoded after.
bool exposure(QImage &image, double exposure, double offset, double gamma, const StopFlag *stop);

// Cyan, magenta, yellow and black shifts −100..100 of one colour family.
struct CmykShift
{
    double c = 0.0, m = 0.0, y = 0.0, k = 0.0;
};
// Families: reds, yellows, greens, cyans, blues, magentas, whites, neutrals, blacks;
// relative shifts scale with what the channel has left, absolute ones do not.
bool selectiveColor(QImage &image, const CmykShift families[9], bool relative, const StopFlag *stop);

// Grey from per-hue weights in percent: reds, yellows, greens, cyans, blues, magentas;
// a valid tint colours the grey.
bool blackWhite(QImage &image, const double weights[6], const QColor &tint, const StopFlag *stop);

} // namespace Fx
