/*
 * Decodes one picture through one of three routes and grades the result. PNG and PPM data are
 * probed at start and, when wanted, go to their own decoders; the rest goes to Qt's reader, with a
 * cleared buffer to write into where size and format are known. A JPEG that Qt calls read is then
 * walked marker by marker to learn whether its data was cut. The routes meet in finished(), which
 * picks the state and applies the turn, so the reader's own turn is switched off during its read
 * and put back afterwards.
 */
#include "PictureRead.h"

#include "ExifOrientation.h"
#include "LargeImage.h"
#include "PngDecoder.h"
#include "PpmCodec.h"
#include "QImageEx.h"

#include <QIODevice>
#include <QImageReader>

#include <algorithm>

namespace {

const char kEndOfImage[] = "\xFF\xD9";
constexpr uchar kMarkerStart = 0xFF;
constexpr uchar kStartOfScan = 0xDA;
constexpr uchar kStartOfImage = 0xD8;

bool isStandaloneMarker(uchar marker)
{
    // These markers stand alone with no length after them; taking the next two bytes as a length
    // would send the walk astray.
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7) || marker == kStartOfImage;
}

enum class JpegCoding { Complete, Cut, Empty };

// How far the JPEG's coded data goes. Qt's reader fills a cut file up with grey and
// calls it read; only the missing end marker tells, or a scan with no data at all.
JpegCoding jpegCoding(QIODevice *device, qint64 start)
{
    if (!device || device->isSequential())
        return JpegCoding::Complete;
    const qint64 size = device->size();
    // The cheap test first: a file that closes with the end marker needs no walk and is not loaded
    // whole.
    if (size >= 2 && device->seek(size - 2) && device->read(2) == QByteArray(kEndOfImage, 2))
        return JpegCoding::Complete;
    // Bytes after the end marker are allowed: look for it behind the first scan.
    if (!device->seek(start))
        return JpegCoding::Complete;
    const QByteArray bytes = device->readAll();
    // Steps over the two bytes of the start marker.
    int at = 2;
    while (at + 4 <= bytes.size()) {
        if (uchar(bytes[at]) != kMarkerStart)
            return JpegCoding::Complete; // a walk we cannot follow: trust the decoder
        const uchar marker = uchar(bytes[at + 1]);
        // A marker may be preceded by extra 0xFF fill bytes; moving on by one lets the last of
        // them serve as the marker's start.
        if (marker == kMarkerStart) {
            ++at;
            continue;
        }
        if (isStandaloneMarker(marker)) {
            at += 2;
            continue;
        }
        // The big-endian length counts its own two bytes but not the marker. FF E0 00 10 at offset
        // 2 gives 2 + 2 + 16 = 20 for the next marker.
        const int next = at + 2 + (uchar(bytes[at + 2]) << 8 | uchar(bytes[at + 3]));
        if (marker == kStartOfScan) {
            if (next >= bytes.size())
                return JpegCoding::Empty;
            // Searching from behind the scan header keeps the end marker of a thumbnail embedded
            // in an earlier segment from counting.
            return bytes.indexOf(QByteArray(kEndOfImage, 2), next) >= 0 ? JpegCoding::Complete : JpegCoding::Cut;
        }
        at = next;
    }
    return JpegCoding::Cut;
}

bool allCleared(const QImage &image)
{
    // Rounded up to whole bytes, so a 1-bit row of 10 pixels checks 2 bytes; the padding behind
    // them is left out.
    const int rowBytes = int((qint64(image.width()) * image.depth() + 7) / 8);
    for (int y = 0; y < image.height(); ++y) {
        const uchar *row = image.constScanLine(y);
        if (std::any_of(row, row + rowBytes, [](uchar b) { return b != 0; }))
            return false;
    }
    return true;
}

PictureRead finished(QImage image, bool decoderStopped, const QString &error,
                     QImageIOHandler::Transformations turn)
{
    PictureRead result;
    // All zero bytes count as nothing decoded only when the decoder stopped; a whole picture may
    // really be fully transparent.
    if (image.isNull() || (decoderStopped && allCleared(image))) {
        result.error = error;
        return result;
    }
    result.state = decoderStopped ? PictureRead::Partial : PictureRead::Whole;
    if (decoderStopped)
        result.error = error;
    result.image = orientedImage(image, turn);
    return result;
}

} // namespace

PictureRead PictureRead::read(QImageReader &reader, qint64 start)
{
    QIODevice *device = reader.device();
    const QByteArray format = reader.format().toLower();
    const bool autoTurn = reader.autoTransform();
    const QImageIOHandler::Transformations turn =
        autoTurn ? reader.transformation() : QImageIOHandler::TransformationNone;

    if (format == "png" && device && !device->isSequential()) {
        // Probing moves the device, so the position is kept for Qt's reader in case the decoder
        // declines.
        const qint64 position = device->pos();
        if (device->seek(start) && PngDecoder::wanted(device)) {
            QString error;
            const QImage image = PngDecoder::read(device, &error);
            return finished(image, !error.isEmpty(), error, turn);
        }
        device->seek(position);
    }

    // Scaling or clipping makes the result differ from size(), so neither the PPM route nor a
    // buffer of that size would fit.
    const bool plain = !reader.scaledSize().isValid() && !reader.clipRect().isValid()
                       && !reader.scaledClipRect().isValid();
    if (format == "ppm" && plain && device && !device->isSequential()) {
        const qint64 position = device->pos();
        if (device->seek(start) && PpmCodec::wanted(device)) {
            QString error;
            const QImage image = PpmCodec::read(device, &error);
            return finished(image, !error.isEmpty(), error, turn);
        }
        device->seek(position);
    }

    // Handed a buffer of its own size and format, Qt's decoders write into it.
    QImage image;
    const QSize size = reader.size();
    const QImage::Format pixelFormat = reader.imageFormat();
    if (plain && pixelFormat != QImage::Format_Invalid && QImageEx::sizeAllowed(size))
        image = newClearedImage(size, pixelFormat);
    // Remembered to tell, after a failed read, whether image still holds this buffer or one the
    // decoder put in its place.
    const uchar *cleared = image.isNull() ? nullptr : image.constBits();
    reader.setAutoTransform(false);
    const bool ok = reader.read(&image);
    reader.setAutoTransform(autoTurn);
    if (ok) {
        const JpegCoding coding =
            format == "jpeg" || format == "jpg" ? jpegCoding(device, start) : JpegCoding::Complete;
        if (coding == JpegCoding::Empty)
            return finished(QImage(), true, QStringLiteral("the file ends before its first pixel"), turn);
        const bool cut = coding == JpegCoding::Cut;
        return finished(image, cut, cut ? QStringLiteral("the file ends before its end marker") : QString(), turn);
    }
    // A decoder that gave up keeps what it wrote only in our cleared buffer.
    const bool ours = cleared && !image.isNull() && image.constBits() == cleared;
    return finished(ours ? image : QImage(), true, reader.errorString(), turn);
}
