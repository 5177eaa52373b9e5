#pragma once

#include "PsdKeptText.h"
#include "TextLayerRecord.h"

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QPoint>
#include <QVariantMap>
#include <QVector>

class CPePsdParser;
class CVDRootObject;
class IVdPage;
struct PSDLayerRecord;

// A text layer's style runs as a text object's document: one "block" entry and one "fragment"
// array per paragraph, a paragraph starting wherever the run's paragraph number changes.
QJsonObject buildTextLayerJson(const QVector<QVariantMap> &runs);

// What a text object is made from: the document of the record's runs, its place, orientation,
// box and warp. The layer picture is left to the caller.
TextLayerRecord textLayerRecordOf(const PSDLayerRecord &record);

// The payload the text kind makes a text object from (TextLayerPayloadCode).
QByteArray textLayerPayload(const TextLayerRecord &record);

// A text object made from the record, added to `page` at (0, 0); null when the record has no
// text or the text kind refuses it (then nothing is left on the page).
CVDRootObject *createTextObject(IVdPage *page, const TextLayerRecord &record);

// A text layer as an editable text object on `page`, with the layer's properties, mask and
// its type block kept as read; null when the record has no runs or the text kind refuses it.
CVDRootObject *createPsdTextObject(IVdPage *page, PSDLayerRecord *record, CPePsdParser *parser,
                                   const QImage &layerImage);
