#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QImage>
#include <QList>
#include <QPair>
#include <QtEndian>

// A 2×2 GIF with one frame per colour index (0 red, 1 green, 2 blue), each shown for its
// delay in 1/100 s (10 when none is given). Each pixel is coded after a clear code, so
// the codes stay three bits wide.
inline QByteArray makeGif(const QList<int> &frames, const QList<int> &delays = {})
{
    QByteArray gif("GIF89a");
    gif.append("\x02\x00\x02\x00\xF1\x00\x00", 7);
    gif.append("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\x00\x00\x00", 12);
    gif.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (int f = 0; f < frames.size(); ++f) {
        const int index = frames.at(f);
        const int delay = delays.value(f, 10);
        gif.append("\x21\xF9\x04\x00", 4);
        gif.append(char(delay & 0xff));
        gif.append(char(delay >> 8));
        gif.append("\x00\x00", 2);
        gif.append("\x2C\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02", 11);
        const int codes[] = {4, index, 4, index, 4, index, 4, index, 5};
        quint32 bits = 0;
        int count = 0;
        QByteArray data;
        for (int code : codes) {
            bits |= quint32(code) << count;
            count += 3;
            while (count >= 8) {
                data.append(char(bits & 0xff));
                bits >>= 8;
                count -= 8;
            }
        }
        if (count > 0)
            data.append(char(bits & 0xff));
        gif.append(char(data.size()));
        gif.append(data);
        gif.append('\0');
    }
    gif.append('\x3B');
    return gif;
}

// A mono 16-bit WAV of silence.
inline QByteArray makeWav(int milliseconds, int rate = 8000)
{
    const quint32 data = quint32(rate) * 2 * quint32(milliseconds) / 1000;
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + data);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(rate) << quint32(rate) * 2 << quint16(2)
        << quint16(16);
    out.writeRawData("data", 4);
    out << data;
    wav.append(QByteArray(int(data), '\0'));
    return wav;
}

// A stamp file of our format: header, PNG streams, then the index of offsets and lengths.
inline QByteArray stampFile(const QList<QImage> &images)
{
    constexpr int HeaderSize = 44;
    QByteArray bytes(HeaderSize, '\0');
    auto put = [](QByteArray &b, int at, qint32 v) { qToLittleEndian<qint32>(v, reinterpret_cast<uchar *>(b.data() + at)); };
    put(bytes, 24, images.size());
    put(bytes, 28, 2);
    QList<QPair<int, int>> index;
    for (const QImage &image : images) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        index.append({bytes.size(), png.size()});
        bytes += png;
    }
    for (const auto &entry : index) {
        QByteArray pair(8, '\0');
        put(pair, 0, entry.first);
        put(pair, 4, entry.second);
        bytes += pair;
    }
    return bytes;
}
