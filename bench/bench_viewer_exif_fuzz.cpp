// A fuzz loop over the viewer's JPEG and EXIF reader: mutated fixtures, each in a buffer of
// exactly its size, under AddressSanitizer. Usage: bench_viewer_exif_fuzz [iterations] [seed]

#include "ExifReader.h"
#include "ViewerFixtures.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QRandomGenerator>

#include <cstdio>
#include <vector>

using namespace ViewerFixtures;

namespace {
// Takes its own copy, so the corpus stays intact, and applies one to eight random edits, each to
// the result of the one before. A truncation at offset 0 empties the bytes and ends the loop
// early, as there is no offset left to pick.
QByteArray mutate(QByteArray bytes, QRandomGenerator &rng)
{
    const int edits = 1 + int(rng.bounded(8));
    for (int i = 0; i < edits && !bytes.isEmpty(); ++i) {
        const int at = int(rng.bounded(bytes.size()));
        switch (rng.bounded(5)) {
        case 0: bytes[at] = char(rng.bounded(256)); break;
        case 1: bytes[at] = char(0xFF); break;
        case 2: bytes.truncate(at); break;
        case 3: bytes.insert(at, char(rng.bounded(256))); break;
        default: // a large or wrapping 32-bit value
            // The value lies between 0xFFFFFFC0 and 0xFFFFFFFF and takes four bytes: in a 10-byte
            // buffer offset 6 is the last that fits, and at 7 the edit is skipped.
            if (at + 4 <= bytes.size())
                qToLittleEndian(quint32(0xFFFFFFFFu - rng.bounded(64u)), bytes.data() + at);
            break;
        }
    }
    return bytes;
}

QList<QByteArray> seeds()
{
    const QList<Entry> ifd0{asciiEntry(271, "Lumen Optics"), asciiEntry(272, "LX-100"), shortEntry(274, 6)};
    const QList<Entry> exif{rationalEntry(33434, {1, 250}), asciiEntry(36867, "2021:07:04 09:15:00"),
                            shortEntry(37385, 16), rationalEntry(37386, {50, 1})};
    // The explicit length 2 keeps the terminating zero in the value. The second entry holds three
    // numerator and denominator pairs: 22, 30 and 15.12.
    const QList<Entry> gps{{1, Ascii, {}, QByteArray("S\0", 2)}, rationalEntry(2, {22, 1, 30, 1, 1512, 100}),
                           {5, Byte, {}, QByteArray(1, '\1')}, rationalEntry(6, {123, 1})};
    const QImage picture = solid(16, 16, Qt::red);
    // The first two differ only in the flag given to tiff(); the third is made without such a
    // block.
    return {jpegWithExif(picture, tiff(true, ifd0, exif, gps)), jpegWithExif(picture, tiff(false, ifd0, exif, gps)),
            jpegBytes(picture, 75)};
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int iterations = argc > 1 ? atoi(argv[1]) : 20000;
    // With the fixed default seed, runs repeat the same mutations.
    QRandomGenerator rng(argc > 2 ? quint32(atoi(argv[2])) : 1u);
    const QList<QByteArray> corpus = seeds();
    int walked = 0;
    for (int i = 0; i < iterations; ++i) {
        const QByteArray file = mutate(corpus.at(i % corpus.size()), rng);
        QBuffer device;
        device.setData(file);
        device.open(QIODevice::ReadOnly);
        ExifReader reader;
        walked += reader.parseJpeg(&device) ? 1 : 0;
        // The texts are asked for even after a failed walk, so they also meet a reader that was
        // filled only in part.
        reader.flashText();
        reader.latitudeText();
        reader.dateTimeOriginalText();

        // The segments alone, as the walk hands them over.
        const std::vector<uchar> segment(file.begin() + qMin(4, file.size()), file.end());
        // An empty segment goes in as null with length 0.
        reader.parseExif(segment.empty() ? nullptr : segment.data(), quint32(segment.size()));
        reader.estimateJpegQuality(segment.empty() ? nullptr : segment.data(), quint32(segment.size()));
    }
    std::printf("%d mutated files, %d walks ended well\n", iterations, walked);
    return 0;
}
