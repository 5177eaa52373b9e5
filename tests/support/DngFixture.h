/*
 * Builds a small DNG image in memory and writes it to disk, whole or cut short. The bytes are laid
 * out as an 8-byte header, one directory of tags, the tag values too long for their entries, and
 * then the pixels. Offsets are worked out from the sizes of the parts before them, so build()
 * fixes the tag list first and fills in the strip offset last.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVector>
#include <QtEndian>

#include <algorithm>

// A minimal camera RAW file: an uncompressed 16-bit little-endian DNG with a 2 x 2 RGGB
// pattern, left half red-heavy and right half blue-heavy, that the RAW decoder reads.
namespace DngFixture {

inline constexpr int Width = 64;
inline constexpr int Height = 48;
inline const char *const Make = "Inkvane";
inline const char *const Model = "Test Body";

inline QByteArray build()
{
    enum Type : quint16 { Byte = 1, Ascii = 2, Short = 3, Long = 4, Rational = 5, SRational = 10 };
    // value holds the bytes ready for the file, already little-endian. Up to 4 bytes are stored in
    // the entry itself; longer values go to the extra block.
    struct Entry {
        quint16 tag;
        quint16 type;
        quint32 count;
        QByteArray value;
    };
    const auto u16 = [](quint16 v) { QByteArray b(2, '\0'); qToLittleEndian(v, b.data()); return b; };
    const auto u32 = [](quint32 v) { QByteArray b(4, '\0'); qToLittleEndian(v, b.data()); return b; };
    const auto text = [](const char *s) { return QByteArray(s) + '\0'; };
    const quint32 stripBytes = Width * Height * 2;

    QByteArray pixels;
    pixels.reserve(int(stripBytes));
    for (int y = 0; y < Height; ++y) {
        for (int x = 0; x < Width; ++x) {
            const bool left = x < Width / 2;
            const int site = (y % 2) * 2 + (x % 2); // 0 R, 1 and 2 G, 3 B
            quint16 v = 400;
            if (site == 0)
                v = left ? 3600 : 300;
            else if (site == 3)
                v = left ? 300 : 3600;
            pixels += u16(v);
        }
    }
    QByteArray identity;
    // Indices 0, 4 and 8 are the diagonal of a 3 x 3 matrix, so those become 1/1 and the rest 0/1.
    for (int i = 0; i < 9; ++i)
        identity += u32(i % 4 == 0 ? 1 : 0) + u32(1);
    QByteArray neutral;
    for (int i = 0; i < 3; ++i)
        neutral += u32(1) + u32(1);

    // TIFF wants the entries in ascending tag order, so a new tag must be inserted at its place.
    QVector<Entry> entries{
        {254, Long, 1, u32(0)},
        {256, Long, 1, u32(Width)},
        {257, Long, 1, u32(Height)},
        {258, Short, 1, u16(16) + u16(0)},
        {259, Short, 1, u16(1) + u16(0)},
        {262, Short, 1, u16(32803) + u16(0)},
        {271, Ascii, quint32(qstrlen(Make) + 1), text(Make)},
        {272, Ascii, quint32(qstrlen(Model) + 1), text(Model)},
        {273, Long, 1, QByteArray()}, // strip offset, filled below
        {274, Short, 1, u16(1) + u16(0)},
        {277, Short, 1, u16(1) + u16(0)},
        {278, Long, 1, u32(Height)},
        {279, Long, 1, u32(stripBytes)},
        {284, Short, 1, u16(1) + u16(0)},
        {33421, Short, 2, u16(2) + u16(2)},
        {33422, Byte, 4, QByteArray("\x00\x01\x01\x02", 4)},
        {50706, Byte, 4, QByteArray("\x01\x04\x00\x00", 4)},
        {50708, Ascii, quint32(qstrlen(Model) + 1), text(Model)},
        {50717, Short, 1, u16(4095) + u16(0)},
        {50721, SRational, 9, identity},
        {50728, Rational, 3, neutral},
        {50778, Short, 1, u16(21) + u16(0)},
    };
    const quint32 ifdOffset = 8;
    // An entry count, 12 bytes for each entry and the offset of the next directory: 22 entries
    // give 270 bytes, so the extra block starts at 278.
    const quint32 ifdSize = 2 + quint32(entries.size()) * 12 + 4;
    quint32 dataOffset = ifdOffset + ifdSize;
    QByteArray extra;
    for (const Entry &e : entries) {
        // Odd lengths are padded to keep offsets even. The loop below must advance dataOffset by
        // the same rule and in the same order, or entries would point at the wrong values.
        if (e.value.size() > 4)
            extra += e.value + (e.value.size() % 2 ? QByteArray(1, '\0') : QByteArray());
    }
    const quint32 stripOffset = dataOffset + quint32(extra.size());
    QByteArray ifd = u16(quint16(entries.size()));
    for (Entry &e : entries) {
        // The offset was still empty when the extra block was measured, and its 4 bytes fit in the
        // entry, so filling it in now moves nothing.
        if (e.tag == 273)
            e.value = u32(stripOffset);
        ifd += u16(e.tag) + u16(e.type) + u32(e.count);
        if (e.value.size() > 4) {
            ifd += u32(dataOffset);
            dataOffset += quint32(e.value.size() + e.value.size() % 2);
        } else {
            ifd += e.value + QByteArray(4 - e.value.size(), '\0');
        }
    }
    ifd += u32(0);
    return QByteArray("II*\0", 4) + u32(ifdOffset) + ifd + extra + pixels;
}

// A negative cutAfter writes everything; otherwise only that many leading bytes are written, to
// give a truncated file. Returns false when opening or writing fails.
inline bool write(const QString &path, int cutAfter = -1)
{
    QFile file(path);
    const QByteArray bytes = build();
    return file.open(QIODevice::WriteOnly) && file.write(cutAfter < 0 ? bytes : bytes.left(cutAfter)) >= 0;
}

} // namespace DngFixture
