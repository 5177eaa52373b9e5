#include "SettingsFile.h"

#include "Log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryFile>

#include <cstdio>

namespace {

bool failureTold = false;

bool failed(const QString &path, const QString &why)
{
    writeLog(QStringLiteral("settings: %1 not saved (%2); the file keeps its earlier content").arg(path, why));
    if (!failureTold) {
        failureTold = true;
        emit SettingsFile::notice()->notSaved(path);
    }
    return false;
}

// Every key QSettings wrote is one "key=value" line ended by a line break; a file cut short
// lost whole lines or ends inside one.
bool holdsAllKeys(const QByteArray &bytes, int keyCount)
{
    if (bytes.isEmpty())
        return keyCount == 0;
    if (!bytes.endsWith('\n'))
        return false;
    int lines = 0;
    for (const QByteArray &line : bytes.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith('[') && !trimmed.startsWith(';') && trimmed.contains('='))
            ++lines;
    }
    return lines == keyCount;
}

// QTemporaryFile's name for the scratch file: the file's name and six letters or digits.
const QString ScratchPattern = QStringLiteral(".XXXXXX");
constexpr int ScratchLetters = 6;

} // namespace

void SettingsFile::removeLeftovers(const QString &path)
{
    const QFileInfo info(path);
    const QRegularExpression scratch(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(info.fileName()) + QStringLiteral("\\.[A-Za-z0-9]{%1}").arg(ScratchLetters)));
    QDir folder = info.absoluteDir();
    const QStringList names =
        folder.entryList({info.fileName() + QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (scratch.match(name).hasMatch() && folder.remove(name))
            writeLog(QStringLiteral("settings: removed the leftover scratch file %1").arg(folder.filePath(name)));
    }
}

SettingsFile *SettingsFile::notice()
{
    static SettingsFile notifier;
    return &notifier;
}

bool SettingsFile::update(const QString &path, const Values &values, const char *codec)
{
    if (values.isEmpty())
        return true;
    const QFileInfo info(path);
    QFile old(path);
    QByteArray earlier;
    if (info.exists() && (!old.open(QIODevice::ReadOnly) || (earlier = old.readAll()).size() != info.size()))
        return failed(path, QStringLiteral("cannot read it"));
    old.close();

    // Beside the file, so that the rename stays on one file system; a new name each time, so
    // that QSettings' cache of an earlier scratch file never answers for this one.
    QTemporaryFile scratch(info.absolutePath() + QLatin1Char('/') + info.fileName() + ScratchPattern);
    if (!scratch.open() || scratch.write(earlier) != earlier.size() || !scratch.flush())
        return failed(path, QStringLiteral("no room for its new content"));
    scratch.close();
    int keyCount = 0;
    {
        QSettings ini(scratch.fileName(), QSettings::IniFormat);
        if (codec)
            ini.setIniCodec(codec);
        for (const auto &entry : values) {
            if (entry.second.isValid())
                ini.setValue(entry.first, entry.second);
            else
                ini.remove(entry.first);
        }
        ini.sync();
        if (ini.status() != QSettings::NoError)
            return failed(path, QStringLiteral("its new content was not written"));
        keyCount = ini.allKeys().size();
    }
    QFile written(scratch.fileName());
    if (!written.open(QIODevice::ReadOnly) || !holdsAllKeys(written.readAll(), keyCount))
        return failed(path, QStringLiteral("its new content was cut short"));
    written.close();
    if (std::rename(QFile::encodeName(scratch.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return failed(path, QStringLiteral("the new content could not take its place"));
    return true;
}
