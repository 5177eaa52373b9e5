#pragma once

#include "QImageEx.h"

#include <QVariantMap>
#include <functional>

class QJsonObject;
class QPainter;

// Pieces the object kinds share.
class QKeyEvent;

namespace KindHelpers {

// The picture of a kind drawn by draw at one pixel per page unit, the frame's corner at
// origin.
QImageEx drawnPicture(QSizeF size, QPointF origin, const std::function<void(QPainter &)> &draw);

// Settings kept as id/value pairs, in the panels' JSON form {"settings":[{"id","value"}]}.
QString settingsToJson(const QVariantMap &defaults, const QVariantMap &current);
// Applies the JSON's entries over settings. False, settings untouched, for malformed
// text, an id not among defaults or a value that does not fit the setting's type (the
// panels send values as text: "true", "40").
bool applySettingsJson(const QString &json, const QVariantMap &defaults, QVariantMap &settings);

// Bytes kept with an object (a sound, an animation): in the container's resources while
// one is written or read, inline otherwise.
void saveBytesJson(QJsonObject &json, const QString &key, const QByteArray &bytes, const QString &extension);
// The bytes under key; *present tells whether the form named any (so a missing resource
// can be told from an object that never had bytes).
QByteArray loadBytesJson(const QJsonObject &json, const QString &key, bool *present = nullptr);

// Undo and redo keys, which go to the window's history while a text is edited in place.
bool isHistoryKey(const QKeyEvent *event);

} // namespace KindHelpers
