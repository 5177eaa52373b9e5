/*
 * Remembers where packed channels lie in a file and reads them back when asked. sourceOf() takes
 * the file's identity from an open descriptor, and sourceUnchanged() compares it with what the
 * path leads to now. read() tests a channel's range and digest but not the file's identity, which
 * is a separate question for the caller.
 */
#include "PsdStoredChannels.h"

#include <QFile>

#include <algorithm>
#include <climits>

#include <openssl/evp.h>
#include <sys/stat.h>

namespace {

bool statOf(const struct stat &info, PsdStoredChannels::Source &source)
{
    // Pipes and devices have no stored size to check ranges against.
    if (!S_ISREG(info.st_mode))
        return false;
    source.size = qint64(info.st_size);
    // Seconds and nanoseconds in one number: 2 s and 5 ns give 2000000005.
    source.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    source.inode = quint64(info.st_ino);
    source.device = quint64(info.st_dev);
    return true;
}

} // namespace

PsdStoredChannels::PsdStoredChannels(const Source &source, const QRect &rect, const QVector<Channel> &channels)
    : m_source(source), m_rect(rect), m_channels(channels)
{
}

bool PsdStoredChannels::has(qint16 id) const
{
    return std::any_of(m_channels.cbegin(), m_channels.cend(), [id](const Channel &c) { return c.id == id; });
}

QVector<qint16> PsdStoredChannels::ids() const
{
    // Sorted as a copy, so m_channels keeps the order it was given in.
    QVector<Channel> stored = m_channels;
    std::sort(stored.begin(), stored.end(), [](const Channel &a, const Channel &b) { return a.offset < b.offset; });
    QVector<qint16> ids;
    for (const Channel &c : stored)
        ids << c.id;
    return ids;
}

void PsdStoredChannels::setPlanes(int planes, bool transparency)
{
    m_planes = planes;
    m_transparency = transparency;
}

PsdStoredChannels::Source PsdStoredChannels::sourceOf(const QString &path, int fd)
{
    Source source;
    struct stat info {};
    // fstat describes the file that is open, even if the path has since been given to another. The
    // Source returned on failure has no path, which sourceUnchanged() answers with false.
    if (fd < 0 || fstat(fd, &info) != 0 || !statOf(info, source))
        return Source();
    source.path = path;
    return source;
}

QByteArray PsdStoredChannels::sum(const uchar *bytes, qint64 length)
{
    // Room for the longest digest, cut afterwards to the 32 bytes SHA-256 gives.
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int size = 0;
    if (length < 0 || !EVP_Digest(bytes, size_t(length), reinterpret_cast<unsigned char *>(digest.data()), &size,
                                  EVP_sha256(), nullptr))
        return QByteArray();
    digest.truncate(int(size));
    return digest;
}

bool PsdStoredChannels::sourceUnchanged() const
{
    struct stat info {};
    Source now;
    if (m_source.path.isEmpty() || stat(QFile::encodeName(m_source.path).constData(), &info) != 0 || !statOf(info, now))
        return false;
    return now.size == m_source.size && now.modifiedNs == m_source.modifiedNs && now.inode == m_source.inode
           && now.device == m_source.device;
}

QByteArray PsdStoredChannels::read(qint16 id) const
{
    // Searched from the back, so the last of several channels with one id wins. Two bytes are the
    // least a channel can have, for its compression word.
    const auto it = std::find_if(m_channels.crbegin(), m_channels.crend(), [id](const Channel &c) { return c.id == id; });
    if (it == m_channels.crend() || it->length < 2 || it->length > INT_MAX || it->offset < 0
        || it->offset + it->length > m_source.size)
        return QByteArray();
    QFile file(m_source.path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(it->offset))
        return QByteArray();
    QByteArray bytes = file.read(it->length);
    // A channel stored without a digest is refused, as is a short read.
    if (it->sum.isEmpty() || bytes.size() != it->length
        || sum(reinterpret_cast<const uchar *>(bytes.constData()), bytes.size()) != it->sum)
        return QByteArray();
    return bytes;
}
