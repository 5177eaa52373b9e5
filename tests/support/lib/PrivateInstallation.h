#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

// An installation folder of one test's own: every entry of the real one linked, the
// settings folder copied, so a test may change the installation's settings without
// touching the shared ones.
namespace PrivateInstallation {

inline bool make(const QString &realDir, const QString &target)
{
    const QDir real(realDir);
    const QDir app(target);
    if (!app.mkpath(QStringLiteral("setting")))
        return false;
    for (const QFileInfo &entry : real.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (entry.fileName() != QLatin1String("setting")
            && !QFile::link(entry.absoluteFilePath(), app.filePath(entry.fileName())))
            return false;
    }
    for (const QFileInfo &entry : QDir(real.filePath(QStringLiteral("setting"))).entryInfoList(QDir::Files)) {
        if (!QFile::copy(entry.absoluteFilePath(), app.filePath(QStringLiteral("setting/") + entry.fileName())))
            return false;
        QFile::setPermissions(app.filePath(QStringLiteral("setting/") + entry.fileName()),
                              QFile::ReadOwner | QFile::WriteOwner);
    }
    return true;
}

// Sets "OnlineMode" in the installation's setting.ini of target.
inline bool setOnlineMode(const QString &target, bool on)
{
    QFile file(QDir(target).filePath(QStringLiteral("setting/setting.ini")));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = file.readAll();
    file.close();
    bytes.replace(on ? "OnlineMode=false" : "OnlineMode=true", on ? "OnlineMode=true" : "OnlineMode=false");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

} // namespace PrivateInstallation
