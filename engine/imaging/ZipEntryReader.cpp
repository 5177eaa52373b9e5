#include "ZipEntryReader.h"

#include <KArchive>
#include <KArchiveFile>
#include <QIODevice>
#include <memory>

bool readZipEntryBounded(const KArchiveFile *file, qint64 limit, QByteArray &out, qint64 *inflated,
                         qint64 totalLimit)
{
    out.clear();
    if (!file)
        return false;
    std::unique_ptr<QIODevice> device(file->createDevice());
    if (!device)
        return false;
    char chunk[65536];
    while (true) {
        const qint64 n = device->read(chunk, sizeof chunk);
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        if (out.size() + n > limit || (inflated && (*inflated += n) > totalLimit))
            return false;
        out.append(chunk, int(n));
    }
}
