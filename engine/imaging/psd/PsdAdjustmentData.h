#pragma once

#include "PsdRecords.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPair>
#include <QPoint>
#include <QString>
#include <QVector>

// The settings of an adjustment or fill layer, one group per kind; a record carries the
// start values everywhere and the layer's kind decides which group is read or written.
struct PSDLevelRecord {
    qint16 inputFloor = 0;
    qint16 inputCeiling = 255;
    qint16 outputFloor = 0;
    qint16 outputCeiling = 255;
    // Stored in hundredths.
    double gamma = 1.0;
};

struct PSDCurve {
    // 0 composite, then the colour channels.
    int channel = 0;
    int pointCount = 0;
    // x input, y output, 0..255.
    QVector<QPoint> points;
};

struct PSDHueRange {
    // Range left minimum, left maximum, right minimum, right maximum; hue, saturation, lightness.
    qint16 values[7] = {0, 0, 0, 0, 0, 0, 0};
};

struct PSDAdjustmentData {
    static constexpr int kLevelRecords = 29;

    // Solid colour fill.
    QColor fillColor;

    // Pattern fill; a file that gives no scale lays the tiles at their own size (percent).
    double patternAngle = 0.0;
    double patternScale = 100.0;
    double patternPhaseX = 0.0;
    double patternPhaseY = 0.0;
    PE_Pattern pattern;
    quint8 patternLinked = 1;

    // Gradient fill.
    double gradientAngle = 0.0;
    // 0 linear, 1 radial, 2 angle, 3 reflected, 4 diamond.
    int gradientType = 0;
    double gradientScale = 100.0;
    // Bit 0 reverse, bit 1 dither.
    quint16 gradientFlags = 0;
    // Aligned with the layer.
    quint8 gradientAlign = 1;
    double gradientOffsetX = 0.0;
    double gradientOffsetY = 0.0;
    PSDGradient gradient;

    int version = 1;

    // Levels: the first entries are RGB (or CMYK) then the channels.
    QVector<PSDLevelRecord> levels = QVector<PSDLevelRecord>(kLevelRecords);
    int levelCount = kLevelRecords;
    QVector<PSDLevelRecord> extraLevels;

    // Brightness and contrast.
    qint16 brightness = 0;
    qint16 contrast = 0;
    qint16 mean = 127;
    quint8 labOnly = 0;
    // The file's own formula: the old one unless its newer block says otherwise.
    quint8 brightnessLegacy = 1;

    // Colour balance: cyan-red, magenta-green, yellow-blue each.
    int balanceVersion = 1;
    qint16 shadows[3] = {0, 0, 0};
    qint16 midtones[3] = {0, 0, 0};
    qint16 highlights[3] = {0, 0, 0};
    quint8 preserveLuminosity = 1;

    // Hue and saturation.
    quint16 hueVersion = 2;
    quint8 colorize = 0;
    // Hue, saturation, lightness.
    qint16 colorization[3] = {0, 0, 0};
    qint16 master[3] = {0, 0, 0};
    PSDHueRange ranges[6];

    // Curves.
    int curveVersion = 1;
    quint32 channelBitmap = 0;
    QVector<PSDCurve> curves;
    quint16 extraCurveVersion = 4;
    int extraCurveCount = 0;
    QVector<PSDCurve> extraCurves;
    quint16 curveTail = 1;

    // Exposure.
    float exposure = 0.0f;
    float exposureOffset = 0.0f;
    float exposureGamma = 1.0f;

    // Vibrance.
    qint16 vibrance = 0;
    qint16 saturation = 0;

    // Black and white: red, yellow, green, cyan, blue, magenta.
    qint16 bwWeights[6] = {0, 0, 0, 0, 0, 0};
    quint8 useTint = 0;
    QColor tintColor;
    int bwPresetKind = 1;
    QString bwPresetFile;

    // Posterize and threshold.
    qint16 posterizeLevels = 0;
    qint16 thresholdLevel = 0;

    // The block of a photo filter, channel mixer, colour lookup or gradient map as read:
    // this program draws their settings but does not edit them, so they go back unchanged.
    QByteArray keptBlock;
    // Every settings block of the layer as read (key, body): they go back so while the
    // settings are still the ones read.
    QList<QPair<QByteArray, QByteArray>> readBlocks;

    // Photo filter: the filter's colour laid over at the density (percent).
    QColor filterColor;
    int filterDensity = 25;
    quint8 filterPreserveLuminosity = 1;

    // Channel mixer: per output channel (red, green, blue, black) the share in percent of
    // each input channel (red, green, blue, black), then a constant; a monochrome mixer
    // gives every channel the first row.
    static constexpr int kMixerRows = 4;
    static constexpr int kMixerColumns = 5;
    quint16 mixerMonochrome = 0;
    qint16 mixer[kMixerRows][kMixerColumns] = {{100, 0, 0, 0, 0}, {0, 100, 0, 0, 0}, {0, 0, 100, 0, 0}, {0, 0, 0, 100, 0}};

    // Gradient map: `gradient` along the picture's lightness, reversed and dithered by
    // `gradientFlags`; the newer form names how its colours blend ("Clsc" the classic way).
    QByteArray gradientMethod;

    // Colour lookup: the table file the layer carries (its text as kept) and its name.
    QByteArray lookupTable;
    QString lookupFile;

    // Selective colour: per colour (reds, yellows, greens, cyans, blues, magentas, whites,
    // neutrals, blacks) one value in each list.
    quint16 selectiveVersion = 1;
    // 0 relative, 1 absolute.
    quint8 selectiveMethod = 0;
    QVector<qint16> selectiveCyan;
    QVector<qint16> selectiveMagenta;
    QVector<qint16> selectiveYellow;
    QVector<qint16> selectiveBlack;
};
