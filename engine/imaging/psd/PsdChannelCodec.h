#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>

// The four channel compressions of the layered format, one plane at a time.
namespace PsdChannelCodec {

enum Compression { Raw = 0, Rle = 1, Zip = 2, ZipPredicted = 3 };

struct Plane {
    int width = 0;
    int height = 0;
    int bytesPerSample = 1;
    // One bit a sample, rows padded to whole bytes (bitmap documents).
    bool oneBit = false;
    // The large-document variant counts packed rows in 4 bytes.
    bool wide = false;
    qint64 rowBytes() const { return oneBit ? (qint64(width) + 7) / 8 : qint64(width) * bytesPerSample; }
    qint64 bytes() const { return rowBytes() * height; }
};

// Decodes `length` bytes at `data` (after the compression word) into `out`, sized to the
// plane. Stops between rows when `cancel` is set. On failure `error` says why.
bool decode(int compression, const uchar *data, qint64 length, const Plane &plane, QByteArray &out,
            const std::atomic_bool *cancel, QString &error);

// PackBits rows whose byte counts lie apart from them (as in the flattened picture, where
// every channel's counts come before all rows): `rowsLength` bytes of rows at `rows`.
bool decodePackedRows(const uchar *counts, const uchar *rows, qint64 rowsLength, const Plane &plane, QByteArray &out,
                      const std::atomic_bool *cancel, QString &error);

// Row samples stored as differences from the sample to their left (the predicted ZIP
// form) back to samples; `scratch` holds plane.rowBytes() bytes for float rows.
void undoRowPrediction(uchar *row, const Plane &plane, uchar *scratch);

// The plane's bytes as written after the compression word.
QByteArray encode(int compression, const QByteArray &samples, const Plane &plane);

// One PackBits row; false when the row is damaged or does not fill `size` bytes.
bool unpackRow(const uchar *in, qint64 length, uchar *out, qint64 size);
void packRow(const uchar *in, qint64 size, QByteArray &out);
// Packs one row into `out`, which has packedRowBound(size) bytes; answers the bytes written.
qint64 packRow(const uchar *in, qint64 size, uchar *out);
// Runs start at three equal bytes, so a row packs to at most one count byte per 128
// literals more than itself (plus one for a run that splits a stretch).
constexpr qint64 packedRowBound(qint64 size) { return size + size / 128 + 2; }

} // namespace PsdChannelCodec
