/*
 * Decodes one picture file and describes it as rich text. load() clears the old state, checks the
 * declared size, tries a road of its own for SVG, GIF and MNG, and otherwise decodes a still
 * image. It writes the fields without a lock and sets `ready` last, so currentImage(), nextFrame()
 * and attributeText() test that flag before they read them. attributeText() builds its lines once
 * and keeps them until a new load or another icon image clears the cache.
 */
#include "ImageWrapper.h"

#include "ExifReader.h"
#include "ImageUtil.h"
#include "PictureRead.h"
#include "SizeText.h"
#include "SvgRenderer.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <QImageReader>
#include <QMovie>
#include <QPainter>
#include <QThread>

#include <numeric>

ImageWrapper::ImageWrapper()
    : exif(std::make_unique<ExifReader>())
{
}

// Defined here because the header only forward-declares ExifReader and SvgRenderer, and their
// unique_ptr members need the complete types to delete them.
ImageWrapper::~ImageWrapper()
{
    // This only warns; nothing here waits for load(), so the owner has to keep the object until
    // `ready` is set.
    if (!ready.load(std::memory_order_acquire))
        qWarning("ImageWrapper: deleted while loading");
    releaseAnimation();
}

void ImageWrapper::releaseAnimation()
{
    // Null receiver and slot cut every connection to the signal, so whoever listened before a load
    // must connect again after it.
    disconnect(this, &ImageWrapper::animationUpdated, nullptr, nullptr);
    disconnect(this, &ImageWrapper::frameUpdated, nullptr, nullptr);
    delete movie;
    movie = nullptr;
    svgRenderer.reset();
}

void ImageWrapper::load(const QString &filePath)
{
    if (filePath.isEmpty())
        return;
    lastLoadThread.store(QThread::currentThread(), std::memory_order_release);
    releaseAnimation();
    path = filePath;
    attributeCache.clear();
    attributes = 0;
    image = QImage();

    QImageReader reader(path, QByteArray());
    // The content decides, not the file name: a GIF saved with a .png ending is still reported as
    // gif, and the branches below depend on that name.
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    format = QString::fromLatin1(reader.format());
    frameCount = reader.imageCount();
    // Every road below (vector, movie, icon, still) allocates the declared size or more.
    if (!declaredSizeAllowed(reader, path)) {
        // A refused picture ends like one that failed to decode: null image, empty format, no
        // frames. `ready` is still set, so readers see a finished load instead of waiting for one.
        format.clear();
        frameCount = 0;
        ready.store(true, std::memory_order_release);
        return;
    }

    if (format == QLatin1String("svg")) {
        // Without the plug-in the still road below reads it as Qt's image reader can.
        svgRenderer = SvgRenderer::create();
        // An SVG that is not animated leaves `attributes` at 0 and so falls through to the still
        // road below.
        if (svgRenderer && svgRenderer->loadFile(path) && svgRenderer->animated()) {
            attributes |= AnimatedSvg;
            image = QImage(svgRenderer->defaultSize(), QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds uninitialised memory, so it is cleared before the drawing is laid
            // over it.
            image.fill(Qt::transparent);
            QPainter painter(&image);
            svgRenderer->render(&painter, QString(), QRectF());
        }
    } else if ((format == QLatin1String("gif") || format == QLatin1String("mng")) && frameCount != 1) {
        // A count of 0 means the reader could not tell, so such a file is tried as a movie too;
        // only an exact 1 goes straight to the still road.
        movie = new QMovie(path, QByteArray());
        movie->setFormat(format.toLatin1());
        if (movie->isValid()) {
            attributes |= ValidMovie;
            if (movie->jumpToFrame(0))
                image = movie->currentImage();
        }
    }

    // No bit set means that neither road above took the file, which includes a movie that proved
    // invalid.
    if (attributes == 0) {
        if (format == QLatin1String("ico")) {
            // Decodes each image of the icon to find the widest. Widths 16, 48, 32 give index 1;
            // on a tie the earlier one stays, since only a greater width replaces it. A failed
            // jump ends the search with the best so far.
            int best = 0;
            int bestWidth = reader.read().width();
            for (int i = 1; i < frameCount; ++i) {
                if (!reader.jumpToNextImage())
                    break;
                const int width = reader.read().width();
                if (width > bestWidth) {
                    bestWidth = width;
                    best = i;
                }
            }
            icoIndex = best;
            // The search has moved the reader on, so it must go back before the final read.
            reader.jumpToImage(best);
        }
        // The reader already turns a JPEG upright; our own turn replaces it, never adds to it.
        const bool orient = autoRotate && ExifReader::isJpegFormat(format)
                            && exif->readFile(path) && exif->info().Orientation >= 1
                            && exif->info().Orientation <= 8;
        // Has to come before the read, which is when the reader would turn the picture. The EXIF
        // data is read only for a JPEG with `autoRotate` on; an orientation outside 1 to 8 leaves
        // the reader's own setting alone.
        if (orient)
            reader.setAutoTransform(false);
        image = PictureRead::read(reader).image;
        if (orient && !image.isNull())
            exif->applyOrientation(image);
    }

    delete movie;
    movie = nullptr;
    svgRenderer.reset();
    if (image.isNull()) {
        format.clear();
        frameCount = 0;
    }
    // Stays the last write: the release store pairs with the acquire loads elsewhere, so a thread
    // that sees true also sees all fields written above.
    ready.store(true, std::memory_order_release);
}

QImage ImageWrapper::currentImage() const
{
    // A null image therefore covers a zero key, an unfinished load and a failed decode alike.
    if (key == 0 || !ready.load(std::memory_order_acquire))
        return QImage();
    if ((attributes & ValidMovie) && movie)
        return movie->currentImage();
    return image;
}

void ImageWrapper::nextFrame()
{
    if (!ready.load(std::memory_order_acquire))
        return;
    if (movie) {
        if (movie->state() == QMovie::Paused)
            movie->jumpToNextFrame();
        else if (movie->state() == QMovie::Running)
            movie->setPaused(true);
        return;
    }
    if (frameCount <= 1 || format != QLatin1String("ico"))
        return;
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    // `icoIndex` names the image shown. With three images and index 1, the reader jumps to 1,
    // steps to 2 and the index becomes 2; the next call finds nothing after 2 and wraps to 0.
    const int i = icoIndex;
    icoIndex = i + 1;
    if (!reader.jumpToImage(i) || !reader.jumpToNextImage()) {
        icoIndex = 0;
        reader.jumpToImage(0);
    }
    if (reader.read(&image)) {
        // The cached text holds the size of the previous icon image.
        attributeCache.clear();
        emit frameUpdated();
    }
}

void ImageWrapper::setPaused(bool paused)
{
    if (movie)
        movie->setPaused(paused);
}

void ImageWrapper::togglePaused()
{
    if (!movie)
        return;
    if (movie->state() == QMovie::Paused)
        movie->setPaused(false);
    else if (movie->state() == QMovie::Running)
        movie->setPaused(true);
}

void ImageWrapper::updateSvgImage()
{
    if (!svgRenderer)
        return;
    image = QImage(image.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svgRenderer->render(&painter, QString(), QRectF());
    // Painting must end before the signal, so that receivers get finished pixels.
    painter.end();
    emit animationUpdated();
}

// Gives an empty string for an empty path or a vanished file; attributeText() relies on this to
// decide whether a line break must come first.
QString ImageWrapper::fileLines(const QString &filePath) const
{
    const QFileInfo info(filePath);
    if (filePath.isEmpty() || !info.exists())
        return QString();
    // Many Linux file systems keep no birth time.
    const QDateTime created = info.birthTime().isValid() ? info.birthTime() : info.lastModified();
    return tr("File name: %1").arg(info.fileName()) + QStringLiteral("<br>")
           + tr("File size: %1 (%2 bytes)").arg(sizeText(info.size())).arg(info.size())
           + QStringLiteral("<br>")
           + tr("Created time: %1").arg(created.toString(tr("yyyy-MM-dd, hh:mm:ss")));
}

QString ImageWrapper::attributeText()
{
    if (!ready.load(std::memory_order_acquire))
        return fileLines(requestedPath); // the load still owns the fields; nothing is cached
    if (!attributeCache.isEmpty())
        return attributeCache;

    QString text = fileLines(path);
    const bool exists = !path.isEmpty() && QFileInfo::exists(path);
    const QImage picture = currentImage();
    if (!picture.isNull()) {
        if (!text.isEmpty())
            text += QStringLiteral("<br>");
        if (!format.isEmpty())
            text += tr("Image format: %1").arg(format);
        // Reduces the size to its ratio: 1920 x 1080 has the divisor 120 and gives 16:9. The
        // picture is not null here, so the divisor cannot be 0.
        const int divisor = std::gcd(picture.width(), picture.height());
        text += QStringLiteral("<br>")
                + tr("Image size: %1 x %2 (%3)")
                      .arg(picture.width())
                      .arg(picture.height())
                      .arg(QStringLiteral("%1:%2").arg(picture.width() / divisor).arg(picture.height() / divisor));
        if (exists && frameCount > 1)
            text += QStringLiteral("<br>") + tr("Frame count: %1").arg(frameCount);
        // Reads the file again, since load() skips the EXIF data when `autoRotate` is off.
        if (ExifReader::isJpegFormat(format) && exif->readFile(path))
            text += exifLines();
    }
    attributeCache = text;
    return text;
}

QString ImageWrapper::exifLines() const
{
    QString text;
    auto line = [&text](const QString &s) { text += QStringLiteral("<br>") + s; };
    // The quality does not depend on parsed EXIF data, so a JPEG without any can still get this
    // line.
    if ((exif->flags() & ExifReader::MarkersWalked) && exif->quality() != -1)
        line(tr("JPEG Quality: %1").arg(exif->quality()));
    if (!(exif->flags() & ExifReader::ExifParsed))
        return text;
    const ExifInfo &i = exif->info();
    // Trimming makes a field of blanks count as empty, so its line is left out.
    auto utf8 = [](const QByteArray &bytes) { return QString::fromUtf8(bytes).trimmed(); };
    // Orientation 1 means upright and is not worth a line.
    if (i.Orientation >= 2 && i.Orientation <= 8)
        line(tr("Orientation: %1").arg(exif->orientationText()));
    if (!utf8(i.Software).isEmpty())
        line(tr("Software: %1").arg(utf8(i.Software)));
    if (!utf8(i.Make).isEmpty())
        line(tr("Camera make: %1").arg(utf8(i.Make)));
    if (!utf8(i.Model).isEmpty())
        line(tr("Camera model: %1").arg(utf8(i.Model)));
    if (!utf8(i.DateTimeOriginal).isEmpty())
        line(tr("Original date/time: %1").arg(exif->dateTimeOriginalText()));
    if (i.FNumber != 0)
        line(tr("F-stop: f/%1").arg(i.FNumber, 0, 'f', 1));
    // Times below one second are shown as a fraction: 0.25 becomes 1/4 s. Zero counts as absent,
    // which also keeps it out of the division.
    if (i.ExposureTime >= 1)
        line(tr("Exposure time: %1 s").arg(i.ExposureTime, 0, 'g', -1));
    else if (i.ExposureTime != 0)
        line(tr("Exposure time: 1/%1 s").arg(qint64(1 / i.ExposureTime)));
    if (i.ISOSpeedRatings != 0)
        line(tr("ISO speed: ISO-%1").arg(i.ISOSpeedRatings));
    if (i.ExposureBiasValue != 0)
        line(tr("Exposure bias: %1 EV").arg(i.ExposureBiasValue, 0, 'g', -1));
    if (i.FocalLength != 0)
        line(tr("Lens focal length: %1 mm").arg(i.FocalLength, 0, 'g', -1));
    if (i.MeteringMode >= 1 && i.MeteringMode <= 6)
        line(tr("Metering mode: %1").arg(exif->meteringModeText()));
    if (i.SubjectDistance != 0)
        line(tr("Subject distance: %1 m").arg(i.SubjectDistance, 0, 'g', -1));
    // Zero is a real reading here, flash not fired, so absence cannot be tested with 0 as above;
    // 64 is the value that drops the line.
    if (i.Flash != 64)
        line(tr("Flash mode: %1").arg(exif->flashText()));
    if (i.LightSource >= 1 && i.LightSource <= 24)
        line(tr("Light source: %1").arg(exif->lightSourceText()));
    if (i.ExposureProgram >= 1 && i.ExposureProgram <= 8)
        line(tr("Exposure program: %1").arg(exif->exposureProgramText()));
    // Zero is valid for white balance, as it is for the altitude reference below, so both are
    // tested against their two legal values.
    if (i.WhiteBalance == 0 || i.WhiteBalance == 1)
        line(tr("White balance: %1").arg(exif->whiteBalanceText()));
    if (i.GPSLatitude.ref != 0)
        line(tr("GPS Latitude: %1").arg(exif->latitudeText()));
    if (i.GPSLongitude.ref != 0)
        line(tr("GPS Longitude: %1").arg(exif->longitudeText()));
    if (i.GPSAltitudeRef == 0 || i.GPSAltitudeRef == 1)
        line(tr("GPS Altitude: %1").arg(exif->altitudeText()));
    return text;
}
