/*
 * Builds pictures and container files as byte arrays, so tests need no sample files. Entry values
 * describe TIFF tags, Writer turns them into bytes in one byte order, and tiff() lays them out as
 * directories followed by their data. exifSegment() and jpegWithExif() then wrap that block into a
 * JPEG. icoFile() uses the same Writer, fixed to little-endian, around PNGs, and waitReady() lets
 * a test wait for a background load while events keep running.
 */
#pragma once

// Pictures made in the test: JPEGs with hand-made EXIF blocks in either byte order,
// icon files with several images, broken files.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>
#include <QThread>
#include <QtEndian>

namespace ViewerFixtures {

enum TiffType : quint16 { Byte = 1, Ascii = 2, Short = 3, Long = 4, Rational = 5, SRational = 10 };

// The type decides which member holds the value: bytes for Ascii and Byte, numbers for the others.
struct Entry
{
    quint16 tag;
    quint16 type;
    QList<quint32> numbers; // SHORT/LONG values, or numerator and denominator pairs
    QByteArray bytes;       // ASCII text with its zero, or BYTE values

    // TIFF counts values, not bytes. Six numbers in a Rational entry are three values, and the
    // text "AB" counts 3 because its closing zero belongs to it.
    quint32 count() const
    {
        if (type == Ascii || type == Byte)
            return quint32(bytes.size());
        if (type == Rational || type == SRational)
            return quint32(numbers.size() / 2);
        return quint32(numbers.size());
    }
};

inline Entry shortEntry(quint16 tag, quint32 v) { return {tag, Short, {v}, {}}; }
inline Entry longEntry(quint16 tag, quint32 v) { return {tag, Long, {v}, {}}; }
// The pairs lie flat, numerator first: {1, 200} is one value. For SRational a negative number is
// passed as its two's complement bits.
inline Entry rationalEntry(quint16 tag, QList<quint32> pairs, quint16 type = Rational) { return {tag, type, pairs, {}}; }
inline Entry asciiEntry(quint16 tag, const QByteArray &text) { return {tag, Ascii, {}, text + '\0'}; }

class Writer
{
public:
    explicit Writer(bool le) : le(le) {}
    void u16(QByteArray &out, quint32 v) const
    {
        char b[2];
        if (le) qToLittleEndian(quint16(v), b); else qToBigEndian(quint16(v), b);
        out.append(b, 2);
    }
    void u32(QByteArray &out, quint32 v) const
    {
        char b[4];
        if (le) qToLittleEndian(v, b); else qToBigEndian(v, b);
        out.append(b, 4);
    }
    QByteArray value(const Entry &e) const
    {
        QByteArray v;
        if (e.type == Ascii || e.type == Byte) {
            v = e.bytes;
        } else if (e.type == Short) {
            // Numbers are cut to 16 bits here; types without a branch of their own are written as
            // 32-bit words, so a Rational takes 8 bytes.
            for (quint32 n : e.numbers) u16(v, n);
        } else {
            for (quint32 n : e.numbers) u32(v, n);
        }
        return v;
    }
    bool le;
};

// A TIFF block (offsets counted from its first byte) with IFD0 and optional EXIF and GPS IFDs.
inline QByteArray tiff(bool le, QList<Entry> ifd0, const QList<Entry> &exif = {}, const QList<Entry> &gps = {})
{
    const Writer w(le);
    auto ifdSize = [](int n) { return 2 + 12 * n + 4; };
    // The pointer entries must exist before the sizes are computed, because they lengthen IFD0.
    // Their value is filled in below, once the offsets are known.
    if (!exif.isEmpty()) ifd0.append(longEntry(34665, 0));
    if (!gps.isEmpty()) ifd0.append(longEntry(34853, 0));
    const quint32 ifd0At = 8;
    // With one caller entry and one EXIF entry, IFD0 holds two entries and takes 30 bytes, so
    // exifAt is 38. The EXIF directory takes 18 bytes, so gpsAt and, without GPS, dataAt are 56.
    const quint32 exifAt = ifd0At + ifdSize(ifd0.size());
    const quint32 gpsAt = exifAt + (exif.isEmpty() ? 0 : ifdSize(exif.size()));
    quint32 dataAt = gpsAt + (gps.isEmpty() ? 0 : ifdSize(gps.size()));
    for (Entry &e : ifd0) {
        if (e.tag == 34665) e.numbers = {exifAt};
        if (e.tag == 34853) e.numbers = {gpsAt};
    }
    QByteArray out(le ? "II" : "MM");
    w.u16(out, 42);
    w.u32(out, ifd0At);
    QByteArray data;
    auto writeIfd = [&](const QList<Entry> &entries) {
        w.u16(out, quint32(entries.size()));
        for (const Entry &e : entries) {
            w.u16(out, e.tag);
            w.u16(out, e.type);
            w.u32(out, e.count());
            QByteArray v = w.value(e);
            // A value of up to four bytes sits in the entry itself, padded on the right, so a
            // SHORT fills the first two bytes in either byte order. A longer one goes to the data
            // area and leaves its offset here.
            if (v.size() <= 4) {
                out.append(v.leftJustified(4, '\0'));
            } else {
                w.u32(out, dataAt + quint32(data.size()));
                data.append(v);
            }
        }
        // A next-directory offset of zero ends the chain.
        w.u32(out, 0);
    };
    writeIfd(ifd0);
    if (!exif.isEmpty()) writeIfd(exif);
    if (!gps.isEmpty()) writeIfd(gps);
    // The offsets were computed before anything was written; if the directories came out longer or
    // shorter, every data offset would be wrong.
    Q_ASSERT(quint32(out.size()) == dataAt);
    return out + data;
}

// An APP1 segment buffer as the reader sees it: two length bytes, "Exif\0\0", the TIFF block.
inline QByteArray exifSegment(const QByteArray &tiffBlock)
{
    // The length includes its own two bytes but not the marker before it: a 100-byte block gives
    // 108. Two bytes can hold at most 65535.
    const int length = 2 + 6 + tiffBlock.size();
    QByteArray s;
    s.append(char(length >> 8)).append(char(length & 0xFF));
    // The explicit size keeps the two zeros, where a plain C string would end at the first.
    s.append("Exif\0\0", 6);
    return s + tiffBlock;
}

inline QByteArray jpegBytes(const QImage &image, int quality = 90)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return bytes;
}

// A JPEG whose APP1 segment (right after SOI) carries the TIFF block.
inline QByteArray jpegWithExif(const QImage &image, const QByteArray &tiffBlock)
{
    const QByteArray jpeg = jpegBytes(image);
    return jpeg.left(2) + QByteArray("\xFF\xE1", 2) + exifSegment(tiffBlock) + jpeg.mid(2);
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // True means that the write accepted every byte; the file is closed on return, so the caller
    // can read it at once.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QImage solid(int w, int h, const QColor &c)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return image;
}

// An icon file whose images are PNGs of the given widths (square).
inline QByteArray icoFile(const QList<int> &widths)
{
    QList<QByteArray> pngs;
    for (int w : widths) {
        QByteArray png;
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        // The red value equals the width, which gives each size its own colour.
        solid(w, w, QColor(w, 0, 0)).save(&b, "PNG");
        pngs << png;
    }
    const Writer le(true);
    QByteArray out;
    le.u16(out, 0);
    le.u16(out, 1);
    le.u16(out, quint32(widths.size()));
    // The images start behind the 6-byte header and one 16-byte directory entry each: three images
    // put the first PNG at 54. The PNGs must be appended in directory order for the offsets to
    // hold.
    quint32 offset = 6 + 16 * quint32(widths.size());
    for (int i = 0; i < widths.size(); ++i) {
        out.append(char(widths[i])).append(char(widths[i])).append('\0').append('\0');
        le.u16(out, 1);
        le.u16(out, 32);
        le.u32(out, quint32(pngs[i].size()));
        le.u32(out, offset);
        offset += quint32(pngs[i].size());
    }
    for (const QByteArray &png : pngs)
        out += png;
    return out;
}

// Waits, serving events, until a cache wrapper's load has ended.
template <class Wrapper>
bool waitReady(Wrapper *w, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    // Events are served so that work queued for this thread by the load can run; the short sleep
    // avoids a busy loop. After the timeout the caller gets the last state, normally false.
    while (!w->ready.load() && clock.elapsed() < timeoutMs) {
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return w->ready.load();
}

} // namespace ViewerFixtures
