/*
 * Reads GIF files into frames of ARGB pixels and writes such frames back, at their own size or
 * centred on a canvas of another size. Reading walks the file twice: first to count the images,
 * then to decode the one or all that the mode asks for, with each frame clipped to the logical
 * screen. Writing reduces each frame to its own 256-colour table, collects the images in giflib's
 * memory and sends them out together at the end through a QSaveFile, so a failed or cancelled
 * write leaves the old file in place. Resizing builds new frames and passes them to the same
 * writer, sharing one progress scale.
 */
#include "GifAnimation.h"

#include "ImageLimits.h"
#include "WriteFailure.h"

#include <gif_lib.h>

#include <QFile>
#include <QPainter>
#include <QSaveFile>
#include <QVector>
#include <QtDebug>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int kTableSize = 256;
// Decoded pixels of one file, all frames together (1 GiB of ARGB).
constexpr qint64 kMaxDecodedPixels = qint64(1) << 28;
// Percent of the progress scale that belongs to resizing; writeGif covers the remaining 70.
constexpr int kResizeShare = 30;
const char kLoopBlock[] = "NETSCAPE2.0";
// The length without the string's closing zero, as the file stores the name without it.
constexpr int kLoopBlockSize = 11;

bool closeReader(GifFileType *gif)
{
    int error = 0;
    return DGifCloseFile(gif, &error) == GIF_OK;
}

int writeToDevice(GifFileType *gif, const GifByteType *data, int length)
{
    // UserData is the QSaveFile handed to EGifOpen. A short count or -1 returned here makes giflib
    // report a write error.
    auto *device = static_cast<QIODevice *>(gif->UserData);
    return int(device->write(reinterpret_cast<const char *>(data), length));
}

// What the writer was given: its images with their colour tables, pixels and extensions.
void freeSavedImages(SavedImage *images, int count)
{
    for (int i = 0; i < count; ++i) {
        GifFreeMapObject(images[i].ImageDesc.ColorMap);
        std::free(images[i].RasterBits);
        GifFreeExtensions(&images[i].ExtensionBlockCount, &images[i].ExtensionBlocks);
    }
    std::free(images);
}

// Closes the reader however a walk ends.
struct GifReader
{
    GifFileType *gif = nullptr;
    ~GifReader()
    {
        if (gif)
            closeReader(gif);
    }
};

// Rows of a frame in the order the file holds them.
QVector<int> rowOrder(int height, bool interlaced)
{
    QVector<int> order;
    order.reserve(height);
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            order.append(y);
        return order;
    }
    // Four passes: a height of 10 gives rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
    const int offsets[] = {0, 4, 2, 1};
    const int jumps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = offsets[pass]; y < height; y += jumps[pass])
            order.append(y);
    return order;
}

// The control data of the extension blocks before an image.
bool readExtension(GifFileType *gif, GifFrame &pending, GifAnimation &animation)
{
    int code = 0;
    GifByteType *block = nullptr;
    // giflib hands out each block with its length in byte 0 and its data from byte 1 on.
    if (DGifGetExtension(gif, &code, &block) != GIF_OK)
        return false;
    bool loopBlock = false;
    if (block && code == GRAPHICS_EXT_FUNC_CODE) {
        GraphicsControlBlock gcb;
        if (DGifExtensionToGCB(size_t(block[0]), block + 1, &gcb) != GIF_OK)
            return false;
        pending.transparentIndex = gcb.TransparentColor;
        // The file counts hundredths of a second, so 5 becomes 50 ms; writeGif divides by 10
        // again.
        pending.delayMs = gcb.DelayTime * 10;
        pending.disposal = gcb.DisposalMode;
    } else if (block && code == APPLICATION_EXT_FUNC_CODE && block[0] >= kLoopBlockSize) {
        loopBlock = std::memcmp(block + 1, kLoopBlock, kLoopBlockSize) == 0;
    }
    // All blocks have to be read up to the null one, or the next record would be looked for in the
    // middle of this extension.
    while (block) {
        if (DGifGetExtensionNext(gif, &block) != GIF_OK)
            return false;
        if (loopBlock && block && block[0] >= 3) {
            // After the length and an identifier byte comes the loop count, low byte first: 2 and
            // 1 give 2 + 256 = 258. Clearing loopBlock keeps later blocks from changing it.
            animation.loopCount = block[2] + 256 * block[3];
            loopBlock = false;
        }
    }
    return true;
}

// Leaves the current image's data undecoded.
bool skipImage(GifFileType *gif)
{
    int codeSize = 0;
    GifByteType *block = nullptr;
    // The compressed blocks are fetched raw and dropped. They must be consumed in full so that the
    // reader stands at the next record.
    if (DGifGetCode(gif, &codeSize, &block) != GIF_OK)
        return false;
    while (block)
        if (DGifGetCodeNext(gif, &block) != GIF_OK)
            return false;
    return true;
}

// Decodes the current image row by row, keeping the part on the logical screen.
bool decodeImage(GifFileType *gif, GifFrame &frame)
{
    const GifImageDesc &desc = gif->Image;
    // An image's own colour table goes before the file's common one; without either the indexes
    // have no meaning and decoding fails.
    const ColorMapObject *map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map)
        return false;
    frame.image = QImage(frame.width, frame.height, QImage::Format_ARGB32);
    if (frame.image.isNull())
        return false;
    // As wide as the stored image, not the clipped frame, because giflib decodes whole rows.
    QVector<GifPixelType> line(desc.Width);
    for (int y : rowOrder(desc.Height, desc.Interlace)) {
        if (DGifGetLine(gif, line.data(), desc.Width) != GIF_OK)
            return false;
        // Rows below the screen are decoded all the same, as the data is one continuous stream.
        // Interlaced rows come out of order, so a visible row may still follow.
        if (y >= frame.height)
            continue;
        QRgb *out = reinterpret_cast<QRgb *>(frame.image.scanLine(y));
        for (int x = 0; x < frame.width; ++x) {
            const int m = line[x];
            // An index past the table has no colour: transparent.
            if (m >= map->ColorCount) {
                out[x] = 0;
                continue;
            }
            const GifColorType &c = map->Colors[m];
            if (m == frame.transparentIndex) {
                // The colour is noted only when a transparent pixel occurs; otherwise
                // transparentColor stays unset, which writeGif treats as having no key colour. The
                // pixel keeps its RGB with alpha 0.
                frame.transparentColor = QColor(c.Red, c.Green, c.Blue);
                out[x] = qRgba(c.Red, c.Green, c.Blue, 0);
            } else {
                out[x] = qRgba(c.Red, c.Green, c.Blue, 255);
            }
        }
    }
    return true;
}

// Walks the file's records once. Every image's declared size is checked before its data
// is touched; the wanted ones are decoded, the rest skipped undecoded, and an image wholly
// off the logical screen is dropped. count gets the number of images in the file.
bool walkGif(const QString &path, const std::function<bool(int)> &wanted, GifAnimation &animation, int &count)
{
    int error = 0;
    GifReader reader;
    reader.gif = DGifOpenFileName(QFile::encodeName(path).constData(), &error);
    // The reader closes the handle on every return below.
    GifFileType *gif = reader.gif;
    if (!gif) {
        qDebug() << "open error:" << GifErrorString(error);
        return false;
    }
    if (gif->SWidth <= 0 || gif->SHeight <= 0) {
        qDebug() << "gif: no logical screen in" << path;
        return false;
    }
    if (!ImageLimits::allowed(gif->SWidth, gif->SHeight)) {
        qWarning().noquote() << ImageLimits::refusal(path, gif->SWidth, gif->SHeight);
        return false;
    }
    animation.width = gif->SWidth;
    animation.height = gif->SHeight;
    animation.colorResolution = gif->SColorResolution;
    animation.backgroundIndex = gif->SBackGroundColor;
    // A background index beyond the table leaves backgroundColor as it was, while the index itself
    // is kept.
    if (gif->SColorMap && gif->SBackGroundColor < gif->SColorMap->ColorCount) {
        const GifColorType &c = gif->SColorMap->Colors[gif->SBackGroundColor];
        animation.backgroundColor = QColor(c.Red, c.Green, c.Blue);
    }
    count = 0;
    qint64 decoded = 0;
    GifFrame pending;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) != GIF_OK)
            return false;
        if (type == TERMINATE_RECORD_TYPE)
            break;
        if (type == EXTENSION_RECORD_TYPE) {
            if (!readExtension(gif, pending, animation))
                return false;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(gif) != GIF_OK)
            return false;
        const GifImageDesc &desc = gif->Image;
        if (!ImageLimits::allowed(desc.Width, desc.Height)) {
            qWarning().noquote() << ImageLimits::refusal(path, desc.Width, desc.Height);
            return false;
        }
        // A control block describes the image that follows it. Its values move into this frame and
        // pending is reset, so they do not carry over to the next image, even when this one is
        // skipped.
        GifFrame frame = pending;
        pending = GifFrame();
        frame.left = desc.Left;
        frame.top = desc.Top;
        frame.interlace = desc.Interlace;
        // Cut to the screen: on a width of 100, an image 20 wide at 90 keeps 10 columns, and one
        // at 120 comes out as -20, raised to 0, and is dropped.
        frame.width = qMax(0, qMin(desc.Width, gif->SWidth - desc.Left));
        frame.height = qMax(0, qMin(desc.Height, gif->SHeight - desc.Top));
        // wanted gets the position among all images in the file, so images off the screen count
        // too.
        const bool keep = wanted(count) && frame.width > 0 && frame.height > 0;
        ++count;
        if (!keep) {
            if (!skipImage(gif))
                return false;
            continue;
        }
        // The full stored size is added, not the clipped one, and checked before decoding begins.
        decoded += qint64(desc.Width) * desc.Height;
        if (decoded > kMaxDecodedPixels || !decodeImage(gif, frame))
            return false;
        animation.frames.append(frame);
    }
    // The number of images in the file, which exceeds frames.size() when some were skipped.
    animation.frameCount = count;
    return true;
}

} // namespace

void copyGifAnimationHeader(GifAnimation &destination, const GifAnimation &source)
{
    destination.backgroundColor = source.backgroundColor;
    destination.width = source.width;
    destination.height = source.height;
    destination.colorResolution = source.colorResolution;
    destination.loopCount = source.loopCount;
    destination.frameCount = source.frameCount;
    destination.backgroundIndex = source.backgroundIndex;
    // Frames are appended with position, timing and disposal but no pixels. In an empty
    // destination they have the same indexes as in the source, which writeGifResized relies on.
    for (const GifFrame &frame : source.frames) {
        GifFrame copy = frame;
        copy.image = QImage();
        destination.frames.append(copy);
    }
}

bool readGif(const QString &path, int mode, GifAnimation &animation)
{
    // The first walk counts the images (and refuses an oversized one) without decoding.
    GifAnimation counted;
    int count = 0;
    if (!walkGif(path, [](int) { return false; }, counted, count) || count <= 0)
        return false;
    // Mode 0 reads the first image, -1 the last, -2 the middle one and any other value all. With 5
    // images, -2 picks index 2 and -1 index 4; for a count of 4, -2 also gives 2.
    int wanted = -1;
    if (mode == 0)
        wanted = 0;
    else if (mode == -1)
        wanted = count - 1;
    else if (mode == -2)
        wanted = count / 2;
    animation.frames.clear();
    if (!walkGif(path, [wanted](int i) { return wanted < 0 || i == wanted; }, animation, count))
        return false;
    // The walk can succeed with nothing kept, for instance when the one wanted image lies off the
    // screen.
    if (animation.frames.isEmpty()) {
        qWarning().noquote() << "gif: no frame to read lies on the screen of" << path;
        return false;
    }
    return true;
}

bool writeGif(const QString &path, const GifAnimation &animation, int startPercent, const GifProgressCallback &callback)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug() << "open error:" << file.errorString();
        return false;
    }
    int error = 0;
    GifFileType *gif = EGifOpen(&file, writeToDevice, &error);
    if (!gif) {
        qDebug() << "open error:" << GifErrorString(error);
        return false;
    }
    // Closing the writer frees neither the images given to it nor their extension blocks.
    auto fail = [&] {
        // The images are freed while the handle that lists them still exists; the cancelled
        // QSaveFile then leaves the target unchanged.
        GifFreeSavedImages(gif);
        EGifCloseFile(gif, &error);
        file.cancelWriting();
        return false;
    };
    gif->SWidth = animation.width;
    gif->SHeight = animation.height;
    gif->SColorResolution = animation.colorResolution;
    gif->SBackGroundColor = qBound(0, animation.backgroundIndex, kTableSize - 1);
    // No common colour table, since each frame brings its own.
    gif->SColorMap = nullptr;

    const int n = animation.frames.size();
    for (int k = 0; k < n; ++k) {
        const GifFrame &frame = animation.frames[k];
        // Adds an entry to the handle's image list. The list may move when it grows, so this
        // pointer is used within this round only.
        SavedImage *saved = GifMakeSavedImage(gif, nullptr);
        if (!saved)
            return fail();
        // A frame without pixels is written as one transparent pixel at the origin, never
        // copied from.
        const bool empty = frame.image.isNull() || frame.width <= 0 || frame.height <= 0;
        const int w = empty ? 1 : frame.width, h = empty ? 1 : frame.height;
        saved->ImageDesc.Left = empty ? 0 : frame.left;
        saved->ImageDesc.Top = empty ? 0 : frame.top;
        saved->ImageDesc.Width = w;
        saved->ImageDesc.Height = h;
        saved->ImageDesc.Interlace = frame.interlace;
        saved->ImageDesc.ColorMap = GifMakeMapObject(kTableSize, nullptr);
        saved->RasterBits = static_cast<GifByteType *>(std::calloc(size_t(qMax<qint64>(1, qint64(w) * h)), 1));
        if (!saved->ImageDesc.ColorMap || !saved->RasterBits)
            return fail();
        // The converted image may have fewer than 256 colours; the entries it does not fill stay
        // black.
        std::memset(saved->ImageDesc.ColorMap->Colors, 0, sizeof(GifColorType) * kTableSize);

        // The image as the frame's rectangle; anything beyond it is transparent.
        QImage argb(w, h, QImage::Format_ARGB32);
        if (empty)
            argb.fill(Qt::transparent);
        else
            argb = frame.image.convertToFormat(QImage::Format_ARGB32).copy(0, 0, w, h);
        if (argb.isNull())
            return fail();
        // Positions in RasterBits: clear holds the fully transparent pixels, keyed the other
        // pixels whose RGB equals the frame's transparent colour. They are collected before the
        // conversion to indexes, which may change colours.
        QVector<int> clear, keyed;
        const bool keyValid = frame.transparentColor.isValid();
        const QRgb key = frame.transparentColor.rgb() & RGB_MASK;
        for (int y = 0; y < h; ++y) {
            const QRgb *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
            for (int x = 0; x < w; ++x) {
                if (qAlpha(row[x]) == 0)
                    clear.append(y * w + x);
                else if (keyValid && (row[x] & RGB_MASK) == key)
                    keyed.append(y * w + x);
            }
        }
        const QImage indexed = argb.convertToFormat(QImage::Format_Indexed8,
                                                    Qt::AutoColor | Qt::DiffuseDither | Qt::DiffuseAlphaDither | Qt::PreferDither);
        if (indexed.isNull())
            return fail();
        // Marks the table indexes that occur in the pixels, to find a free one for transparency.
        QVector<bool> used(kTableSize, false);
        for (int y = 0; y < h; ++y) {
            const uchar *row = indexed.constScanLine(y);
            // Copied row by row because QImage pads its rows to multiples of four bytes, while
            // giflib expects them without gaps.
            std::memcpy(saved->RasterBits + qint64(y) * w, row, size_t(w));
            for (int x = 0; x < w; ++x)
                used[row[x]] = true;
        }
        const QVector<QRgb> colours = indexed.colorTable();
        for (int j = 0; j < colours.size() && j < kTableSize; ++j) {
            GifColorType &c = saved->ImageDesc.ColorMap->Colors[j];
            c.Red = GifByteType(qRed(colours[j]));
            c.Green = GifByteType(qGreen(colours[j]));
            c.Blue = GifByteType(qBlue(colours[j]));
        }
        // Chooses the transparent index. If pixels have the key colour, it is the index the first
        // of them received. Without a key colour but with clear pixels, it is the first unused
        // one: with 0 to 199 in use, 200. Otherwise the frame's own index stands. With all 256 in
        // use it becomes -1, giflib's value for no transparency, and the clear pixels keep the
        // colour they were given.
        int t = frame.transparentIndex < kTableSize ? frame.transparentIndex : -1;
        if (keyValid && !keyed.isEmpty()) {
            t = saved->RasterBits[keyed.first()];
        } else if (!keyValid && !clear.isEmpty()) {
            t = int(std::find(used.begin(), used.end(), false) - used.begin());
            if (t >= kTableSize)
                t = -1;
        }
        if (t >= 0) {
            for (int p : clear)
                saved->RasterBits[p] = GifByteType(t);
            for (int p : keyed)
                saved->RasterBits[p] = GifByteType(t);
        }
        GraphicsControlBlock gcb;
        gcb.DisposalMode = frame.disposal;
        gcb.UserInputFlag = false;
        // Whole hundredths of a second: 55 ms is stored as 5 and reads back as 50 ms.
        gcb.DelayTime = frame.delayMs / 10;
        gcb.TransparentColor = t;
        // k is also the image's index in the handle, as each round adds exactly one image.
        if (EGifGCBToSavedExtension(&gcb, gif, k) != GIF_OK)
            return fail();
        if (k == 0) {
            // The layout readExtension expects: 1, then the count with its low byte first, so 258
            // is written as 2 and 1. It goes with the first image only, as it applies to the whole
            // file.
            const unsigned char loop[3] = {1, GifByteType(animation.loopCount & 0xFF),
                                           GifByteType((animation.loopCount >> 8) & 0xFF)};
            if (GifAddExtensionBlock(&saved->ExtensionBlockCount, &saved->ExtensionBlocks, APPLICATION_EXT_FUNC_CODE,
                                     kLoopBlockSize, reinterpret_cast<unsigned char *>(const_cast<char *>(kLoopBlock)))
                    != GIF_OK
                || GifAddExtensionBlock(&saved->ExtensionBlockCount, &saved->ExtensionBlocks, CONTINUE_EXT_FUNC_CODE, 3,
                                        const_cast<unsigned char *>(loop))
                       != GIF_OK)
                return fail();
        }
        // Starting at 30 with 4 frames, the first reports 70 * 1 / 4 + 30 = 47 and the last 100. A
        // callback that returns false cancels the write.
        if (callback && !callback((100 - startPercent) * (k + 1) / n + startPercent, 100))
            return fail();
    }
    // EGifSpew closes the giflib handle itself, but leaves the images to their owner.
    SavedImage *images = gif->SavedImages;
    const int imageCount = gif->ImageCount;
    // The encoded data passes through writeToDevice here; until now the frames were only gathered
    // in memory.
    const bool spewed = EGifSpew(gif) == GIF_OK;
    freeSavedImages(images, imageCount);
    if (!spewed) {
        file.cancelWriting();
        return false;
    }
    return WriteFailure::commit(file);
}

bool writeGifResized(const QString &path, const GifAnimation &animation, const QSize &size,
                     const GifProgressCallback &callback)
{
    // An empty size means no resizing, so the frames are written as they are and the progress
    // starts at 0.
    if (size.width() <= 0 || size.height() <= 0)
        return writeGif(path, animation, 0, callback);
    const int tw = size.width(), th = size.height();
    GifAnimation work;
    copyGifAnimationHeader(work, animation);
    work.width = tw;
    work.height = th;
    const int n = animation.frames.size();
    for (int k = 0; k < n; ++k) {
        const GifFrame &source = animation.frames[k];
        GifFrame &frame = work.frames[k];
        // The frame is centred, not scaled, and its own left and top are not used. For a width of
        // 100, a source of 60 gives dx 20 and is drawn whole at 20; a source of 160 gives dx -30
        // and its columns 30 to 129 are drawn at 0.
        const int dx = (tw - source.width) / 2, dy = (th - source.height) / 2;
        QImage canvas(tw, th, QImage::Format_ARGB32);
        canvas.fill(Qt::transparent);
        const QRect from(dx < 0 ? -dx : 0, dy < 0 ? -dy : 0, dx < 0 ? tw : source.width, dy < 0 ? th : source.height);
        {
            // The inner block ends the painter before the canvas is handed to the frame.
            QPainter painter(&canvas);
            // Source mode copies the pixels with their alpha instead of blending them onto the
            // canvas.
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(QRect(QPoint(qMax(dx, 0), qMax(dy, 0)), from.size()), source.image, from);
        }
        // The canvas covers the whole new screen, so the frame moves to the origin; delay and
        // disposal stay as copied from the source.
        frame.image = canvas;
        frame.left = 0;
        frame.top = 0;
        frame.width = tw;
        frame.height = th;
        // With 3 frames this reports 0, 10 and 20, and writeGif goes on from 30. A cancel here
        // returns before any file is opened.
        if (callback && !callback(kResizeShare * k / n, 100))
            return false;
    }
    return writeGif(path, work, kResizeShare, callback);
}
