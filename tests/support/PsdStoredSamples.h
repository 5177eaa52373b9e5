#pragma once

// Samples of layered files at their own depth, and a float file whose samples no 8-bit
// picture holds: what proves that a save gave a file's samples back exactly.
#include "psd/CPePsdParser.h"
#include "psd/CPePsdSaver.h"
#include "psd/PsdChannelCodec.h"
#include "psd/PsdStoredChannels.h"

#include <QFile>
#include <QImage>
#include <QMap>
#include <QtEndian>

#include <cstring>

namespace PsdStoredSamples {

// Every picture layer's colour and transparency samples as stored, decoded at the file's
// depth, by layer name; "" holds the flattened picture's stored bytes.
inline bool samplesOf(const QString &path, QMap<QString, QByteArray> &samples, QString *error = nullptr)
{
    CPePsdParser parser;
    parser.setKeepStored(true);
    if (!parser.openPsd(path) || !parser.startReadData(true) || !parser.waitForRead()) {
        if (error)
            *error = parser.errorString();
        return false;
    }
    const PSDHeader *header = parser.getPsdHeader();
    for (const PSDLayerRecord *r : parser.getLayerInfo()->layers) {
        const PsdStoredChannels stored = parser.storedChannels(r->layerId);
        if (stored.isNull())
            continue;
        PsdChannelCodec::Plane plane;
        plane.width = r->width();
        plane.height = r->height();
        plane.bytesPerSample = header->depth / 8;
        plane.wide = header->psb;
        QByteArray all;
        for (qint16 id = -1; id < 4; ++id) {
            const QByteArray bytes = stored.read(id);
            if (bytes.size() < 2)
                continue;
            QByteArray out;
            QString why;
            const int compression = (uchar(bytes[0]) << 8) | uchar(bytes[1]);
            if (!PsdChannelCodec::decode(compression, reinterpret_cast<const uchar *>(bytes.constData()) + 2,
                                         bytes.size() - 2, plane, out, nullptr, why)) {
                if (error)
                    *error = r->name + QStringLiteral(": ") + why;
                return false;
            }
            all += out;
        }
        samples.insert(r->name, all);
    }
    samples.insert(QString(), parser.storedComposite().read(0));
    return true;
}

// A float document whose "Fine" layer and flattened picture hold samples between the 8-bit
// levels, beside a "Plain" layer: written raw, then its samples set in place.
inline bool writeFineFloats(const QString &path)
{
    constexpr int Width = 16, Height = 12;
    CPePsdSaver saver;
    if (!saver.newPsd(Width, Height, 4, 32, psd_color_mode_rgb))
        return false;
    saver.setChannelCompression(PsdChannelCodec::Raw);
    QImage fine(8, 6, QImage::Format_ARGB32);
    fine.fill(qRgba(90, 140, 200, 255));
    QImage plain(Width, Height, QImage::Format_ARGB32);
    plain.fill(qRgba(30, 60, 20, 255));
    saver.addImageLayer(QStringLiteral("Fine"), QPoint(2, 3), fine, false);
    saver.addImageLayer(QStringLiteral("Plain"), QPoint(0, 0), plain, false);
    saver.addCompositeLayer(plain);
    saver.setCompositeData();
    if (saver.save(path) != CPePsdSaver::SaveOk)
        return false;
    CPePsdParser parser;
    parser.setKeepStored(true);
    if (!parser.openPsd(path) || !parser.startReadData(true) || !parser.waitForRead())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const auto putSamples = [&file](qint64 at, int count, float first, float step) {
        QByteArray bytes(count * 4, Qt::Uninitialized);
        for (int i = 0; i < count; ++i) {
            const float v = first + step * float(i);
            quint32 bits;
            std::memcpy(&bits, &v, sizeof bits);
            qToBigEndian<quint32>(bits, bytes.data() + 4 * i);
        }
        return file.seek(at) && file.write(bytes) == bytes.size();
    };
    for (const PSDLayerRecord *r : parser.getLayerInfo()->layers) {
        if (r->name != QLatin1String("Fine"))
            continue;
        for (const PSDChannelInfo &c : r->channels)
            if (c.id >= 0 && !putSamples(c.offset + 2, r->width() * r->height(), 0.1f + 0.01f * c.id, 0.00037f))
                return false;
    }
    // The flattened picture: four planes (transparency last, left at 1) after one word.
    const qint64 composite = parser.storedComposite().isNull() ? -1 : file.size() - qint64(Width) * Height * 4 * 4 - 2;
    for (int c = 0; c < 3; ++c)
        if (composite < 0 || !putSamples(composite + 2 + qint64(c) * Width * Height * 4, Width * Height, 0.2f + 0.01f * c, 0.00041f))
            return false;
    return true;
}

} // namespace PsdStoredSamples
