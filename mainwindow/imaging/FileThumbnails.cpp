/*
 * Produces small pictures from PSD, PDF and zip package files. The PSD functions walk the file's
 * big-endian sections by hand and check each length against the bytes left before moving on. The
 * PDF and package functions let a plugin or the zip helper write into a temporary folder, then
 * decode the picture before that folder goes out of scope. Failures come back as a null picture or
 * an invalid size, with no error text.
 */
#include "FileThumbnails.h"

#include "ImageUtil.h"
#include "PdfPlugin.h"
#include "ScopedPlugin.h"
#include "ZipUtil.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace FileThumbnails {

namespace {

constexpr quint16 ThumbnailResource = 1036;
constexpr quint16 OldThumbnailResource = 1033;
constexpr int ThumbnailHeaderBytes = 28;
constexpr int PsdHeaderBytes = 26;
// Signature, version, six reserved bytes and the channel count come before the height.
constexpr int PsdSizeOffset = 14;
// The large-document variant allows 300,000 pixels a side.
constexpr quint32 PsdMaxSide = 300000;
constexpr quint32 JpegThumbnailFormat = 1;
constexpr int PdfThumbnailDpi = 72;
const QString PreviewJpeg = QStringLiteral("preview_01.jpg");
const QString PreviewPng = QStringLiteral("preview_01.png");

// Skips n bytes that the device must still hold.
bool skip(QIODevice &device, qint64 n)
{
    // The check comes before the seek because QFile accepts a position past its end. Comparing n
    // with the bytes left also avoids overflowing the sum for a huge n.
    return n >= 0 && n <= device.size() - device.pos() && device.seek(device.pos() + n);
}

QImage thumbnailFromResource(const QByteArray &data, bool bgr)
{
    // At least one byte must follow the 28-byte header, or there is no JPEG to decode.
    if (data.size() <= ThumbnailHeaderBytes)
        return QImage();
    QDataStream in(data);
    quint32 format = 0;
    in >> format;
    if (in.status() != QDataStream::Ok || format != JpegThumbnailFormat)
        return QImage();
    const QImage picture = decodeImageBounded(data.mid(ThumbnailHeaderBytes), "JPG", QStringLiteral("PSD thumbnail"));
    return bgr ? picture.rgbSwapped() : picture;
}

} // namespace

QSize psdSize(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.read(4) != "8BPS" || !skip(file, PsdSizeOffset - 4))
        return QSize();
    // QDataStream reads big-endian by default, as PSD stores its numbers; height comes before
    // width.
    QDataStream in(&file);
    quint32 height = 0;
    quint32 width = 0;
    in >> height >> width;
    if (in.status() != QDataStream::Ok || width == 0 || height == 0 || width > PsdMaxSide || height > PsdMaxSide)
        return QSize();
    return QSize(int(width), int(height));
}

QImage psdThumbnail(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.read(4) != "8BPS" || !skip(file, PsdHeaderBytes - 4))
        return QImage();
    // The stream keeps no read-ahead of its own, so its reads and the direct calls on file share
    // one position.
    QDataStream in(&file);
    quint32 length = 0;
    in >> length;
    // This steps over the colour mode section; the next length is that of the image resources.
    if (in.status() != QDataStream::Ok || !skip(file, length))
        return QImage();
    in >> length;
    if (in.status() != QDataStream::Ok || qint64(length) > file.size() - file.pos())
        return QImage();
    const qint64 end = file.pos() + length;
    QImage older;
    // The smallest resource takes 12 bytes: signature 4, id 2, empty padded name 2, data size 4.
    while (file.pos() + 12 <= end) {
        if (file.read(4) != "8BIM")
            return QImage();
        quint16 id = 0;
        // A name length of 0 skips 1 pad byte, 3 skips 3 and 4 skips 5, so with the length byte
        // the field takes 2, 4 or 6 bytes.
        quint8 nameLength = 0;
        in >> id >> nameLength;
        // The name with its length byte fills an even number of bytes.
        if (in.status() != QDataStream::Ok || !skip(file, nameLength + ((nameLength + 1) % 2)))
            return QImage();
        quint32 size = 0;
        in >> size;
        if (in.status() != QDataStream::Ok || qint64(size) > end - file.pos())
            return QImage();
        if (id == ThumbnailResource)
            return thumbnailFromResource(file.read(size), false);
        // The older thumbnail is only kept in hand while the walk goes on, since a 1036 resource
        // further along takes precedence.
        if (id == OldThumbnailResource && older.isNull()) {
            older = thumbnailFromResource(file.read(size), true);
            // The read has consumed the data itself, so just the pad byte of an odd size is left.
            if (!skip(file, size % 2))
                break;
            continue;
        }
        if (!skip(file, size + size % 2))
            break;
    }
    return older;
}

QImage pdfFirstPage(const QString &path)
{
    ScopedPlugin rasteriser(PdfPlugin::FileName);
    const auto render = rasteriser.entry<PdfPlugin::Render>(PdfPlugin::RenderPage);
    QTemporaryDir folder;
    if (!render || !folder.isValid() || render(path, QStringLiteral("page"), folder.path(), 0, PdfThumbnailDpi) != 1)
        return QImage();
    // The folder is new, so the listing shows what this render wrote and the page's file name need
    // not be known.
    const QStringList pages = QDir(folder.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
    if (pages.size() != 1)
        return QImage();
    return readImageBounded(folder.filePath(pages.first()));
}

QImage packagePreview(const QString &path, const QString &scratchRoot, const QSize &box)
{
    QStringList entries;
    if (!zipGetFileList(path, entries))
        return QImage();
    // Only the chosen entry is extracted; the JPEG wins when both are present.
    QStringList wanted;
    if (entries.contains(PreviewJpeg))
        wanted << PreviewJpeg;
    else if (entries.contains(PreviewPng))
        wanted << PreviewPng;
    else
        return QImage();
    // QTemporaryDir does not create missing parent folders, so the root has to exist first.
    QDir().mkpath(scratchRoot);
    // A folder per request: two grids asking at once never read each other's preview.
    QTemporaryDir folder(QDir(scratchRoot).filePath(QStringLiteral("thumb-XXXXXX")));
    if (!folder.isValid() || !zipExtractFile(folder.path() + QLatin1Char('/'), path, wanted))
        return QImage();
    return readImageFitted(folder.filePath(wanted.first()), box);
}

} // namespace FileThumbnails
