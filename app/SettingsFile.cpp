#include "SettingsFile.h"

#include "Log.h"
#include "PlatformPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>

namespace {

bool failureTold = false;

bool failed(const QString &path, const QString &why)
{
    writeLog(QStringLiteral("settings: %1 not saved (%2); the file keeps its earlier content").arg(path, why));
    if (!failureTold) {
        failureTold = true;
        emit SettingsFile::notice()->notSaved(path, why);
    }
    return false;
}

// The lines QSettings cannot read (a line cut short, a section never closed) are left out
// of the rewritten file. Only where and how long they are is logged: the line may be part
// of a token.
void logUnreadableLines(const QString &path, const QByteArray &bytes)
{
    int number = 0;
    for (const QByteArray &line : bytes.split('\n')) {
        ++number;
        const QByteArray trimmed = line.trimmed();
        const bool section = trimmed.startsWith('[');
        if (trimmed.isEmpty() || trimmed.startsWith(';') || (section && trimmed.endsWith(']'))
            || (!section && trimmed.contains('=')))
            continue;
        writeLog(QStringLiteral("settings: line %1 of %2 (%3 bytes) could not be read; the file is rewritten without it")
                     .arg(number)
                     .arg(path)
                     .arg(line.size()));
    }
}

// QTemporaryFile's name for the scratch file: the file's name and six letters or digits.
const QString ScratchPattern = QStringLiteral(".XXXXXX");
constexpr int ScratchLetters = 6;

// Whether the scratch file of the settings file at path, read by the parser that wrote it,
// holds exactly wanted. It is read from a copy: QSettings answers for a file it wrote from
// its cache.
bool readsBackAs(const QString &scratch, const QString &path, const char *codec, const QVariantMap &wanted)
{
    QFile written(scratch);
    if (!written.open(QIODevice::ReadOnly))
        return false;
    QTemporaryFile copy(path + ScratchPattern);
    const QByteArray bytes = written.readAll();
    if (!copy.open() || copy.write(bytes) != bytes.size() || !copy.flush())
        return false;
    copy.close();
    QSettings ini(copy.fileName(), QSettings::IniFormat);
    if (codec)
        ini.setIniCodec(codec);
    const QStringList keys = ini.allKeys();
    if (keys.size() != wanted.size())
        return false;
    return std::all_of(keys.cbegin(), keys.cend(), [&](const QString &key) {
        const auto found = wanted.constFind(key);
        // Types are not written: 5 reads back as "5", which compares equal.
        return found != wanted.cend() && ini.value(key) == found.value();
    });
}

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
    // Another user's folder would take the login token along with the settings.
    if (PlatformPaths::inForeignHands(info.absolutePath()))
        return failed(path, QStringLiteral("its folder belongs to another user"));
    QFile old(path);
    QByteArray earlier;
    if (info.exists() && (!old.open(QIODevice::ReadOnly) || (earlier = old.readAll()).size() != info.size()))
        return failed(path, QStringLiteral("it cannot be read"));
    old.close();

    // Beside the file, so that the rename stays on one file system; a new name each time, so
    // that QSettings' cache of an earlier scratch file never answers for this one.
    QTemporaryFile scratch(info.absolutePath() + QLatin1Char('/') + info.fileName() + ScratchPattern);
    if (!scratch.open())
        return failed(path, QStringLiteral("its folder cannot be written"));
    if (scratch.write(earlier) != earlier.size() || !scratch.flush())
        return failed(path, QStringLiteral("there is no room on the disk for its new content"));
    scratch.close();
    QVariantMap wanted;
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
        // A format error is about what was read: QSettings still wrote every key it could read.
        if (ini.status() == QSettings::FormatError)
            logUnreadableLines(path, earlier);
        else if (ini.status() != QSettings::NoError)
            return failed(path, QStringLiteral("its new content could not be written to the disk"));
        // A damaged section line can leave a key spelt "/key" beside "key"; both are one.
        for (QString key : ini.allKeys()) {
            while (key.startsWith(QLatin1Char('/')))
                key.remove(0, 1);
            wanted.insert(key, ini.value(key));
        }
    }
    if (!readsBackAs(scratch.fileName(), info.absoluteFilePath(), codec, wanted))
        return failed(path, QStringLiteral("its new content was cut short; the disk may be full"));
    if (std::rename(QFile::encodeName(scratch.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return failed(path, QStringLiteral("the new file could not take the place of the old one"));
    return true;
}
