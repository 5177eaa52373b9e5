#pragma once

#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QString>

class CVDRootObject;
struct PSDLayerRecord;

// The text object's temporary value that holds its layer's pixels as read.
inline const QString TextLayerPictureKey = QStringLiteral("temp_img_data");

// The text object's copy of its layer's anti-aliasing as the file named it, written back on
// a save: other readers draw the text's edges by it.
inline const QString PsdAntiAliasKey = QStringLiteral("psd_anti_alias");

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
