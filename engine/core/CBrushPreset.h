#pragma once

#include <QImage>
#include <QString>
#include <QVariantMap>

// A brush preset file: a small JSON object of brush settings. What is missing, malformed
// or out of range keeps its default, with one warning for the file; tip and grain
// pictures are bare names looked up under the share folder's tips/ and grains/.
class CBrushPreset {
public:
    static constexpr qint64 MaxFileBytes = 64 * 1024;

    // The settings every preset starts from.
    static QVariantMap defaults();
    // The file's settings over the defaults; `problems` says what was dropped.
    static QVariantMap load(const QString &path, QStringList *problems);
    // Checks one key as a preset or the window sends it; false when it is dropped.
    static bool accept(const QString &key, const QVariant &value, QVariant *normalised);

    // A grey picture from share/<folder>/<name>, null for a name with a path or a
    // picture that cannot be read.
    static QImage picture(const QString &shareFolder, const QString &folder, const QString &name);
};
