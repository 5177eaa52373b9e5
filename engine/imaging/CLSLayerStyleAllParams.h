#pragma once

#include "LSEffectParams.h"

#include <QList>
#include <QStringList>
#include <QVariantMap>

class QDataStream;

// A layer style: lists of shadows, overlays and strokes, and the single
// effects. Saved as the JSON text of the other-param "layerStyleData"; the
// layer-style dialog writes one flat other-param key per setting instead,
// which applyFlatParams/toFlatParams translate (one entry of each list).
class CLSLayerStyleAllParams
{
public:
    // Bits of the "operation" mask.
    enum OperationBit {
        OpDropShadow = 0,
        OpInnerShadow = 1,
        OpOuterGlow = 2,
        OpInnerGlow = 3,
        OpBevel = 4,
        OpSatin = 7,
        OpColorOverlay = 8,
        OpGradientOverlay = 9,
        OpPatternOverlay = 10,
        OpStroke = 11,
    };

    // Resets, then reads the text; false (defaults kept) when it is not a
    // JSON object.
    bool jsonToParams(const QString &json);
    QString paramsToJson() const;
    void reset();

    // Writes the flat style keys present in params into the first entry of
    // each list (made when absent) and into the single effects, which then
    // count as contained. Other keys are ignored. True when any key applied.
    bool applyFlatParams(const QVariantMap &params);
    // Every flat style key, from the first entries; a list without entries
    // gives its defaults switched off.
    QVariantMap toFlatParams() const;

    static const QStringList &flatKeys();
    static bool isFlatKey(const QString &key);
    static bool containsFlatKey(const QVariantMap &params);

    // The stored mask, or (when none was given) the mask of the switched-on
    // effects.
    int effectiveOperation() const;
    // An effect draws only when this and its own enable (and contains) hold.
    bool isOperationOn(OperationBit bit) const;

    // The JSON text framed as quint16 version, QString json.
    void save(QDataStream &out) const;
    bool load(QDataStream &in);

    QList<DropShadowParams> dropShadows;
    QList<ShadowParams> innerShadows;
    QList<ColorOverlayParams> colorOverlays;
    QList<GradientOverlayParams> gradientOverlays;
    QList<StrokeParams> strokes;
    GlowParams outerGlow;
    GlowParams innerGlow;
    BevelParams bevel;
    SatinParams satin;
    PatternOverlayParams patternOverlay;

    double globalAngle = 120;
    bool layerEffectsEnable = true;
    // -1: not given.
    int operation = -1;

    // A list holds at most this many entries when read from JSON.
    static constexpr int MaxListEntries = 64;
};
