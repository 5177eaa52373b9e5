/*
 * Packs paths into a fixed block, reads them back and then replaces them with a receipt. markTaken
 * wipes the paths, so readPaths has to come before it.
 */
#include "InstanceHandoffBlock.h"

#include <QFile>
#include <QtEndian>
#include <cstring>

namespace InstanceHandoffBlock {

void write(char *block, const QStringList &paths, bool handOver)
{
    std::memset(block, 0, Size);
    if (!handOver)
        return;
    int pos = PathsOffset;
    for (const QString &path : paths) {
        const QByteArray bytes = QFile::encodeName(path);
        // The comparison keeps one byte for the closing NUL, which the memset above already put
        // there: at pos 16 a path of 4079 bytes fits and one of 4080 is skipped.
        if (pos + bytes.size() >= Size)
            continue;
        std::memcpy(block + pos, bytes.constData(), size_t(bytes.size()));
        pos += bytes.size() + 1;
    }
}

QStringList readPaths(const char *block)
{
    QStringList paths;
    int pos = PathsOffset;
    while (pos < Size && block[pos] != 0) {
        // A string without its NUL ends at the block's end.
        const void *nul = std::memchr(block + pos, 0, size_t(Size - pos));
        const int len = nul ? int(static_cast<const char *>(nul) - (block + pos)) : Size - pos;
        paths << QFile::decodeName(QByteArray(block + pos, len));
        pos += len + 1;
    }
    return paths;
}

void markTaken(char *block, qint64 secondsSinceEpoch)
{
    std::memset(block + 4, 0, Size - 4);
    qToLittleEndian<quint32>(TakenMarker, block);
    qToLittleEndian<qint64>(secondsSinceEpoch, block + 4);
}

} // namespace InstanceHandoffBlock
