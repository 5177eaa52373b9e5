#pragma once

#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

// INI settings files rewritten so that a failed write never takes the place of the file:
// QSettings renames its new file over the old one even when the file's tail never reached
// the disk (a full disk leaves a settings file of 0 bytes, reported as saved). Here the new
// content is written to a scratch file beside the file, checked to hold every key to its
// end, and only then renamed over it; otherwise the old file stays as it was.
class SettingsFile : public QObject
{
    Q_OBJECT

public:
    using Values = QVector<QPair<QString, QVariant>>;

    // Sets the values (an invalid QVariant removes its key) in the INI file at path,
    // written with codec (none: Qt's escapes) and left to its owner alone (0600). False,
    // with the file unchanged, when the new content could not be written whole.
    static bool update(const QString &path, const Values &values, const char *codec = nullptr);

    // Removes the scratch files an update cut off before its rename (a crash) left beside
    // the file at path; they may hold what the file holds, a login token among it. Only the
    // one instance of the application calls it, at start, when no update can be running.
    static void removeLeftovers(const QString &path);

    // Sends notSaved for the first failed update of the run only.
    static SettingsFile *notice();

signals:
    // why names the cause, in words the person can be shown.
    void notSaved(const QString &path, const QString &why);

private:
    SettingsFile() = default;
};
