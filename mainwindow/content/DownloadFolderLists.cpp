/*
 * Reads the folder from disk on each call, keeping nothing in memory between calls, and returns
 * plain names or rows of keys and values. Listing has a side effect: files() can create the
 * thumbnail folder and has makeThumbnail() write the thumbnails that are not there yet. An
 * existing thumbnail is taken by its name alone, without opening the picture.
 */
#include "DownloadFolderLists.h"

#include "ImageUtil.h"
#include "PlatformPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSize>
#include <QVariantMap>

namespace {
// Pictures up to this many pixels are their own thumbnails.
constexpr qint64 ThumbnailCopyPixels = 10000;
const QSize ThumbnailBox(100, 100);
} // namespace

QStringList DownloadFolderLists::entries(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

QVariantList DownloadFolderLists::files(const QString &base, const QString &path, const QString &strFilePath)
{
    if (base.isEmpty())
        return {};
    const QString folder = base + path;
    const QString thumbFolder = folder + QStringLiteral("/thumb");
    // The folder must stand before the loop, because neither QFile::copy nor QImage::save creates
    // directories.
    if (!path.isEmpty())
        QDir().mkpath(thumbFolder);
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files, QDir::Time);
    QVariantList rows;
    for (int i = 0; i < files.size(); ++i) {
        const QString name = files.at(i).fileName();
        const QString full = folder + QLatin1Char('/') + name;
        QString thumb = full;
        if (strFilePath.isEmpty()) {
            const int dot = name.lastIndexOf(QLatin1Char('.'));
            thumb = thumbFolder + QLatin1Char('/') + (dot < 0 ? name : name.left(dot)) + QStringLiteral(".png");
            if (!QFileInfo::exists(thumb))
                makeThumbnail(full, thumb);
        }
        rows << QVariantMap{{QStringLiteral("sortId"), i},
                            {QStringLiteral("name"), name},
                            {QStringLiteral("thumb_url"), PlatformPaths::toFileUrl(thumb)},
                            {QStringLiteral("image_url"), full},
                            {QStringLiteral("image_storage_size"), 0},
                            {QStringLiteral("image_pixel_size"), 0}};
    }
    return rows;
}

void DownloadFolderLists::makeThumbnail(const QString &file, const QString &thumb)
{
    QImageReader reader(file);
    reader.setAutoTransform(true);
    // A turn does not change the pixel count, and a square box takes either side.
    const QSize size = reader.size();
    // A size that cannot be read is -1 x -1, whose product 1 also lands here, so a file that is no
    // picture is copied as it stands. The copy keeps its own format under the .png name. The
    // qint64 cast keeps the product of a large picture from overflowing int.
    if (qint64(size.width()) * size.height() <= ThumbnailCopyPixels) {
        QFile::copy(file, thumb);
        return;
    }
    // Set before the read, which applies it: 4000 x 3000 comes out as 100 x 75.
    reader.setScaledSize(size.scaled(ThumbnailBox, Qt::KeepAspectRatio));
    const QImage picture = readImageBounded(reader, file);
    if (picture.isNull() || !picture.save(thumb))
        QFile::copy(file, thumb);
}

