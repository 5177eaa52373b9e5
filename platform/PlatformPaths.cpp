#include "PlatformPaths.h"

#include "WriteFailure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QtDebug>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString &applicationDirOverride()
{
    static QString dir;
    return dir;
}
} // namespace

namespace PlatformPaths {

QString applicationDir()
{
    if (!applicationDirOverride().isEmpty())
        return applicationDirOverride();
    return QCoreApplication::applicationDirPath();
}

void setApplicationDirForTesting(const QString &dir)
{
    applicationDirOverride() = dir;
}

QString roamingAppDataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

namespace {
QString usualDataFolder()
{
    const QString roaming = roamingAppDataDir();
    QString userData = roaming.isEmpty() ? applicationDir() + QStringLiteral("/AppData/")
                                         : roaming + QStringLiteral("/inkvane/");
    userData.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return userData;
}
} // namespace

bool inForeignHands(const QString &path)
{
    QFileInfo at(QDir::cleanPath(path));
    while (!at.exists() && !at.isSymLink() && !at.isRoot())
        at = QFileInfo(at.absolutePath());
    struct stat status {};
    if (::stat(QFile::encodeName(at.absoluteFilePath()).constData(), &status) != 0)
        return false;
    const bool sharedKeepingEachOnesOwn = at.absoluteFilePath() != QDir::cleanPath(path) && (status.st_mode & S_ISVTX);
    return status.st_uid != ::getuid() && status.st_uid != 0 && !sharedKeepingEachOnesOwn;
}

QString refusedDataFolder()
{
    const QString usual = usualDataFolder();
    return inForeignHands(usual) ? usual : QString();
}

namespace {
// Numbered names tried after the usual one before a run settles for a name of its own.
constexpr int FallbackNames = 16;

// A real folder (not a link) of this user's that nobody else could have written into; it is
// made private (0700) before use.
bool takeOwnFolder(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::lstat(name.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid()
        || (status.st_mode & (S_IWGRP | S_IWOTH)))
        return false;
    return (status.st_mode & (S_IRWXG | S_IRWXO)) == 0 || ::chmod(name.constData(), S_IRWXU) == 0;
}

// The letters mkdtemp puts in place of the name's "XXXXXX".
constexpr int RandomLetters = 6;
// The longest path the note of the run's own folder may hold.
constexpr qint64 MaxNotedPath = 4096;

// Where the name of a folder the run had to make for itself is noted for the next start:
// a file in the user's own configuration folder, which nobody else can write into. Empty
// when that folder is not the user's alone.
QString notePath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty() || !QDir().mkpath(config))
        return QString();
    struct stat status {};
    if (::lstat(QFile::encodeName(config).constData(), &status) != 0 || !S_ISDIR(status.st_mode)
        || status.st_uid != ::getuid() || (status.st_mode & (S_IWGRP | S_IWOTH)))
        return QString();
    return config + QStringLiteral("/inkvane-data-folder");
}

// The folder an earlier run noted, when it is still this user's own under a name such a
// run makes; else empty.
QString notedFolder(const QString &note, const QString &usual)
{
    const int fd = ::open(QFile::encodeName(note).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return QString();
    QFile file;
    struct stat status {};
    QString folder;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::getuid()
        && file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        folder = QFile::decodeName(file.read(MaxNotedPath));
    file.close();
    ::close(fd);
    const QString prefix = usual + QLatin1Char('-');
    if (folder.size() != prefix.size() + RandomLetters || !folder.startsWith(prefix)
        || QDir::cleanPath(folder) != folder || folder.indexOf(QLatin1Char('/'), prefix.size()) >= 0)
        return QString();
    return takeOwnFolder(folder) ? folder : QString();
}

// This user's own folder in the temporary folder, under a name the next start finds again:
// the usual name when it is ours or made now, else the first numbered one that is. Anybody
// may make a folder of such a name first; it is passed over. When every name is taken the
// run makes one of its own, and notes its name where only the user can write, so that the
// next start finds it again. A folder found stays the run's while it is the user's own, and
// the noted one comes before the names: a name freed meanwhile by whoever took it would
// leave the work kept there behind.
QString privateTemporaryFolder()
{
    const QString usual = QDir::tempPath() + QStringLiteral("/inkvane-data-") + QString::number(::getuid());
    // Asked from any thread.
    static QMutex guard;
    const QMutexLocker locked(&guard);
    static QString found;
    const auto keep = [](const QString &folder) {
        found = folder;
        return folder + QLatin1Char('/');
    };
    if ((found == usual || found.startsWith(usual + QLatin1Char('-'))) && takeOwnFolder(found))
        return found + QLatin1Char('/');
    const QString note = notePath();
    if (!note.isEmpty()) {
        const QString noted = notedFolder(note, usual);
        if (!noted.isEmpty())
            return keep(noted);
    }
    for (int i = 0; i <= FallbackNames; ++i) {
        const QString folder = i == 0 ? usual : usual + QLatin1Char('-') + QString::number(i);
        if (::mkdir(QFile::encodeName(folder).constData(), S_IRWXU) == 0 || takeOwnFolder(folder))
            return keep(folder);
    }
    // Unusable when even this fails: the usual name then stays refused by makePrivateDir.
    QByteArray name = QFile::encodeName(usual + QLatin1Char('-') + QString(RandomLetters, QLatin1Char('X')));
    if (!::mkdtemp(name.data()))
        return usual + QLatin1Char('/');
    const QString own = QFile::decodeName(name);
    if (!note.isEmpty()) {
        QSaveFile file(note);
        const QByteArray bytes = QFile::encodeName(own);
        if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            || file.write(bytes) != bytes.size() || !WriteFailure::commit(file))
            qWarning().noquote() << "paths: the data folder" << own << "could not be noted for the next start";
    }
    return keep(own);
}
} // namespace

QString dataFolder()
{
    // Another user's data folder would take the settings, the login token and the work:
    // this user's own folder in the temporary folder stands in for it.
    const QString usual = usualDataFolder();
    return inForeignHands(usual) ? privateTemporaryFolder() : usual;
}

QStringList appFolders()
{
    const QString exeDir = applicationDir();
    return {exeDir + QLatin1Char('/'), exeDir + QStringLiteral("/skin/"),
            exeDir + QStringLiteral("/language/"), exeDir + QStringLiteral("/sound/"), dataFolder()};
}

QStringList colorProfileDirs()
{
    return {QStringLiteral("/usr/share/color/icc"), QDir::homePath() + QStringLiteral("/.local/share/icc")};
}

bool makePrivateDir(const QString &path)
{
    if (path.isEmpty())
        return false;
    // Without the trailing slash, or a link would be taken for the folder it points to.
    const QString clean = QDir::cleanPath(path);
    const QFileInfo info(clean);
    // A link the person made stays as it is: a change of mode would reach the folder behind it.
    if (info.isSymLink())
        return isOwnFolder(clean);
    // Nor is a folder made inside another user's folder private: its owner may move it away
    // and put another in its place. A shared folder that keeps each one's own (sticky, as
    // the temporary folder is) may hold it.
    if (!info.exists() && inForeignHands(clean))
        return false;
    if (!QDir().mkpath(clean))
        return false;
    // Another user's folder keeps its mode: what is put there is theirs to read.
    if (!isOwnFolder(clean))
        return false;
    return QFile::setPermissions(clean, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool isOwnFolder(const QString &path)
{
    struct stat status {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISDIR(status.st_mode)
        && status.st_uid == ::getuid();
}

bool isReadableFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    // Opened without waiting, and looked at again: the name may have changed meanwhile.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    ::close(fd);
    return regular;
}

QString toFileUrl(const QString &path)
{
    return QUrl::fromLocalFile(path).toString();
}

QString toLocalPath(const QString &urlOrPath)
{
    if (urlOrPath.startsWith(QLatin1String("file:")))
        return QUrl(urlOrPath).toLocalFile();
    return urlOrPath;
}

} // namespace PlatformPaths
