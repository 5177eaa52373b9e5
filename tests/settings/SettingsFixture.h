/*
 * Gives a settings case clean storage before it builds CVDAppSetting: paths lead to a temporary
 * application folder and Qt's test locations, and stored values are wiped.
 */
#pragma once

#include "CVDAppSetting.h"
#include "PlatformPaths.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

// A private application folder and an empty user data folder for each case.
struct SettingsFixture {
    QTemporaryDir appDir;

    SettingsFixture()
    {
        // Must come before the removal below: without test mode userDataPath names the user's real
        // folder.
        QStandardPaths::setTestModeEnabled(true);
        PlatformPaths::setApplicationDirForTesting(appDir.path());
        QDir(userDataPath()).removeRecursively();
        QSettings(QSettings::NativeFormat, QSettings::UserScope, "tallbrook", "inkvane").clear();
    }
    // Runs before appDir is destroyed, so the instance goes while its folder exists.
    ~SettingsFixture() { CVDAppSetting::ReleaseInstance(); }

    static QString userDataPath()
    {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/inkvane/";
    }

    void writeFile(const QString &relative, const QByteArray &bytes) const
    {
        const QString path = appDir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }

    void writeInstallation(const QByteArray &text) const { writeFile("setting/setting.ini", text); }
};
