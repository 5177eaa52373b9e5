#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QImage>
#include <QMap>
#include <QPair>
#include <QRect>
#include <QString>
#include <QVector>
#include <QtEndian>

// Layered documents built byte by byte in the tests, with encoders of their own so that
// a fault in the library's codec cannot hide itself.
namespace PsdBytes {

inline QByteArray be16(int v)
{
    QByteArray b(2, 0);
    qToBigEndian<quint16>(quint16(v), b.data());
    return b;
}

inline QByteArray be32(quint32 v)
{
    QByteArray b(4, 0);
    qToBigEndian<quint32>(v, b.data());
    return b;
}

inline QByteArray be64(quint64 v) { return be32(quint32(v >> 32)) + be32(quint32(v)); }

inline QByteArray length(quint64 v, bool wide) { return wide ? be64(v) : be32(quint32(v)); }

inline QByteArray header(int channels, int width, int height, int depth, int mode, bool psb = false)
{
    return QByteArray("8BPS") + be16(psb ? 2 : 1) + QByteArray(6, 0) + be16(channels) + be32(quint32(height))
           + be32(quint32(width)) + be16(depth) + be16(mode) + be32(0) + be32(0) + length(0, psb);
}

// One channel of solid samples, each row PackBits-packed as one run.
inline QByteArray packedRow(int width, int bytesPerSample, uchar value)
{
    QByteArray row;
    int left = width * bytesPerSample;
    while (left > 0) {
        const int run = qMin(left, 128);
        row += char(1 - run);
        row += char(value);
        left -= run;
    }
    return row;
}

// A flattened picture of solid channels, raw (0) or packed (1).
inline QByteArray composite(const QVector<uchar> &channels, int width, int height, int depth, int mode, int compression)
{
    const int bytes = depth / 8;
    QByteArray psd = header(channels.size(), width, height, depth, mode) + be16(compression);
    if (compression == 0) {
        for (uchar v : channels)
            psd += QByteArray(width * height * bytes, char(v));
        return psd;
    }
    QByteArray counts, data;
    for (uchar v : channels) {
        for (int y = 0; y < height; ++y) {
            const QByteArray row = packedRow(width, bytes, v);
            counts += be16(row.size());
            data += row;
        }
    }
    return psd + counts + data;
}

// Plane samples as stored after the compression word: raw, literal PackBits rows, ZIP, or
// ZIP over row differences.
inline QByteArray encodePlane(const QByteArray &samples, int width, int height, int bytesPerSample, int compression,
                              bool wide = false)
{
    const int rowBytes = width * bytesPerSample;
    if (compression == 1) {
        QByteArray counts, rows;
        for (int y = 0; y < height; ++y) {
            QByteArray row;
            for (int x = 0; x < rowBytes; x += 128) {
                const int n = qMin(128, rowBytes - x);
                row += char(n - 1);
                row += samples.mid(y * rowBytes + x, n);
            }
            counts += wide ? be32(quint32(row.size())) : be16(row.size());
            rows += row;
        }
        return counts + rows;
    }
    if (compression == 2 || compression == 3) {
        QByteArray source = samples;
        if (compression == 3) {
            for (int y = 0; y < height; ++y) {
                char *row = source.data() + y * rowBytes;
                if (bytesPerSample == 2) {
                    for (int x = width - 1; x > 0; --x) {
                        const quint16 v = qFromBigEndian<quint16>(row + 2 * x) - qFromBigEndian<quint16>(row + 2 * x - 2);
                        qToBigEndian<quint16>(v, row + 2 * x);
                    }
                } else {
                    for (int x = rowBytes - 1; x > 0; --x)
                        row[x] = char(row[x] - row[x - 1]);
                }
            }
        }
        return qCompress(source).mid(4); // qCompress leads with the length
    }
    return samples;
}

struct Channel {
    Channel(qint16 channelId = 0, const QByteArray &planeSamples = QByteArray(), int planeCompression = -1)
        : id(channelId), samples(planeSamples), compression(planeCompression)
    {
    }
    qint16 id = 0;
    QByteArray samples;
    // -1: the document's compression.
    int compression = -1;
    // When set: the channel's stored bytes, compression word included, as they are.
    QByteArray encoded;
};

struct Layer {
    QRect bounds;
    QString name;
    QByteArray blend = "norm";
    uchar opacity = 255;
    uchar clipping = 0;
    uchar flags = 0;
    QVector<Channel> channels;
    // The mask data's bytes, without their length.
    QByteArray mask;
    // Further additional-information blocks, whole.
    QByteArray blocks;
    QRect maskBounds;
};

struct Document {
    int width = 4;
    int height = 4;
    int depth = 8;
    int mode = 3;
    int channels = 3;
    bool psb = false;
    // 16-bit style: the layers in an 'Lr16' block, the layer info empty.
    bool lr16 = false;
    bool negativeCount = false;
    int compression = 0;
    QVector<Layer> layers;
    QByteArray resources;
    // Whole image-data section; a solid grey raw one when empty.
    QByteArray composite;
    bool noComposite = false;
    // Blocks after the global layer mask, whole.
    QByteArray after;
};

inline QByteArray block(const char *key, const QByteArray &data, bool wideLength = false)
{
    return QByteArray("8BIM") + key + length(quint64(data.size()), wideLength) + data;
}

inline QByteArray unicodeBlock(const QString &name)
{
    QByteArray data = be32(quint32(name.size()));
    for (const QChar c : name)
        data += be16(c.unicode());
    if (data.size() % 2)
        data += '\0';
    return block("luni", data);
}

inline QByteArray sectionBlock(int kind, const QByteArray &blend = "pass")
{
    return block("lsct", be32(quint32(kind)) + "8BIM" + blend);
}

inline QByteArray resource(int id, const QByteArray &data)
{
    QByteArray b = QByteArray("8BIM") + be16(id) + be16(0) + be32(quint32(data.size())) + data;
    if (b.size() % 2)
        b += '\0';
    return b;
}

inline QByteArray pascal(const QByteArray &text, int pad)
{
    QByteArray b = char(text.size()) + text;
    while (b.size() % pad)
        b += '\0';
    return b;
}

inline QByteArray layerInfoBody(const Document &doc)
{
    const int bytes = doc.depth / 8;
    QByteArray records, data;
    for (const Layer &l : doc.layers) {
        records += be32(quint32(l.bounds.top())) + be32(quint32(l.bounds.left())) + be32(quint32(l.bounds.top() + l.bounds.height()))
                   + be32(quint32(l.bounds.left() + l.bounds.width())) + be16(l.channels.size());
        QByteArray channelData;
        for (const Channel &c : l.channels) {
            const bool mask = c.id == -2 || c.id == -3;
            const QSize size = mask ? l.maskBounds.size() : l.bounds.size();
            const int compression = c.compression < 0 ? doc.compression : c.compression;
            const QByteArray encoded = !c.encoded.isEmpty() ? c.encoded
                                       : be16(compression) + encodePlane(c.samples, size.width(), size.height(), bytes, compression, doc.psb);
            records += be16(c.id) + length(quint64(encoded.size()), doc.psb);
            channelData += encoded;
        }
        QByteArray extra = be32(quint32(l.mask.size())) + l.mask + be32(0) + pascal(l.name.toLatin1(), 4) + l.blocks;
        records += QByteArray("8BIM") + l.blend + char(l.opacity) + char(l.clipping) + char(l.flags) + '\0'
                   + be32(quint32(extra.size())) + extra;
        data += channelData;
    }
    const int count = doc.negativeCount ? -doc.layers.size() : doc.layers.size();
    return be16(count) + records + data;
}

// The mask data of a raster mask: bounds, default colour, flags, padding.
inline QByteArray maskData(const QRect &r, uchar defaultColor, uchar flags)
{
    return be32(quint32(r.top())) + be32(quint32(r.left())) + be32(quint32(r.top() + r.height())) + be32(quint32(r.left() + r.width()))
           + char(defaultColor) + char(flags) + QByteArray(2, 0);
}

inline QByteArray document(const Document &doc)
{
    QByteArray out = QByteArray("8BPS") + be16(doc.psb ? 2 : 1) + QByteArray(6, 0) + be16(doc.channels) + be32(quint32(doc.height))
                     + be32(quint32(doc.width)) + be16(doc.depth) + be16(doc.mode) + be32(0);
    out += be32(quint32(doc.resources.size())) + doc.resources;
    QByteArray section;
    if (!doc.layers.isEmpty()) {
        const QByteArray body = layerInfoBody(doc);
        if (doc.lr16) {
            section = length(0, doc.psb) + be32(0) + block("Lr16", body, doc.psb);
        } else {
            section = length(quint64(body.size()), doc.psb) + body + be32(0) + doc.after;
        }
    }
    out += length(quint64(section.size()), doc.psb) + section;
    if (doc.noComposite)
        return out;
    if (!doc.composite.isEmpty())
        return out + doc.composite;
    return out + be16(0) + QByteArray(doc.width * doc.height * doc.channels * (doc.depth / 8), char(0x80));
}

// A PSD whose image resources hold a JPEG thumbnail as resource 1036, or the older 1033
// whose JPEG holds the channels in BGR order (after an unrelated resource with an
// odd-length name and odd-sized data).
inline QByteArray withThumbnail(const QImage &thumb, const QSize &canvas = QSize(10, 10), quint16 resourceId = 1036)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.writeRawData("8BPS", 4);
    out << quint16(1);
    out.writeRawData("\0\0\0\0\0\0", 6);
    out << quint16(3) << quint32(canvas.height()) << quint32(canvas.width()) << quint16(8) << quint16(3);
    out << quint32(0); // colour mode data
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    thumb.save(&buffer, "JPG");
    QByteArray resources;
    QDataStream res(&resources, QIODevice::WriteOnly);
    res.writeRawData("8BIM", 4);
    res << quint16(1005) << quint8(1);
    res.writeRawData("a", 1);
    res << quint32(3);
    res.writeRawData("xyz\0", 4);
    res.writeRawData("8BIM", 4);
    res << resourceId << quint8(0) << quint8(0) << quint32(28 + jpeg.size());
    res << quint32(1) << quint32(thumb.width()) << quint32(thumb.height()) << quint32(thumb.width() * 3)
        << quint32(thumb.width() * 3 * thumb.height()) << quint32(jpeg.size()) << quint16(24) << quint16(1);
    res.writeRawData(jpeg.constData(), jpeg.size());
    if (jpeg.size() % 2)
        res << quint8(0);
    out << quint32(resources.size());
    out.writeRawData(resources.constData(), resources.size());
    out << quint32(0) << quint16(0); // no layers, raw composite (cut short: only the resources matter)
    return bytes;
}


// count UTF-16 characters as the format stores them (big-endian).
inline QString utf16(const char *bytes, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QChar(qFromBigEndian<quint16>(bytes + 2 * i));
    return text;
}

// The image resources of a file in its order, each its id and data as stored; empty when the
// bytes are no file.
inline QVector<QPair<int, QByteArray>> storedResources(const QByteArray &file)
{
    QVector<QPair<int, QByteArray>> resources;
    if (file.size() < 30)
        return resources;
    int at = 26 + 4 + int(qFromBigEndian<quint32>(file.constData() + 26));
    if (at + 4 > file.size())
        return resources;
    const int end = at + 4 + int(qFromBigEndian<quint32>(file.constData() + at));
    at += 4;
    while (at + 12 <= end && end <= file.size()) {
        const int id = qFromBigEndian<quint16>(file.constData() + at + 4);
        const int lengthAt = at + 6 + ((quint8(file.at(at + 6)) + 2) & ~1);
        if (lengthAt + 4 > end)
            break;
        const int length = int(qFromBigEndian<quint32>(file.constData() + lengthAt));
        if (length < 0 || lengthAt + 4 + length > end)
            break;
        resources.append({id, file.mid(lengthAt + 4, length)});
        at = lengthAt + 4 + length + (length & 1);
    }
    return resources;
}

// A layer record as the file stores it, read here without the library: what a save must
// give back byte for byte.
struct StoredRecord {
    QByteArray name;
    qint32 top = 0;
    qint32 left = 0;
    qint32 bottom = 0;
    qint32 right = 0;
    quint8 clipping = 0;
    quint8 flags = 0;
    QByteArray mask;
    QByteArray blendingRanges;
    QVector<qint16> channels;
    // Each block's key and bytes, in the file's order.
    QVector<QPair<QByteArray, QByteArray>> blocks;
};

// The layer records of an 8-bit RGB or grey file (not the large variant); empty when the bytes
// are not one.
inline QVector<StoredRecord> storedRecords(const QByteArray &file)
{
    QVector<StoredRecord> records;
    QDataStream in(file);
    const auto skip = [&in](quint32 n) { return in.skipRawData(int(n)) == int(n); };
    const auto bytes = [&in](quint32 n) {
        QByteArray b(int(n), 0);
        return in.readRawData(b.data(), int(n)) == int(n) ? b : QByteArray();
    };
    quint32 length = 0;
    // The header, then the colour table and the resources, each after its length.
    if (!skip(26))
        return records;
    for (int part = 0; part < 2; ++part) {
        in >> length;
        if (!skip(length))
            return records;
    }
    quint32 section = 0, info = 0;
    qint16 count = 0;
    in >> section >> info >> count;
    for (int i = 0; i < qAbs(count) && in.status() == QDataStream::Ok; ++i) {
        StoredRecord r;
        quint16 channels = 0;
        in >> r.top >> r.left >> r.bottom >> r.right >> channels;
        for (int c = 0; c < channels; ++c) {
            qint16 id = 0;
            in >> id >> length;
            r.channels << id;
        }
        quint8 opacity = 0, filler = 0;
        quint32 extra = 0;
        if (!skip(8))
            return {};
        in >> opacity >> r.clipping >> r.flags >> filler >> extra;
        const qint64 end = in.device()->pos() + extra;
        in >> length;
        r.mask = bytes(length);
        in >> length;
        r.blendingRanges = bytes(length);
        quint8 nameLength = 0;
        in >> nameLength;
        r.name = bytes(nameLength);
        skip(quint32((4 - (nameLength + 1) % 4) % 4));
        while (in.device()->pos() + 12 <= end && in.status() == QDataStream::Ok) {
            const QByteArray signature = bytes(4), key = bytes(4);
            in >> length;
            r.blocks.append({key, bytes(length)});
        }
        in.device()->seek(end);
        records << r;
    }
    return in.status() == QDataStream::Ok ? records : QVector<StoredRecord>();
}

} // namespace PsdBytes
