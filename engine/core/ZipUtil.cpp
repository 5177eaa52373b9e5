/*
 * Lists, extracts and writes zip archives. Extraction first parses the central directory itself to
 * vet the stored names and symlink flags, then lets KZip read the contents and streams the entries
 * one by one into the destination under size limits. A failed check stops before an entry is
 * written, while a failing entry turns the result to false and the loop goes on until the total
 * limit is passed. Creation builds the archive in memory and touches the target at the end.
 */
#include "ZipUtil.h"

#include "WriteFailure.h"

#include <KZip>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtDebug>

#include <memory>

#include <sys/types.h>

namespace {

constexpr int kMaxEntries = 100000;
// S_IXUSR of the Unix mode an archive keeps per entry.
constexpr mode_t OwnerExecuteMode = 0100;

// Assembled byte by byte, so neither host byte order nor alignment matters: 0x50 0x4B gives
// 0x4B50.
quint16 le16(const uchar *p) { return quint16(p[0] | (p[1] << 8)); }
quint32 le32(const uchar *p) { return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24); }

// Walks depth first and builds paths from the prefix: b.txt in folder a becomes a/b.txt. Symlinks
// are skipped and an empty folder yields nothing.
void collectFiles(const KArchiveDirectory *dir, const QString &prefix, QStringList &out)
{
    for (const QString &name : dir->entries()) {
        const KArchiveEntry *entry = dir->entry(name);
        const QString path = prefix.isEmpty() ? name : prefix + QLatin1Char('/') + name;
        if (entry->isDirectory())
            collectFiles(static_cast<const KArchiveDirectory *>(entry), path, out);
        else if (entry->symLinkTarget().isEmpty())
            out.append(path);
    }
}

// The slash added to the folder keeps a sibling from matching: /out/a is under /out, /outer/a is
// not. The comparison is textual, so links on disk are not resolved here.
bool underFolder(const QString &path, const QString &folder)
{
    const QString cleanFolder = QDir::cleanPath(folder);
    return QDir::cleanPath(path).startsWith(cleanFolder + QLatin1Char('/'));
}

} // namespace

bool zipEntryNameSafe(const QString &name)
{
    if (name.isEmpty() || name.size() > 1024 || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QChar(0)))
        return false;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'));
    // Whole components are compared, so a..b passes while a/../b is refused.
    for (const QString &part : parts)
        if (part == QLatin1String(".."))
            return false;
    return true;
}

bool zipReadRawEntries(const QString &archive, QList<ZipRawEntry> &out)
{
    out.clear();
    QFile file(archive);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    if (size < 22)
        return false;
    // The end record sits in the last 64 KiB + 22 bytes.
    const qint64 tailSize = qMin<qint64>(size, 65535 + 22);
    file.seek(size - tailSize);
    const QByteArray tail = file.read(tailSize);
    int eocd = -1;
    // Searched from the end, so the last signature wins. Starting 22 bytes before the end keeps
    // the record's fixed fields inside the buffer.
    for (int i = tail.size() - 22; i >= 0; --i) {
        if (tail.at(i) == 'P' && tail.at(i + 1) == 'K' && tail.at(i + 2) == 5 && tail.at(i + 3) == 6) {
            eocd = i;
            break;
        }
    }
    if (eocd < 0)
        return false;
    const uchar *e = reinterpret_cast<const uchar *>(tail.constData()) + eocd;
    const quint16 count = le16(e + 10);
    const quint32 cdSize = le32(e + 12);
    const quint32 cdOffset = le32(e + 16);
    // The sum is taken in 64 bits, since two 32-bit fields could wrap around and pass.
    if (qint64(cdOffset) + cdSize > size || count > kMaxEntries)
        return false;
    file.seek(cdOffset);
    const QByteArray cd = file.read(cdSize);
    if (cd.size() != int(cdSize))
        return false;
    const uchar *p = reinterpret_cast<const uchar *>(cd.constData());
    qint64 pos = 0;
    for (int i = 0; i < count; ++i) {
        if (pos + 46 > cd.size() || le32(p + pos) != 0x02014b50)
            return false;
        const uchar *h = p + pos;
        const quint16 madeBy = le16(h + 4);
        const quint16 nameLen = le16(h + 28), extraLen = le16(h + 30), commentLen = le16(h + 32);
        const quint32 external = le32(h + 38);
        // The three lengths come from the file, so they are checked against the buffer before the
        // name is read.
        if (pos + 46 + nameLen + extraLen + commentLen > cd.size())
            return false;
        ZipRawEntry entry;
        entry.name = QString::fromUtf8(reinterpret_cast<const char *>(h + 46), nameLen);
        const quint32 mode = external >> 16;
        // Host 3 in the high byte means Unix, where the upper half of the external attributes is
        // the file mode: 0120777 masked with 0170000 gives 0120000, a symlink.
        entry.symlink = (madeBy >> 8) == 3 && (mode & 0170000) == 0120000;
        out.append(entry);
        pos += 46 + nameLen + extraLen + commentLen;
    }
    return true;
}

bool zipGetFileList(const QString &archive, QStringList &out)
{
    out.clear();
    KZip zip(archive);
    if (!zip.open(QIODevice::ReadOnly))
        return false;
    collectFiles(zip.directory(), QString(), out);
    return true;
}

// Entries already written stay in place when a later one fails, so false does not mean an
// untouched folder.
bool zipExtractFile(const QString &destFolder, const QString &archive, QStringList &files,
                    const ZipExtractLimits &limits)
{
    if (destFolder.isEmpty())
        return false;
    const bool all = files.isEmpty();
    const QString dest = QDir::cleanPath(QFileInfo(destFolder).absoluteFilePath());

    // Stale results must never survive a failed extraction.
    if (!all)
        for (const QString &name : qAsConst(files))
            if (zipEntryNameSafe(name))
                QFile::remove(dest + QLatin1Char('/') + name);

    QList<ZipRawEntry> raw;
    if (!zipReadRawEntries(archive, raw)) {
        qWarning() << "zip: not a readable archive" << archive;
        return false;
    }
    for (const ZipRawEntry &entry : qAsConst(raw)) {
        if (entry.symlink || !zipEntryNameSafe(entry.name)
            || !underFolder(dest + QLatin1Char('/') + entry.name, dest)) {
            qWarning() << "zip: refused the archive for the entry" << entry.name;
            return false;
        }
    }
    KZip zip(archive);
    if (!zip.open(QIODevice::ReadOnly))
        return false;
    QStringList wanted = files;
    if (all)
        collectFiles(zip.directory(), QString(), wanted);
    // Listed names come from the caller and were not covered by the check of the archive's own
    // names.
    for (const QString &name : qAsConst(wanted))
        if (!zipEntryNameSafe(name))
            return false;
    if (!QDir().mkpath(dest))
        return false;
    // Taken after mkpath, because the canonical path of a folder that does not exist is empty.
    const QString canonicalDest = QFileInfo(dest).canonicalFilePath();

    bool ok = true;
    qint64 total = 0;
    QStringList written;
    for (const QString &name : qAsConst(wanted)) {
        const KArchiveFile *entry = zip.directory()->file(name);
        if (!entry || !entry->symLinkTarget().isEmpty()) {
            ok = false;
            continue;
        }
        const QString target = dest + QLatin1Char('/') + name;
        const QString folder = QFileInfo(target).absolutePath();
        // Resolving the folder catches links already on disk that lead out of the destination. The
        // added /x stands for a file, so that the destination itself counts as inside.
        if (!QDir().mkpath(folder) || !underFolder(QFileInfo(folder).canonicalFilePath() + QStringLiteral("/x"),
                                                   canonicalDest)) {
            ok = false;
            continue;
        }
        std::unique_ptr<QIODevice> in(entry->createDevice());
        // Writes go to a temporary file that replaces the target on commit, so a broken entry
        // leaves no partial file.
        QSaveFile out(target);
        if (!in || !out.open(QIODevice::WriteOnly)) {
            ok = false;
            continue;
        }
        qint64 entryBytes = 0;
        bool entryOk = true;
        char chunk[65536];
        while (true) {
            const qint64 n = in->read(chunk, sizeof chunk);
            if (n < 0) {
                entryOk = false;
                break;
            }
            if (n == 0)
                break;
            entryBytes += n;
            total += n;
            // Counts the unpacked bytes as they are read and before they are written, so sizes
            // declared in the archive play no part.
            if (entryBytes > limits.entryBytes || total > limits.totalBytes || out.write(chunk, n) != n) {
                entryOk = false;
                break;
            }
        }
        if (entryOk && WriteFailure::commit(out)) {
            written.append(name);
            // The mode is set after the commit, when the new file stands under its final name.
            if (entry->permissions() & OwnerExecuteMode)
                QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ExeOwner);
        } else {
            out.cancelWriting();
            ok = false;
        }
        // Passing the total ends the run; passing the entry limit costs just that entry.
        if (total > limits.totalBytes)
            break;
    }
    if (all)
        files = written;
    return ok;
}

bool zipCreate(const QString &archive, const QMap<QString, QByteArray> &entries)
{
    QByteArray bytes;
    {
        // The inner scope ends the zip writer and its buffer before bytes is saved. The explicit
        // close reports whether the central directory could be written.
        QBuffer buffer(&bytes);
        KZip zip(&buffer);
        if (!zip.open(QIODevice::WriteOnly))
            return false;
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            if (!zipEntryNameSafe(it.key()) || !zip.writeFile(it.key(), it.value()))
                return false;
        if (!zip.close())
            return false;
    }
    QSaveFile file(archive);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    return WriteFailure::commit(file);
}
