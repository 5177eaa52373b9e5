#pragma once

#include "TextLayerRecord.h"

#include <QByteArray>
#include <QImage>
#include <QJsonObject>
#include <QPoint>
#include <QVariantMap>
#include <QVector>

class CVDRootObject;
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

// What a text object keeps of the layer it was read from: the type block, the place and size
// of the layer's pixels (which the object holds, see TextLayerPictureKey), with the text's
// state at reading. A save writes them back while the text is still in that state; the text
// laid out here again may look otherwise.
inline const QString PsdKeptTextKey = QStringLiteral("psd_kept_text");

struct PsdKeptText {
    QByteArray block;
    // Null for a layer without pixels.
    QImage picture;
    QPoint topLeft;
};

void keepTextAsRead(CVDRootObject *object, const PSDLayerRecord &record, const QImage &picture);
// False once the text, its look or its place changed since it was read, or when it kept nothing.
bool keptTextAsRead(CVDRootObject *object, PsdKeptText &kept);
