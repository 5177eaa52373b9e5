#pragma once

#include "TextLayerRecord.h"

#include <QJsonObject>
#include <QVariantMap>
#include <QVector>

struct PSDLayerRecord;

// A text layer's style runs as a text object's document: one "block" entry and one "fragment"
// array per paragraph, a paragraph starting wherever the run's paragraph number changes.
QJsonObject buildTextLayerJson(const QVector<QVariantMap> &runs);

// What a text object is made from: the document of the record's runs, its place, orientation,
// box and warp. The layer picture is left to the caller.
TextLayerRecord textLayerRecordOf(const PSDLayerRecord &record);
