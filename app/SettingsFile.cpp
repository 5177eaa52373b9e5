#include "SettingsFile.h"

#include "Log.h"
#include "PlatformPaths.h"
#include "WriteFailure.h"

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

// The key as the settings' own lookups spell it. QSettings reads a key with an empty part
// ("/a" after a lone "[", "k/" in a section, "a//b") as it stands but finds it under no
// name, and writes it back so that it reads as another key or none: such a key is left out.
QString canonicalKey(const QString &key)
{
    return key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

// A first part "general" in any case names the section QSettings can only write as
// "[%General]", which reads back as "General": the key is spelt that way from the start.
QString writtenSpelling(const QString &key)
{
    static const QString general = QStringLiteral("General");
    const int slash = key.indexOf(QLatin1Char('/'));
    if (slash < 0 || key.leftRef(slash).compare(general, Qt::CaseInsensitive) != 0)
        return key;
    return general + key.mid(slash);
}

// Whether the disk refuses more bytes at the end of the file: a file cut short by a full
// disk, rather than content that reads back another way.
bool diskRefusesMore(const QString &path)
{
    QFile file(path);
    return !file.open(QIODevice::Append) || file.write("\n", 1) != 1 || !file.flush();
}

// What the INI bytes read as: the keys a lookup finds, with their values; the others
// counted in unreachable. Empty, and copied false, when the bytes could not be copied beside
// the file to be read.
QVariantMap readSettings(const QString &path, const QByteArray &bytes, const char *codec, bool *formatError,
                         bool *copied = nullptr, int *unreachable = nullptr)
{
    QVariantMap read;
    QTemporaryFile copy(path + ScratchPattern);
    const bool ok = copy.open() && copy.write(bytes) == bytes.size() && copy.flush();
    if (copied)
        *copied = ok;
    if (!ok)
        return read;
    copy.close();
    QSettings ini(copy.fileName(), QSettings::IniFormat);
    if (codec)
        ini.setIniCodec(codec);
    const QStringList keys = ini.allKeys();
    for (const QString &key : keys) {
        if (!key.isEmpty() && key == canonicalKey(key))
            read.insert(writtenSpelling(key), ini.value(key));
        else if (unreachable)
            ++*unreachable;
    }
    if (formatError)
        *formatError = ini.status() == QSettings::FormatError;
    return read;
}

// Whether the written bytes read back as exactly wanted. They are read from a copy:
// QSettings answers for a file it wrote from its cache.
bool readsBackAs(const QString &scratch, const QString &path, const char *codec, const QVariantMap &wanted)
{
    QFile written(scratch);
    if (!written.open(QIODevice::ReadOnly))
        return false;
    const QVariantMap read = readSettings(path, written.readAll(), codec, nullptr);
    if (read.size() != wanted.size())
        return false;
    // Types are not written: 5 reads back as "5", which compares equal.
    return std::all_of(wanted.keyValueBegin(), wanted.keyValueEnd(), [&read](const auto &entry) {
        const auto found = read.constFind(entry.first);
        return found != read.cend() && found.value() == entry.second;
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

    // What the file holds, as the application reads it, with the change.
    bool formatError = false;
    bool copied = false;
    int unreachable = 0;
    QVariantMap wanted = readSettings(info.absoluteFilePath(), earlier, codec, &formatError, &copied, &unreachable);
    if (!copied) {
        if (!WriteFailure::folderTakesFiles(info.absolutePath()))
            return failed(path, QStringLiteral("its folder cannot be written"));
        return failed(path, QStringLiteral("there is no room on the disk for its new content"));
    }
    if (formatError)
        logUnreadableLines(path, earlier);
    if (unreachable > 0)
        writeLog(QStringLiteral("settings: %1 keys of %2 no lookup finds (a part of the name empty) are left out")
                     .arg(unreachable)
                     .arg(path));
    for (const auto &entry : values) {
        const QString key = writtenSpelling(canonicalKey(entry.first));
        if (key.isEmpty())
            continue;
        if (entry.second.isValid())
            wanted.insert(key, entry.second);
        else
            wanted.remove(key);
    }

    // Beside the file, so that the rename stays on one file system; a new name each time, so
    // that QSettings' cache of an earlier scratch file never answers for this one. Written
    // afresh from what was read, so that every key is spelt as it reads back.
    QTemporaryFile scratch(info.absolutePath() + QLatin1Char('/') + info.fileName() + ScratchPattern);
    if (!scratch.open())
        return failed(path, QStringLiteral("its folder cannot be written"));
    scratch.close();
    {
        QSettings ini(scratch.fileName(), QSettings::IniFormat);
        if (codec)
            ini.setIniCodec(codec);
        for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
            ini.setValue(it.key(), it.value());
        ini.sync();
        if (ini.status() != QSettings::NoError)
            return failed(path, QStringLiteral("its new content could not be written to the disk"));
    }
    if (!readsBackAs(scratch.fileName(), info.absoluteFilePath(), codec, wanted)) {
        if (diskRefusesMore(scratch.fileName()))
            return failed(path, QStringLiteral("its new content was cut short; the disk may be full"));
        return failed(path, QStringLiteral("its new content does not read back as it was written"));
    }
    if (std::rename(QFile::encodeName(scratch.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return failed(path, QStringLiteral("the new file could not take the place of the old one"));
    return true;
}
