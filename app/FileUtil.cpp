/*
 * Creates and removes folders and files, and turns names, ids and URLs from outside into names fit
 * for the disk. Both removers ask isSafeToRemove() first, and removeFolder() hands the cleaned
 * path on to removeFolderRecursively(). urlFileName() cuts the last segment from a URL and leaves
 * decoding and checking to safeFileName(). pathInside() and createFreeFile() do not clean the name
 * they are given, so one from outside goes through safeFileName() or safeIdName() beforehand.
 */
#include "FileUtil.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QVector>

namespace {
// Hidden and System bring in dot files, sockets and dangling links; a single entry left out would
// make the final rmdir() fail. Without NoDotAndDotDot the recursion would climb into the parent
// folder.
constexpr QDir::Filters AllEntries = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
constexpr int MaxFreeNameTries = 1000;

// Characters drawn like a folder separator: a name holding them would read as a path.
bool looksLikeSeparator(uint codePoint)
{
    switch (codePoint) {
    case 0x2044: // fraction slash
    case 0x2215: // division slash
    case 0x2216: // set minus
    case 0x2571: // box drawings diagonals
    case 0x2572:
    case 0x27CB: // rising and falling diagonals
    case 0x27CD:
    case 0x29F5: // reverse solidus operator
    case 0x29F8: // big solidus
    case 0x29F9: // big reverse solidus
    case 0xFE68: // small reverse solidus
    case 0xFF0F: // fullwidth solidus
    case 0xFF3C: // fullwidth reverse solidus
        return true;
    default:
        return false;
    }
}

// Format characters go (bidirectional controls would show another name); look-alike
// separators show as "_" and line or paragraph separators as " ", so that a name reads as
// one name on one line.
QString shownCharacters(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    // Whole code points, because a format character beyond U+FFFF would otherwise appear as two
    // surrogates and not be recognised by its category.
    const QVector<uint> codePoints = text.toUcs4();
    for (const uint codePoint : codePoints) {
        const QChar::Category category = QChar::category(codePoint);
        if (category == QChar::Other_Format)
            continue;
        if (looksLikeSeparator(codePoint))
            kept += QLatin1Char('_');
        else if (category == QChar::Separator_Line || category == QChar::Separator_Paragraph)
            kept += QLatin1Char(' ');
        else
            kept += QString::fromUcs4(&codePoint, 1);
    }
    return kept;
}
} // namespace

QStringList filterFiles(const QStringList &paths)
{
    QStringList files;
    for (const QString &path : paths) {
        // isFile() looks through links, so a link to a regular file is kept and a dangling one is
        // dropped.
        if (QFileInfo(path).isFile())
            files << path;
    }
    return files;
}

// Recurses up to the nearest existing ancestor, then creates one level on each return: with only
// "/a" present, "/a/b/c" makes "b", then "c". A path without a slash is created under the current
// directory.
QString makePath(const QString &path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        QDir().mkpath(path);
        return path;
    }
    const QString last = path.mid(slash + 1);
    // For "/x" the part before the slash is empty, which would mean the current directory, so the
    // root is named outright.
    const QString parent = slash == 0 ? QStringLiteral("/") : makePath(path.left(slash));
    if (!last.isEmpty())
        QDir(parent).mkpath(last);
    return (parent.endsWith(QLatin1Char('/')) ? parent : parent + QLatin1Char('/')) + last;
}

bool isSafeToRemove(const QString &path)
{
    if (path.isEmpty() || QDir::isRelativePath(path))
        return false;
    // Cleaning comes before comparing, so that "/tmp/.." is recognised as "/" and a trailing slash
    // does not disguise the home folder. Folders below home pass.
    const QString clean = QDir::cleanPath(path);
    return clean != QLatin1String("/") && clean != QDir::cleanPath(QDir::homePath());
}

void removeFolderRecursively(const QString &path)
{
    if (!isSafeToRemove(path))
        return;
    // A trailing slash would hide a link from the test below.
    const QFileInfo top(QDir::cleanPath(path));
    if (top.isSymLink()) {
        QFile::remove(top.absoluteFilePath());
        return;
    }
    const QFileInfoList entries = QDir(path).entryInfoList(AllEntries);
    for (const QFileInfo &entry : entries) {
        // A link to a folder also answers true to isDir(); without the second test the recursion
        // would empty the link's target.
        if (entry.isDir() && !entry.isSymLink()) {
            removeFolderRecursively(entry.absoluteFilePath());
            continue;
        }
        // Links are left out here because setPermissions() would change the file they point to.
        if (!entry.isSymLink() && !entry.isWritable())
            QFile::setPermissions(entry.absoluteFilePath(), QFile::WriteOwner);
        QFile::remove(entry.absoluteFilePath());
    }
    // rmdir() takes only an empty folder, so the folder stays if anything in it could not be
    // deleted.
    QDir().rmdir(top.absoluteFilePath());
}

void removeFolder(const QString &path)
{
    if (!isSafeToRemove(path))
        return;
    const QFileInfo info(QDir::cleanPath(path));
    if (info.isSymLink()) {
        QFile::remove(info.absoluteFilePath());
        return;
    }
    removeFolderRecursively(info.absoluteFilePath());
}

QString safeIdName(const QString &id)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
    if (plain.match(id).hasMatch())
        return id;
    // Always 40 hex digits, and the same id gives the same name on every run. An empty id ends up
    // here too, as the pattern needs at least one character.
    return QString::fromLatin1(QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha1).toHex());
}

namespace {
constexpr int MaxFileNameBytes = 255;
}

QString safeFileName(const QString &name)
{
    // Decoding precedes the cut to the last component, so "a%2Fb.txt" becomes "b.txt". It happens
    // once: "%252F" stays as the literal text "%2F".
    const QString decoded = QUrl::fromPercentEncoding(name.toUtf8());
    const QString last = shownCharacters(QFileInfo(decoded).fileName());
    // Tested after shownCharacters(), since dropping a zero-width space from between two dots
    // leaves "..". The limit counts UTF-8 bytes, not characters: 128 times "é" is 256 bytes and is
    // refused.
    if (last.isEmpty() || last == QLatin1String(".") || last == QLatin1String("..")
        || last.toUtf8().size() > MaxFileNameBytes)
        return QString();
    for (const QChar c : last) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return QString();
    }
    return last;
}

QString urlFileName(const QString &url)
{
    const QString path = QUrl(url, QUrl::TolerantMode).path(QUrl::FullyEncoded);
    return safeFileName(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
}

bool isWebUrl(const QString &url)
{
    const QUrl parsed(url, QUrl::TolerantMode);
    const QString scheme = parsed.scheme().toLower();
    // A bare "example.com/a" parses as a relative path with neither scheme nor host and is
    // refused.
    return parsed.isValid() && !parsed.host().isEmpty()
           && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

QString pathInside(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || name.isEmpty())
        return QString();
    const QString root = QDir::cleanPath(folder);
    const QString joined = QDir::cleanPath(root + QLatin1Char('/') + name);
    // The slash in the prefix matters: for folder "/data/x", the name "../xy" gives "/data/xy",
    // which starts with "/data/x" yet lies outside. The folder itself (name ".") is refused too.
    // Only text is compared, so nothing need exist.
    return joined.startsWith(root + QLatin1Char('/')) ? joined : QString();
}

std::unique_ptr<QFile> createFreeFile(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = info.path() + QLatin1Char('/');
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot starts no suffix: ".profile" is followed by ".profile (2)", while "a.tar.gz"
    // is followed by "a.tar (2).gz".
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString suffix = dot > 0 ? name.mid(dot) : QString();
    for (int number = 1; number <= MaxFreeNameTries; ++number) {
        const QString candidate =
            number == 1 ? path : folder + stem + QStringLiteral(" (%1)").arg(number) + suffix;
        auto file = std::make_unique<QFile>(candidate);
        // NewOnly makes the existence check and the creation one step, so a file that appears
        // meanwhile is never overwritten.
        if (file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // What arrives from elsewhere is its owner's alone.
            file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            return file;
        }
        const QFileInfo taken(candidate);
        // exists() follows links and is false for a dangling one, whose name is taken all the
        // same; the link test lets the search go on to the next number.
        if (!taken.exists() && !taken.isSymLink())
            return nullptr; // free, yet it cannot be made
    }
    return nullptr;
}
