// The picture workers: rotation, format conversion and scaling. Each plans every item in
// list order first, then BatchImageRun works several items at once.
#include "BatchImageRun.h"
#include "BatchSource.h"
#include "BatchText.h"
#include "CBatchProcess.h"
#include "GifAnimation.h"
#include "QImageEx.h"
#include "WriteFailure.h"

#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>
#include <QSet>
#include <QtDebug>

namespace {

// Rotates, converts and scales the selected pictures on the batch thread, and holds the reading,
// naming and saving helpers that the crop worker uses too. A worker copies m_images, fixes the
// targets in list order and builds one closure per picture, which BatchImageRun executes. A
// closure reads through readBatchSource, changes the picture and ends in batchSaveResult, whose
// temporary file the run puts in place later; animated GIFs are instead written straight to their
// target when scaled. Failures travel back as a BatchItemResult and become messages in the run's
// callback.
constexpr qint64 kMaxScaledPixels = qint64(1) << 30;

// The two negative values are conditions on the shape, not angles. With -90 a 400x300 picture is
// turned by 90 and a 300x400 one is left alone; -180 does the reverse. Square pictures stay as
// they are in both cases, and other values pass through unchanged.
int effectiveAngle(int angle, const QSize &size)
{
    if (angle == -90)
        return size.width() > size.height() ? 90 : 0;
    if (angle == -180)
        return size.height() > size.width() ? 90 : 0;
    return angle;
}

// Frames scaled by (sx, sy) pixels per source pixel; a frame that cannot be scaled is left out.
GifAnimation scaledAnimation(const GifAnimation &source, QSize canvas, double fx, double fy, bool percent)
{
    GifAnimation out;
    out.width = canvas.width();
    out.height = canvas.height();
    out.colorResolution = source.colorResolution;
    out.loopCount = source.loopCount;
    out.frameCount = source.frameCount;
    out.backgroundIndex = source.backgroundIndex;
    for (int i = 0; i < source.frameCount && i < source.frames.size(); ++i) {
        const GifFrame &frame = source.frames[i];
        // In percent mode fx is a percentage, so 200 pixels at 50 become 100. Otherwise fx is a
        // divisor, source pixels per output pixel, so 200 pixels at 4 become 50. The lower bound
        // of 1 keeps small frames from vanishing.
        const int w = qMax(1, int(percent ? qint64(frame.width) * fx / 100 : frame.width / fx));
        const int h = qMax(1, int(percent ? qint64(frame.height) * fy / 100 : frame.height / fy));
        const QImage image = frame.image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        if (image.isNull()) {
            // The count was copied from the source, so it has to shrink with each frame that is
            // left out.
            --out.frameCount;
            continue;
        }
        GifFrame copy = frame;
        copy.image = image;
        copy.width = w;
        copy.height = h;
        // Offsets scale by the same factor as the frame, so a partial frame keeps its place on the
        // canvas. Unlike the sizes they may become 0.
        copy.left = int(percent ? qint64(frame.left) * fx / 100 : frame.left / fx);
        copy.top = int(percent ? qint64(frame.top) * fy / 100 : frame.top / fy);
        out.frames.append(copy);
    }
    return out;
}

} // namespace

void CBatchProcess::batchProcessRotate(const QVariantMap &parameters)
{
    const QStringList images = m_images;
    const int total = images.size();
    const QString destDir = parameters.value(QStringLiteral("destDir")).toString();
    const bool isSourceDir = parameters.value(QStringLiteral("isSourceDir")).toBool();
    const bool isOverwrite = parameters.value(QStringLiteral("isOverwrite")).toBool();
    const int angle = parameters.value(QStringLiteral("angle")).toInt();
    const QString label = batchText("IDS_LABEL_ROTATE", "Rotate");
    progress(0, total);

    QSet<QString> taken;
    QVector<BatchImageRun::Item> items;
    for (int i = 0; i < total; ++i) {
        const QString source = images[i];
        const QFileInfo info(source);
        if (info.fileName().isEmpty())
            continue;
        // Beside the source means each picture's own folder, so a selection from several folders
        // stays apart.
        const QString folder = isSourceDir ? info.path() : destDir;
        const QString target = plannedTarget(info, folder, !isSourceDir || isOverwrite, label, true, taken);
        // Captured by value, because source and target end with this pass of the loop while the
        // closure runs later.
        items.append({i, [source, target, angle](BatchItemProgress &state) {
                          QImageEx image = readBatchSource(source, state);
                          if (image.isNull())
                              return batchReadFailure(source, image);
                          state.stage = 1;
                          const int turn = effectiveAngle(angle, image.size());
                          if (turn != 0) {
                              QImageEx turned = image.rotated(turn, 0);
                              // The turned picture is a new object, so the progress callback and
                              // its state are carried over for the save that follows.
                              turned.progressFunc = image.progressFunc;
                              turned.progressUser = image.progressUser;
                              image = turned;
                          }
                          state.stage = 2;
                          if (image.isNull())
                              return batchResult(BatchItemResult::Failed);
                          return batchSaveResult(image, target, nullptr, -1, state);
                      }});
    }
    runPictureItems(items, images, batchText("IDS_ROTATE_FAILED", "Rotate file failed:"),
                    batchText("IDS_BATCH_ROTATE_SUCCESS", "Rotate file success:"));
}

// Shared by the rotate and crop workers. The index given to the callback is a position in images,
// not in items. A run that did not finish sends neither the closing progress nor the success text,
// and a single failure is enough to withhold the success text.
void CBatchProcess::runPictureItems(const QVector<BatchImageRun::Item> &items, const QStringList &images,
                                    const QString &failedText, const QString &successText)
{
    const int total = images.size();
    BatchImageRun run(this, total, false);
    const bool finished = run.run(items, [&](int index, const BatchItemResult &r) {
        if (r.kind != BatchItemResult::Done)
            emit notifyShowMessage(batchFailureMessage(failedText, images[index], r));
    });
    if (!finished)
        return;
    // Closes the progress display even when the last picture was unreadable.
    progress(total, total);
    if (run.failures() == 0)
        emit notifyShowMessage(successText);
}

void CBatchProcess::batchProcessTransform(const QString &destDir, const QString &format, int quality)
{
    qDebug() << "CBatchProcess::batchProcessTransform()";
    const QStringList images = m_images;
    const int total = images.size();
    progress(0, total);
    const QByteArray writerFormat = format.toLatin1();
    // The page offers the kinds in capitals; file names take the usual lower-case suffix.
    const QString suffix = format.toLower();

    QStringList baseNames;
    QSet<QString> taken;
    QVector<BatchImageRun::Item> items;
    for (int i = 0; i < total; ++i) {
        const QString source = images[i];
        const QFileInfo info(source);
        const QString base = info.baseName();
        if (base.isEmpty())
            continue;
        // Counts earlier sources with the same base name, since different suffixes now meet in one
        // format: a.png and a.bmp converted to jpg become a.jpg and a(1).jpg. baseName stops at
        // the first dot, so a.x.png counts as a as well.
        const int n = int(baseNames.count(base));
        baseNames.append(base);
        QString target = n == 0 ? QStringLiteral("%1/%2.%3").arg(destDir, base, suffix)
                                : QStringLiteral("%1/%2(%3).%4").arg(destDir, base).arg(n).arg(suffix);
        qDebug() << "src:" + source + ", dest:" + target;
        // Converting a picture onto itself would replace the source: that item fails.
        if (target == source || QFileInfo(target).canonicalFilePath() == info.canonicalFilePath()) {
            items.append({i, [](BatchItemProgress &) { return batchResult(BatchItemResult::Failed); }});
            continue;
        }
        // Comes after the self-conversion test, so converting a picture onto itself fails even
        // when unique names are on.
        if (m_useUniqueNames)
            target = uniqueName(target, taken);
        const bool whiten = info.suffix().toLower() == QLatin1String("png")
                            && QFileInfo(target).suffix().toLower() == QLatin1String("jpg");
        items.append({i, [source, target, writerFormat, quality, whiten](BatchItemProgress &state) {
                          QImageEx image = readBatchSource(source, state);
                          if (image.isNull())
                              return batchReadFailure(source, image);
                          // Fully transparent areas come out white rather than black.
                          if (whiten && image.format() == QImage::Format_ARGB32) {
                              for (int y = 0; y < image.height(); ++y) {
                                  QRgb *row = reinterpret_cast<QRgb *>(image.scanLineEx(y));
                                  for (int x = 0; x < image.width(); ++x) {
                                      if (qAlpha(row[x]) == 0)
                                          row[x] = qRgba(255, 255, 255, 0);
                                  }
                              }
                          }
                          state.stage = 2;
                          return batchSaveResult(image, target, writerFormat.constData(), quality, state);
                      }});
    }
    BatchImageRun run(this, total, true);
    const bool finished = run.run(items, [&](int index, const BatchItemResult &r) {
        if (r.kind != BatchItemResult::Done)
            emit notifyShowMessage(
                batchFailureMessage(batchText("IDS_TRANSFORM_FAILED", "Transform file failed:"), images[index], r));
    });
    if (finished && run.failures() == 0)
        emit notifyShowMessage(batchText("IDS_BATCH_TRANSFORM_SUCCESS", "The pictures were converted."));
}

namespace {

// What one scaling item needs; percent or pixel mode.
struct ZoomSettings
{
    bool pixelMode = false;
    int width = 0;
    int height = 0;
    bool keepRatio = false;
    bool forceAmplify = false;
};

// Scales one still picture, testing the size limit before and after decoding. In pixel mode the
// requested size is a box that the picture may be fitted into; in percent mode the two sides scale
// independently.
BatchItemResult zoomStill(const QString &source, const QString &target, const ZoomSettings &z, BatchItemProgress &state)
{
    // The header alone tells most sizes, so a refused picture is never decoded.
    const QSize announced = QImageReader(source).size();
    auto percentSize = [&](const QSize &s) {
        // Multiplies in 64 bits before dividing: 300 pixels at 50 give 15000 / 100 = 150.
        // Fractions are cut off.
        return QSize(int(double(qint64(s.width()) * z.width) / 100), int(double(qint64(s.height()) * z.height) / 100));
    };
    auto refused = [&](const QSize &s) {
        const QSize checked = z.pixelMode ? s : percentSize(s);
        // The limit is 2^30 pixels, and exactly 32768x32768 still passes. In percent mode
        // 20000x20000 at 200 would be 40000x40000, or 1.6 billion pixels, and is refused.
        return qint64(checked.width()) * checked.height() > kMaxScaledPixels;
    };
    if (announced.isValid() && refused(announced))
        return batchResult(BatchItemResult::SizeRefused);

    QImageEx image = readBatchSource(source, state);
    if (image.isNull())
        return batchReadFailure(source, image);
    state.stage = 1;
    // Repeated for pictures whose header gave no size; their dimensions are known just after
    // decoding.
    if (refused(image.size()))
        return batchResult(BatchItemResult::SizeRefused);
    QSize size = percentSize(image.size());
    Qt::AspectRatioMode aspect = Qt::IgnoreAspectRatio;
    if (z.pixelMode) {
        // A picture smaller than the box on both sides keeps its size unless enlarging is forced.
        // One side reaching the box is enough to scale: 800x600 into 1000x500 is fitted by its
        // height when the ratio is kept.
        const bool scale = image.width() >= z.width || image.height() >= z.height || z.forceAmplify;
        size = scale ? QSize(z.width, z.height) : image.size();
        aspect = z.keepRatio ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio;
    }
    QImageEx scaled = image.scaled(size.width(), size.height(), aspect, Qt::FastTransformation);
    // Releases the source pixels before encoding, so that a large source and its scaled copy are
    // not both held during the save.
    image = QImageEx();
    state.stage = 2;
    if (scaled.isNull())
        return batchResult(BatchItemResult::Failed);
    // The scaled picture is a separate object and needs its own link to the item's progress. The
    // state must outlive it, as a bare pointer is stored.
    scaled.progressFunc = batchImageProgressCallback;
    scaled.progressUser = &state;
    return batchSaveResult(scaled, target, nullptr, -1, state);
}

// Scales a GIF frame by frame and writes it directly to the target, so the result carries no
// pending file. A failed read or write answers EndRun, where a still picture would answer Failed.
BatchItemResult zoomAnimation(const QString &source, const QString &target, const ZoomSettings &z,
                              const BatchItemProgress &state)
{
    GifAnimation animation;
    if (!readGif(source, -3, animation))
        return batchResult(BatchItemResult::EndRun);
    GifAnimation out;
    if (!z.pixelMode) {
        const QSize canvas(qMax(1, int(qint64(z.width) * animation.width / 100)),
                           qMax(1, int(qint64(z.height) * animation.height / 100)));
        out = scaledAnimation(animation, canvas, z.width, z.height, true);
    } else if (animation.width >= z.width || animation.height >= z.height || z.forceAmplify) {
        // Source pixels per output pixel, the divisor that scaledAnimation expects when percent is
        // false.
        float fx = float(animation.width) / z.width;
        float fy = float(animation.height) / z.height;
        QSize canvas(z.width, z.height);
        if (z.keepRatio) {
            // The side that must shrink more sets the factor for both. A 400x200 animation in a
            // 100x100 box has fx 4 and fy 2, so the canvas becomes 100x50 and fy becomes 4;
            // 200x400 gives 50x100 in the other branch.
            if (double(animation.width) / z.width > double(animation.height) / z.height) {
                canvas = QSize(z.width, qMax(1, int(animation.height / fx)));
                fy = fx;
            } else {
                canvas = QSize(qMax(1, int(animation.width / fy)), z.height);
                fx = fy;
            }
        }
        out = scaledAnimation(animation, canvas, fx, fy, false);
    } else {
        out = animation;
    }
    // A stop cancels the write, so no animation appears after it.
    const std::atomic<bool> *stop = state.stop;
    if (!writeGifResized(target, out, QSize(), [stop](int, int) { return !(stop && stop->load()); }))
        return batchResult(stop && stop->load() ? BatchItemResult::Failed : BatchItemResult::EndRun);
    qDebug() << "Qimage To Gif over.";
    return batchResult(BatchItemResult::Done);
}

} // namespace

void CBatchProcess::batchProcessZoom(const QString &destDir, int widthPercent, int heightPercent, bool overwrite)
{
    qDebug() << "CBatchProcess::batchProcessZoom()";
    runZoom(destDir, false, widthPercent, heightPercent, false, false, overwrite);
}

void CBatchProcess::batchProcessZoom(const QString &destDir, int width, int height, bool keepRatio, bool forceAmplify,
                                     bool overwrite)
{
    qDebug() << "CBatchProcess::batchProcessZoom(more)";
    runZoom(destDir, true, width, height, keepRatio, forceAmplify, overwrite);
}

// Common path of both batchProcessZoom overloads; pixelMode decides whether width and height are
// pixels or percentages. Unlike rotation, it plans targets with gifAsJpeg false, so a GIF keeps
// its suffix and its frames.
void CBatchProcess::runZoom(const QString &destDir, bool pixelMode, int width, int height, bool keepRatio,
                            bool forceAmplify, bool overwrite)
{
    ZoomSettings z;
    z.pixelMode = pixelMode;
    z.width = width;
    z.height = height;
    z.keepRatio = keepRatio;
    z.forceAmplify = forceAmplify;
    const QStringList images = m_images;
    const int total = images.size();
    progress(0, total);
    const QString label = batchText("IDS_LABEL_SCALE", "Scale");

    QSet<QString> taken;
    QVector<BatchImageRun::Item> items;
    for (int i = 0; i < total; ++i) {
        const QString source = images[i];
        const QFileInfo info(source);
        if (info.fileName().isEmpty())
            continue;
        const bool animation = info.suffix().toLower() == QLatin1String("gif");
        const QString target = plannedTarget(info, destDir, overwrite, label, false, taken);
        items.append({i, [source, target, z, animation](BatchItemProgress &state) {
                          return animation ? zoomAnimation(source, target, z, state) : zoomStill(source, target, z, state);
                      }});
    }
    BatchImageRun run(this, total, false);
    const QString failed = batchText("IDS_SCALE_FAILED", "Scale file failed:");
    const bool finished = run.run(items, [&](int index, const BatchItemResult &r) {
        switch (r.kind) {
        case BatchItemResult::Done:
            break;
        case BatchItemResult::Failed:
            emit notifyShowMessage(batchFailureMessage(failed, images[index], r));
            break;
        case BatchItemResult::SizeRefused:
            emit notifyShowMessage(
                batchText("IDS_MAX_IMAGE_SIZE", "Scaled image size over 32K*32K, src file : ") + images[index]);
            break;
        // Closes the progress display from inside the callback, before the message is sent.
        case BatchItemResult::EndRun:
            progress(total, total);
            emit notifyShowMessage(failed + images[index]);
            break;
        }
    });
    if (!finished)
        return;
    progress(total, total);
    if (run.failures() == 0)
        emit notifyShowMessage(batchText("IDS_BATCH_ZOOM_SUCCESS", "Scale file success:"));
}

bool isBatchNativeKind(const QString &suffix)
{
    // Built once on first use, which the language makes thread-safe, and just read afterwards, so
    // items working at the same time can share it.
    static const QStringList kinds{QStringLiteral("pnd"), QStringLiteral("pvd"), QStringLiteral("pvt"),
                                   QStringLiteral("aid"), QStringLiteral("ait")};
    return kinds.contains(suffix.toLower());
}

// A batch source as a picture: native documents through their preview, layered files
// through their flattened picture, the rest through the image library. Null when
// unreadable or damaged.
QImageEx readBatchSource(const QString &source, BatchItemProgress &state)
{
    QImageEx image;
    // The picture keeps a pointer to state, so state must live as long as the picture may report
    // progress.
    image.progressFunc = batchImageProgressCallback;
    image.progressUser = &state;
    const QString suffix = QFileInfo(source).suffix().toLower();
    if (isBatchNativeKind(suffix)) {
        if (QFileInfo::exists(source))
            image.load(source);
    } else if (suffix == QLatin1String("psd")) {
        QString error;
        // The assignment replaces the whole picture, so the progress link is set again below.
        image = CPsdPageBuilder::flattenedPicture(source, &error, batchKeepWaiting(state));
        if (!image.isNull()) {
            image.progressFunc = batchImageProgressCallback;
            image.progressUser = &state;
        } else {
            qDebug() << "batch: layered file unreadable" << source << error;
        }
    } else {
        image.load(source);
    }
    // A cut picture is not written out as if whole; its damage stays told.
    if (image.loadDamage() != QImageEx::NotDamaged)
        image = QImage();
    return image;
}

QString batchDamageText(const QString &source, QImageEx::LoadDamage damage)
{
    if (damage == QImageEx::NotDamaged)
        return QString();
    const QString text = damage == QImageEx::PartlyRead
        ? batchText("IDS_MSGBOX_DAMAGED_PART", "The file is damaged; only part of it could be read:")
        : batchText("IDS_MSGBOX_DAMAGED", "The file is damaged and could not be read:");
    return text + QLatin1Char(' ') + QFileInfo(source).fileName();
}

// The reason stays empty when the picture is null without recorded damage, for example when a
// native document does not exist.
BatchItemResult batchReadFailure(const QString &source, const QImageEx &read)
{
    BatchItemResult failed = batchResult(BatchItemResult::Failed);
    failed.reason = batchDamageText(source, read.loadDamage());
    return failed;
}

// The returned function answers true while work may go on. It holds the stop pointer itself, so
// the flag must outlive it. A state without a flag, as outside a run, falls back to the stop
// request of the single CBatchProcess.
CPsdPageBuilder::KeepWaiting batchKeepWaiting(const BatchItemProgress &state)
{
    if (state.stop)
        return [stop = state.stop] { return !stop->load(); };
    return [] { return !CBatchProcess::GetInstance()->stopRequested(); };
}

// The output rule of the picture workers: a layered file (and for rotation a GIF) is
// written as JPEG; beside the source a tagged copy unless plain; a native document as JPEG.
QString batchOutputPath(const QFileInfo &source, const QString &folder, bool plain, const QString &label, bool gifAsJpeg)
{
    // With the label Rotate, a.png becomes a-Rotate.png, or a.png when plain, and a.psd becomes
    // a-Rotate.jpg. Native documents return early and take no label, plain or not. baseName ends
    // at the first dot, so a.x.png and a.y.png lead to the same name here.
    QString suffix = source.suffix();
    const QString lower = suffix.toLower();
    if (lower == QLatin1String("psd") || (gifAsJpeg && lower == QLatin1String("gif")))
        suffix = QStringLiteral("jpg");
    if (isBatchNativeKind(lower))
        return QStringLiteral("%1/%2.jpg").arg(folder, source.baseName());
    return plain ? QStringLiteral("%1/%2.%3").arg(folder, source.baseName(), suffix)
                 : QStringLiteral("%1/%2-%3.%4").arg(folder, source.baseName(), label, suffix);
}

BatchItemResult batchResult(BatchItemResult::Kind kind)
{
    BatchItemResult r;
    r.kind = kind;
    return r;
}

// Encodes into a temporary file beside the target; the run puts it in place in list order,
// so a failed save leaves the target (in overwrite mode the source) as it was.
BatchItemResult batchSaveResult(const QImageEx &image, const QString &target, const char *format, int quality,
                           const BatchItemProgress &state)
{
    auto file = std::make_shared<QSaveFile>(target);
    // Unbuffered, so that a write the disk refuses fails there and then.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered) || !image.saveToDevice(file.get(), format, quality)) {
        // Noted before the cancel, while the file object still holds the error of the failed open
        // or write.
        WriteFailure::note(target, *file);
        file->cancelWriting();
        BatchItemResult failed = batchResult(BatchItemResult::Failed);
        failed.reason = batchWriteFailure(target);
        return failed;
    }
    // A QObject can be moved only from the thread it belongs to, so the worker that created the
    // file hands it over here, after its last write.
    file->moveToThread(state.reporter);
    BatchItemResult r;
    // Nothing is committed yet. If the last holder lets go of the file without a commit, QSaveFile
    // discards the temporary data and the target stays untouched.
    r.pending = file;
    return r;
}
