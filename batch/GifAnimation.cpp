#include "GifAnimation.h"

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
constexpr int kResizeShare = 30;
const char kLoopBlock[] = "NETSCAPE2.0";
constexpr int kLoopBlockSize = 11;

bool closeReader(GifFileType *gif)
{
    int error = 0;
    return DGifCloseFile(gif, &error) == GIF_OK;
}

int writeToDevice(GifFileType *gif, const GifByteType *data, int length)
{
    auto *device = static_cast<QIODevice *>(gif->UserData);
    return int(device->write(reinterpret_cast<const char *>(data), length));
}

// Decodes one saved image into frame; false when the file cannot give it.
bool decodeFrame(const GifFileType *gif, int index, GifAnimation &animation, GifFrame &frame)
{
    const SavedImage &saved = gif->SavedImages[index];
    for (int b = 0; b < saved.ExtensionBlockCount; ++b) {
        const ExtensionBlock &block = saved.ExtensionBlocks[b];
        if (block.Function == GRAPHICS_EXT_FUNC_CODE) {
            GraphicsControlBlock gcb;
            if (DGifExtensionToGCB(size_t(block.ByteCount), block.Bytes, &gcb) != GIF_OK)
                return false;
            frame.transparentIndex = gcb.TransparentColor;
            frame.delayMs = gcb.DelayTime * 10;
            frame.disposal = gcb.DisposalMode;
        } else if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount >= kLoopBlockSize
                   && std::memcmp(block.Bytes, kLoopBlock, kLoopBlockSize) == 0
                   && b + 1 < saved.ExtensionBlockCount && saved.ExtensionBlocks[b + 1].ByteCount >= 3) {
            const GifByteType *loop = saved.ExtensionBlocks[b + 1].Bytes;
            animation.loopCount = loop[1] + 256 * loop[2];
            ++b;
        } else {
            while (b + 1 < saved.ExtensionBlockCount && saved.ExtensionBlocks[b + 1].Function == CONTINUE_EXT_FUNC_CODE)
                ++b;
        }
    }
    const ColorMapObject *map = saved.ImageDesc.ColorMap ? saved.ImageDesc.ColorMap : gif->SColorMap;
    if (!map || !saved.RasterBits)
        return false;
    const GifImageDesc &desc = saved.ImageDesc;
    frame.left = desc.Left;
    frame.top = desc.Top;
    frame.interlace = desc.Interlace;
    // Only the part on the logical screen is kept.
    frame.width = qMax(0, qMin(desc.Width, gif->SWidth - desc.Left));
    frame.height = qMax(0, qMin(desc.Height, gif->SHeight - desc.Top));
    if (frame.width == 0 || frame.height == 0)
        return true;
    frame.image = QImage(frame.width, frame.height, QImage::Format_ARGB32);
    if (frame.image.isNull())
        return false;
    for (int y = 0; y < frame.height; ++y) {
        const GifByteType *row = saved.RasterBits + qint64(y) * desc.Width;
        QRgb *out = reinterpret_cast<QRgb *>(frame.image.scanLine(y));
        for (int x = 0; x < frame.width; ++x) {
            const int m = row[x];
            // An index past the table has no colour: transparent.
            if (m >= map->ColorCount) {
                out[x] = 0;
                continue;
            }
            const GifColorType &c = map->Colors[m];
            if (m == frame.transparentIndex) {
                frame.transparentColor = QColor(c.Red, c.Green, c.Blue);
                out[x] = qRgba(c.Red, c.Green, c.Blue, 0);
            } else {
                out[x] = qRgba(c.Red, c.Green, c.Blue, 255);
            }
        }
    }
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
    for (const GifFrame &frame : source.frames) {
        GifFrame copy = frame;
        copy.image = QImage();
        destination.frames.append(copy);
    }
}

bool readGif(const QString &path, int mode, GifAnimation &animation)
{
    int error = 0;
    GifFileType *gif = DGifOpenFileName(QFile::encodeName(path).constData(), &error);
    if (!gif) {
        qDebug() << "open error:" << GifErrorString(error);
        return false;
    }
    if (qint64(gif->SWidth) * gif->SHeight > kMaxDecodedPixels || DGifSlurp(gif) != GIF_OK) {
        qDebug() << "gif slurp error.";
        closeReader(gif);
        return false;
    }
    animation.width = gif->SWidth;
    animation.height = gif->SHeight;
    animation.colorResolution = gif->SColorResolution;
    animation.frameCount = gif->ImageCount;
    animation.backgroundIndex = gif->SBackGroundColor;
    if (gif->SColorMap && gif->SBackGroundColor < gif->SColorMap->ColorCount) {
        const GifColorType &c = gif->SColorMap->Colors[gif->SBackGroundColor];
        animation.backgroundColor = QColor(c.Red, c.Green, c.Blue);
    }
    if (gif->ImageCount <= 0) {
        closeReader(gif);
        return false;
    }
    const int count = gif->ImageCount;
    int wanted = -1;
    if (mode == 0)
        wanted = 0;
    else if (mode == -1)
        wanted = count - 1;
    else if (mode == -2)
        wanted = count / 2;

    qint64 decoded = 0;
    for (int i = 0; i < count; ++i) {
        // One frame: the first is read for its loop block, then the wanted one.
        if (wanted > 0 && i != 0 && i != wanted)
            continue;
        GifFrame frame;
        decoded += qint64(qMin<int>(gif->SavedImages[i].ImageDesc.Width, gif->SWidth))
                   * qMin<int>(gif->SavedImages[i].ImageDesc.Height, gif->SHeight);
        if (decoded > kMaxDecodedPixels || !decodeFrame(gif, i, animation, frame)) {
            closeReader(gif);
            return false;
        }
        if (wanted < 0 || i == wanted)
            animation.frames.append(frame);
        if (wanted >= 0 && i == wanted)
            break;
    }
    return closeReader(gif);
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
    auto fail = [&] {
        EGifCloseFile(gif, &error);
        file.cancelWriting();
        return false;
    };
    gif->SWidth = animation.width;
    gif->SHeight = animation.height;
    gif->SColorResolution = animation.colorResolution;
    gif->SBackGroundColor = qBound(0, animation.backgroundIndex, kTableSize - 1);
    gif->SColorMap = nullptr;

    const int n = animation.frames.size();
    for (int k = 0; k < n; ++k) {
        const GifFrame &frame = animation.frames[k];
        SavedImage *saved = GifMakeSavedImage(gif, nullptr);
        if (!saved)
            return fail();
        const int w = qMax(0, frame.width), h = qMax(0, frame.height);
        saved->ImageDesc.Left = frame.left;
        saved->ImageDesc.Top = frame.top;
        saved->ImageDesc.Width = w;
        saved->ImageDesc.Height = h;
        saved->ImageDesc.Interlace = frame.interlace;
        saved->ImageDesc.ColorMap = GifMakeMapObject(kTableSize, nullptr);
        saved->RasterBits = static_cast<GifByteType *>(std::calloc(size_t(qMax<qint64>(1, qint64(w) * h)), 1));
        if (!saved->ImageDesc.ColorMap || !saved->RasterBits)
            return fail();
        std::memset(saved->ImageDesc.ColorMap->Colors, 0, sizeof(GifColorType) * kTableSize);

        // The image as the frame's rectangle; anything beyond it is transparent.
        const QImage argb = frame.image.convertToFormat(QImage::Format_ARGB32).copy(0, 0, w, h);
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
        QVector<bool> used(kTableSize, false);
        for (int y = 0; y < h; ++y) {
            const uchar *row = indexed.constScanLine(y);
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
        gcb.DelayTime = frame.delayMs / 10;
        gcb.TransparentColor = t;
        if (EGifGCBToSavedExtension(&gcb, gif, k) != GIF_OK)
            return fail();
        if (k == 0) {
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
        if (callback && !callback((100 - startPercent) * (k + 1) / n + startPercent, 100))
            return fail();
    }
    // EGifSpew closes the giflib handle itself.
    if (EGifSpew(gif) != GIF_OK) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool writeGifResized(const QString &path, const GifAnimation &animation, const QSize &size,
                     const GifProgressCallback &callback)
{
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
        const int dx = (tw - source.width) / 2, dy = (th - source.height) / 2;
        QImage canvas(tw, th, QImage::Format_ARGB32);
        canvas.fill(Qt::transparent);
        const QRect from(dx < 0 ? -dx : 0, dy < 0 ? -dy : 0, dx < 0 ? tw : source.width, dy < 0 ? th : source.height);
        {
            QPainter painter(&canvas);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.drawImage(QRect(QPoint(qMax(dx, 0), qMax(dy, 0)), from.size()), source.image, from);
        }
        frame.image = canvas;
        frame.left = 0;
        frame.top = 0;
        frame.width = tw;
        frame.height = th;
        if (callback && !callback(kResizeShare * k / n, 100))
            return false;
    }
    return writeGif(path, work, kResizeShare, callback);
}
