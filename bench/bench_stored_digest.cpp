// The digest that proves a layered file's stored channels unchanged, beside the CRC-32 it
// replaced, on the same bytes: a 4000 x 3000 RGB picture's three packed channels (36 MB),
// as a read of that file and its Save As each take them once.
#include "BenchSupport.h"

#include "psd/PsdStoredChannels.h"

#include <QByteArray>
#include <QGuiApplication>

#include <zlib.h>

int main(int argc, char **argv)
{
    bench::useOffscreen();
    QGuiApplication app(argc, argv);
    const QImage photo = bench::photoLike(4000, 3000, 7).convertToFormat(QImage::Format_RGB888);
    const QByteArray bytes(reinterpret_cast<const char *>(photo.constBits()), int(photo.sizeInBytes()));
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const bench::Pairs pairs = bench::alternate(
        [&] {
            return bench::timeMs([&] {
                if (PsdStoredChannels::sum(data, bytes.size()).isEmpty())
                    qFatal("no digest");
            });
        },
        [&] {
            return bench::timeMs([&] {
                volatile uLong crc = crc32_z(crc32_z(0L, Z_NULL, 0), data, z_size_t(bytes.size()));
                Q_UNUSED(crc);
            });
        });
    bench::report("stored channels' digest, 4000 x 3000 RGB", "ms", pairs, "CRC-32 of the same bytes");
    return 0;
}
