#pragma once

#include "TextLayerRecord.h"

#include <QJsonObject>
#include <QVariantMap>
#include <QVector>

struct PSDLayerRecord;

// A text layer's style runs as a text object's document: one "block" entry and one "fragment"
// array per paragraph, a paragraph starting wherever the run's paragraph number changes.
QJsonObject buildTextLayerJson(const QVector<QVariantMap> &runs);

// The text object's copy of its layer's anti-aliasing as the file named it, written back on
// a save: other readers draw the text's edges by it.
inline const QString PsdAntiAliasKey = QStringLiteral("psd_anti_alias");

// What a text object is made from: the document of the record's runs, its place, orientation,
// box and warp. The layer picture is left to the caller.
TextLayerRecord textLayerRecordOf(const PSDLayerRecord &record);
