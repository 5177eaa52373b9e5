/*
 * Loads, saves, scales and turns pictures that carry a CMYK marker, a colour profile, layer
 * records and a chain of owned layers beside their pixels. Loading tries the CMYK codecs first,
 * then a page picture inside a zip container, then Qt's reader behind a file that can be stopped.
 * Saving by path or to a device ends in encode(), which picks the CMYK, PPM or Qt writer from the
 * format and the text keys. The progress hook runs through both directions, and its refusal makes
 * the load or save return false.
 */
#include "QImageEx.h"

#include "CPnLcmsManager.h"
#include "CheckedWriteDevice.h"
#include "CmykCodecs.h"
#include "ImageLimits.h"
#include "ImageUtil.h"
#include "PictureRead.h"
#include "PngDecoder.h"
#include "PpmCodec.h"
#include "WriteFailure.h"
#include "ZipEntryReader.h"

#include <KZip>

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QtDebug>

#include <cmath>
#include <functional>

namespace {

// 1 GiB. It bounds the bytes unpacked for a zip picture entry and the size of a JPEG file read
// whole into memory by load().
constexpr qint64 kMaxPictureEntry = qint64(1) << 30;
const char kNativeMimePrefix[] = "application/x-inkvane-";

// A picture file that asks the load's progress hook before each read and fails the read
// once the hook says stop: a decoder that cannot be interrupted ends at its next read.
class StoppableReadFile : public QFile
{
public:
    // The file starts at 0 percent, which load() has already reported, so the hook is first asked
    // once the position reaches another whole percent.
    StoppableReadFile(const QString &path, const std::function<bool(int)> &keepGoing)
        : QFile(path)
        , m_keepGoing(keepGoing)
    {
    }
    bool stopped() const { return m_stopped; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // Below 100: the hook hears 100 only once the picture is whole.
        constexpr int kLastReadPercent = 99;
        // For a 1000-byte file, position 250 gives 25 and position 1000 gives 100, held down to
        // 99. An empty file gives 0, which avoids a division by zero.
        const qint64 total = size();
        const int percent = total > 0 ? int(std::min<qint64>(kLastReadPercent, pos() * 100 / total)) : 0;
        // The hook is asked only when the percentage has changed, also when a decoder seeks back.
        // A refusal is kept in m_stopped, so a decoder that retries gets -1 again without another
        // call of the hook.
        if (m_stopped || (percent != m_percent && !m_keepGoing(percent))) {
            m_stopped = true;
            return -1;
        }
        m_percent = percent;
        return QFile::readData(data, maxSize);
    }

private:
    std::function<bool(int)> m_keepGoing;
    int m_percent = 0;
    bool m_stopped = false;
};

// A missing text key gives an empty string, which counts as false.
bool textTrue(const QString &value)
{
    const QString v = value.trimmed().toLower();
    return v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("1");
}


// True when the file is a zip whose first entry is our "mimetype".
bool looksLikeNativeContainer(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A zip local header has 30 fixed bytes followed by the entry name, so 38 bytes are just
    // enough to compare an eight-letter name.
    const QByteArray head = file.read(30 + 8);
    if (head.size() < 38 || !head.startsWith("PK\x03\x04"))
        return false;
    // The name length is a little-endian 16-bit value at offset 26: the bytes 08 00 give 8.
    // Without the uchar casts, a byte above 127 could turn negative.
    const int nameLength = uchar(head[26]) | (uchar(head[27]) << 8);
    return nameLength == 8 && head.mid(30, 8) == "mimetype";
}

// Returns a null picture unless the mimetype entry begins with the native prefix; whatever follows
// the prefix is accepted.
QImage readNativePagePicture(const QString &path)
{
    KZip zip(path);
    if (!zip.open(QIODevice::ReadOnly))
        return QImage();
    const KArchiveDirectory *root = zip.directory();
    QByteArray mime;
    if (!readZipEntryBounded(root->file(QStringLiteral("mimetype")), 256, mime)
        || !mime.startsWith(kNativeMimePrefix))
        return QImage();
    // The full page is preferred. An entry that cannot be read within the bound, or does not
    // decode, moves the loop on to the preview.
    for (const QString &name : {QStringLiteral("page_full.png"), QStringLiteral("preview_01.png")}) {
        QByteArray bytes;
        if (!readZipEntryBounded(root->file(name), kMaxPictureEntry, bytes))
            continue;
        const QImage image = decodeImageBounded(bytes, "png", path + QLatin1Char('/') + name);
        if (!image.isNull())
            return image;
    }
    return QImage();
}

// Gives the lower-case suffix with JPEG and TIFF spellings unified: "a.JPG" gives "jpeg". A path
// without a suffix gives an empty name.
QByteArray formatFromSuffix(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") || suffix == QLatin1String("jfif"))
        return "jpeg";
    if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff"))
        return "tiff";
    return suffix.toLatin1();
}

// The picture without the option texts, so that Qt's writers never store them.
QImage withoutTexts(const QImage &source)
{
    // This starts from the source's own memory, so the source must outlive the result. Passing
    // bytesPerLine keeps padded rows aligned.
    QImage bare(source.constBits(), source.width(), source.height(), source.bytesPerLine(), source.format());
    // Raw pixels carry none of these properties. Without the colour table an indexed picture would
    // lose its colours, and without the rest the encoded file would lose its resolution and colour
    // space.
    bare.setColorTable(source.colorTable());
    bare.setDotsPerMeterX(source.dotsPerMeterX());
    bare.setDotsPerMeterY(source.dotsPerMeterY());
    bare.setColorSpace(source.colorSpace());
    return bare;
}

// Halves the picture with 2×2 averaging (premultiplied, so transparent edges stay clean).
// Rows of another format are drawn two at a time into one buffer: the picture is never
// copied whole, and no row costs an allocation of its own.
QImage halved(const QImage &src)
{
    constexpr QImage::Format kWork = QImage::Format_ARGB32_Premultiplied;
    // Integer halving drops an odd last row or column: 5 pixels become 2. A side of 1 stays 1.
    const int w = qMax(1, src.width() / 2), h = qMax(1, src.height() / 2);
    QImage out(w, h, kWork);
    if (out.isNull())
        return out;
    const bool direct = src.format() == kWork;
    QImage pair;
    // Declared after pair, so it is destroyed first; a painter must not outlive the image it
    // paints on.
    QPainter painter;
    if (!direct) {
        pair = QImage(src.width(), 2, kWork);
        if (pair.isNull() || !painter.begin(&pair))
            return QImage();
        // The two-row buffer is reused, so source rows must replace its contents. Normal blending
        // would let earlier rows show through transparent pixels.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
    }
    for (int y = 0; y < h; ++y) {
        // The clamp matters for a picture one row high: both indexes become 0 and the row is
        // averaged with itself. The column indexes below do the same for a width of 1.
        const int y0 = qMin(2 * y, src.height() - 1), y1 = qMin(2 * y + 1, src.height() - 1);
        const QRgb *r0 = nullptr;
        const QRgb *r1 = nullptr;
        if (direct) {
            r0 = reinterpret_cast<const QRgb *>(src.constScanLine(y0));
            r1 = reinterpret_cast<const QRgb *>(src.constScanLine(y1));
        } else {
            // Target rectangles of their own, so that a device pixel ratio scales nothing.
            painter.drawImage(QRect(0, 0, src.width(), 1), src, QRect(0, y0, src.width(), 1));
            painter.drawImage(QRect(0, 1, src.width(), 1), src, QRect(0, y1, src.width(), 1));
            r0 = reinterpret_cast<const QRgb *>(pair.constScanLine(0));
            r1 = reinterpret_cast<const QRgb *>(pair.constScanLine(1));
        }
        QRgb *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int x0 = qMin(2 * x, src.width() - 1), x1 = qMin(2 * x + 1, src.width() - 1);
            const QRgb p[4] = {r0[x0], r0[x1], r1[x0], r1[x1]};
            int a = 0, r = 0, g = 0, b = 0;
            for (QRgb v : p) {
                a += qAlpha(v);
                r += qRed(v);
                g += qGreen(v);
                b += qBlue(v);
            }
            // Adding 2 rounds to nearest: 255, 255, 0 and 0 sum to 510, and 512 / 4 gives 128.
            // Colour and alpha are rounded alike, so no colour exceeds its alpha, as the
            // premultiplied format requires.
            dst[x] = qRgba((r + 2) / 4, (g + 2) / 4, (b + 2) / 4, (a + 2) / 4);
        }
    }
    return out;
}

enum class CmykKind { None, Jpeg, Tiff };

// Only picks which CMYK codec to try; that codec may still answer NotCmyk. A given format other
// than JPEG or TIFF rules both out, but otherwise the leading bytes decide, so JPEG data named
// "tiff" still goes to the JPEG codec.
CmykKind cmykCandidate(const QString &path, const char *format)
{
    const QByteArray fmt = QByteArray(format).toLower();
    if (format && fmt != "jpeg" && fmt != "jpg" && fmt != "tiff" && fmt != "tif")
        return CmykKind::None;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return CmykKind::None;
    const QByteArray head = file.read(4);
    if (head.startsWith("\xFF\xD8\xFF"))
        return CmykKind::Jpeg;
    // The explicit length is needed because both signatures contain a zero byte, at which a plain
    // string would end.
    if (head == QByteArray("II*\0", 4) || head == QByteArray("MM\0*", 4))
        return CmykKind::Tiff;
    return CmykKind::None;
}

} // namespace

QImageEx::QImageEx() = default;
QImageEx::QImageEx(const QImage &image) : QImage(image) {}
// New pictures start cleared: a layer is never made of old memory.
QImageEx::QImageEx(const QSize &size, QImage::Format format) : QImage(size, format)
{
    if (!isNull())
        fill(0);
}
QImageEx::QImageEx(int width, int height, QImage::Format format) : QImageEx(QSize(width, height), format) {}
QImageEx::QImageEx(const QImageEx &other) : QImage(other) { copyExtras(other); }
QImageEx::~QImageEx() = default;

QImageEx &QImageEx::operator=(const QImageEx &other)
{
    // Without this test, self-assignment would rebuild the layer chain and leave pointers obtained
    // from nextLayer() dangling.
    if (this != &other) {
        QImage::operator=(other);
        copyExtras(other);
    }
    return *this;
}

// Replaces the pixels only. The marker, profile, layer records, hook and chain stay as they were,
// and load() relies on this when it stores its result.
QImageEx &QImageEx::operator=(const QImage &image)
{
    QImage::operator=(image);
    return *this;
}

// The hook, its user pointer and the factory are copied as plain pointers and stay owned
// elsewhere, while the layer chain is duplicated recursively.
void QImageEx::copyExtras(const QImageEx &other)
{
    progressFunc = other.progressFunc;
    progressUser = other.progressUser;
    m_factory = other.m_factory;
    m_cmyk = other.m_cmyk;
    m_icc = other.m_icc;
    m_psd = other.m_psd;
    m_hasPsd = other.m_hasPsd;
    m_loadDamage = other.m_loadDamage;
    // Kept last because other may itself be a layer of this chain, and the reset then destroys it.
    // The new copy is made before the old chain is released.
    m_next.reset(other.m_next ? new QImageEx(*other.m_next) : nullptr);
}

bool QImageEx::sizeAllowed(const QSize &size)
{
    return ImageLimits::allowed(size);
}

// Whatever the outcome, the old pixels are gone: a refused size or failed allocation leaves a null
// picture. The extras are not touched.
bool QImageEx::create(int width, int height, QImage::Format format)
{
    if (!sizeAllowed(QSize(width, height))) {
        QImage::operator=(QImage());
        return false;
    }
    QImage::operator=(QImage(width, height, format));
    if (isNull())
        return false;
    fill(0);
    return true;
}

// Carries over the colour marker and profile, as mirrored() does, but not the layer records, the
// chain or the hook. The scaling and rotating methods drop the marker and profile too.
QImageEx QImageEx::copy(const QRect &rect) const
{
    QImageEx out(QImage::copy(rect));
    out.m_cmyk = m_cmyk;
    out.m_icc = m_icc;
    return out;
}

QImageEx QImageEx::scaled(int width, int height, Qt::AspectRatioMode aspect, Qt::TransformationMode mode) const
{
    if (isNull() || width <= 0 || height <= 0)
        return QImageEx();
    return QImageEx(QImage::scaled(width, height, aspect, mode));
}

QImageEx QImageEx::scaled(const QSize &size, Qt::AspectRatioMode aspect, Qt::TransformationMode mode) const
{
    return scaled(size.width(), size.height(), aspect, mode);
}

QImageEx QImageEx::scaledEx(int width, int height, Qt::AspectRatioMode aspect, Qt::TransformationMode mode) const
{
    if (isNull() || width <= 0 || height <= 0)
        return QImageEx();
    // Keeping the aspect ratio can round a side down to nothing: 1000×1 fitted into 100×100 gives
    // 100×0, which is answered with a null picture.
    const QSize target = size().scaled(width, height, aspect);
    if (target.isEmpty())
        return QImageEx();
    QImage work = *this;
    // Halves while both sides are at least four times the target, leaving the rest to the final
    // scaling. From 4000×3000 to 500×375 it passes 2000×1500 and stops at 1000×750. If halved()
    // fails, its null picture has width 0, which ends the loop and makes the result null.
    while (work.width() >= 2 * target.width() * 2 && work.height() >= 2 * target.height() * 2)
        work = halved(work);
    QImage out = work.scaled(target, Qt::IgnoreAspectRatio, mode);
    // Restores the source format after halved() or the scaler has changed it, but only for
    // pictures with alpha. An opaque source may therefore come back in another format.
    if (out.format() != format() && hasAlphaChannel())
        out = out.convertToFormat(format());
    return QImageEx(out);
}

QImageEx QImageEx::scaledEx(const QSize &size, Qt::AspectRatioMode aspect, Qt::TransformationMode mode) const
{
    return scaledEx(size.width(), size.height(), aspect, mode);
}

QImageEx QImageEx::rotated(double degrees, unsigned fill) const
{
    if (isNull())
        return QImageEx();
    QTransform t;
    t.rotate(degrees);
    const QRectF bounds = t.mapRect(QRectF(rect()));
    // The small subtraction absorbs floating-point noise, so a bound of 50.0000000001 gives 50
    // pixels and not 51.
    const QSize outSize(qMax(1, int(std::ceil(bounds.width() - 1e-6))), qMax(1, int(std::ceil(bounds.height() - 1e-6))));
    if (!sizeAllowed(outSize))
        return QImageEx();
    const bool grey = format() == QImage::Format_Grayscale8;
    QImage out(outSize, QImage::Format_ARGB32_Premultiplied);
    out.fill(fill < 0x100 ? QColor(Qt::transparent) : QColor::fromRgba(fill));
    {
        QPainter painter(&out);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The painter applies these in reverse: the picture's centre moves to the origin, is
        // rotated there, then moves to the centre of the new canvas.
        painter.translate(outSize.width() / 2.0, outSize.height() / 2.0);
        painter.rotate(degrees);
        painter.translate(-width() / 2.0, -height() / 2.0);
        painter.drawImage(0, 0, *this);
    }
    // By here the painter's scope has closed, so drawing is finished before the picture is
    // converted or shared. The resolution is set again because the canvas was created afresh.
    QImageEx result(grey ? out.convertToFormat(QImage::Format_Grayscale8) : out);
    result.setDotsPerMeterX(dotsPerMeterX());
    result.setDotsPerMeterY(dotsPerMeterY());
    return result;
}

QImageEx QImageEx::mirrored(bool horizontal, bool vertical) const
{
    QImageEx out(QImage::mirrored(horizontal, vertical));
    out.m_cmyk = m_cmyk;
    out.m_icc = m_icc;
    return out;
}

uchar *QImageEx::scanLineEx(int row)
{
    if (isNull() || row < 0 || row >= height())
        return nullptr;
    // The non-const scanLine() detaches shared pixel data first, so writing to the row does not
    // change other copies of the picture.
    return scanLine(row);
}

bool QImageEx::isBigImage() const
{
    // The product is taken in 64 bits, as 50000×50000 overflows an int. Exactly 100 million
    // pixels, such as 10000×10000, does not count as big, while 20000×10 does through its width.
    return qint64(width()) * height() > 100000000LL || width() > 16384 || height() > 16384;
}

bool QImageEx::report(int percent) const { return !progressFunc || progressFunc(progressUser, percent); }

bool QImageEx::load(const QString &path, const char *format)
{
    // The old state is cleared before the hook is first asked, so a failed or cancelled load
    // leaves a null picture. The layer records and chain are not cleared.
    QImage::operator=(QImage());
    m_cmyk = false;
    m_icc.clear();
    m_loadDamage = NotDamaged;
    if (!report(0))
        return false;
    QImage image;
    CmykCodecs::Picture cmyk;
    CmykCodecs::ReadResult cmykRead = CmykCodecs::ReadResult::NotCmyk;
    const CmykKind kind = cmykCandidate(path, format);
    if (kind == CmykKind::Jpeg) {
        QFile file(path);
        // A larger JPEG keeps the NotCmyk result and goes on to the general reader below.
        if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxPictureEntry)
            cmykRead = CmykCodecs::readJpeg(file.readAll(), cmyk);
    } else if (kind == CmykKind::Tiff) {
        cmykRead = CmykCodecs::readTiff(path, cmyk);
    }
    if (cmykRead != CmykCodecs::ReadResult::NotCmyk) {
        // Failed ends the load here, without trying Qt's reader; only NotCmyk falls through to it.
        if (cmykRead == CmykCodecs::ReadResult::Failed) {
            m_loadDamage = NothingRead;
            qWarning() << "image: could not read" << path << cmyk.error;
            return false;
        }
        if (!cmyk.error.isEmpty()) {
            m_loadDamage = PartlyRead;
            qWarning() << "image: damaged, read in part" << path << cmyk.error;
        }
        if (!report(100))
            return false;
        QImage::operator=(cmyk.image);
        m_cmyk = true;
        m_icc = CPnLcmsManager::usableCmykProfile(cmyk.profile);
        return true;
    }
    // The container is looked for only when the caller names no format.
    if (!format && looksLikeNativeContainer(path)) {
        image = readNativePagePicture(path);
    } else {
        // The format as a reader of the path names it, its suffix counted; the bytes come
        // through a file that stops when the load is cancelled.
        StoppableReadFile file(path, [this](int percent) { return report(percent); });
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning() << "image: refused" << path << file.errorString();
            return false;
        }
        if (!PngDecoder::chunksFit(&file)) {
            // A cancelled read also makes the check fail, so stopped() is asked before the file is
            // recorded as damaged. The same test guards the size check below.
            if (!file.stopped()) {
                m_loadDamage = NothingRead;
                qWarning().noquote() << PngDecoder::chunkRefusal(path);
            }
            return false;
        }
        QImageReader reader(&file, format ? QByteArray(format) : QImageReader::imageFormat(path));
        reader.setAutoTransform(true);
        // Asked first: a reader that failed on the header no longer knows its format.
        const bool known = reader.canRead();
        if (!declaredSizeAllowed(reader, path)) {
            // A valid size means the header was readable and the size itself was refused, which is
            // not damage. Without one, the file counts as damaged only if the reader had
            // recognised its format.
            if (!reader.size().isValid() && !file.stopped()) {
                if (known)
                    m_loadDamage = NothingRead;
                qWarning() << "image: refused" << path << reader.errorString();
            }
            return false;
        }
        const PictureRead read = PictureRead::read(reader);
        // Must come before the state is examined, since a read cut off by the hook would otherwise
        // be recorded as a damaged file.
        if (file.stopped())
            return false;
        image = read.image;
        if (read.state == PictureRead::Partial) {
            m_loadDamage = PartlyRead;
            qWarning() << "image: damaged, read in part" << path << read.error;
        } else if (read.state == PictureRead::Failed) {
            m_loadDamage = NothingRead;
            qWarning() << "image: could not read" << path << read.error;
        }
    }
    if (image.isNull())
        return false;
    // The pixels are stored only after this last question, so a refusal here still leaves the
    // picture null.
    if (!report(100))
        return false;
    QImage::operator=(image);
    if (image.colorSpace().isValid())
        m_icc = image.colorSpace().iccProfile();
    return true;
}

bool QImageEx::save(const QString &path, const char *format, int quality, bool) const
{
    if (isNull() || path.isEmpty())
        return false;
    // Size-only mode encodes into memory and leaves the path untouched. The byte count goes into
    // the mutable layer record, where psdLayerData() gives it even though this method is const.
    if (textTrue(text(QStringLiteral("filesizeonly")))) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The temporary suffix array lives until the call ends, which keeps its constData() valid;
        // storing that pointer in a variable first would leave it dangling.
        if (!saveToDevice(&buffer, format ? format : formatFromSuffix(path).constData(), quality))
            return false;
        m_psd.encodedSize = bytes.size();
        return true;
    }
    WriteFailure::reset();
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed or
    // cancelled save keeps the earlier file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        WriteFailure::note(path, file);
        qWarning() << "image: cannot write" << path << file.errorString();
        return false;
    }
    CheckedWriteDevice checked(&file);
    const bool encoded = encode(&checked, format ? QByteArray(format) : formatFromSuffix(path), quality, path);
    // Both are checked because an encoder can report success although a write on the device fell
    // short.
    if (!encoded || checked.failed()) {
        // An encoder's refusal or a stop from the hook is not a device error, so it is not noted
        // as a write failure.
        if (checked.failed() || file.error() != QFileDevice::NoError)
            WriteFailure::note(path, file);
        file.cancelWriting();
        return false;
    }
    return WriteFailure::commit(file, path);
}

bool QImageEx::saveToDevice(QIODevice *device, const char *format, int quality) const
{
    const auto *fileDevice = qobject_cast<const QFileDevice *>(device);
    // A device that is not a file has no name and so no suffix; callers passing a QBuffer have to
    // give the format, as the size-only save does.
    const QString name = fileDevice ? fileDevice->fileName() : QString();
    if (!device)
        return false;
    CheckedWriteDevice checked(device);
    return encode(&checked, format ? QByteArray(format) : formatFromSuffix(name), quality, name) && !checked.failed();
}

bool QImageEx::encode(QIODevice *device, const QByteArray &format, int quality, const QString &name) const
{
    if (isNull() || !device)
        return false;
    const bool options = textTrue(text(QStringLiteral("JpegOptions")));
    int q = quality;
    // A quality passed by the caller wins over the text key. For a negative one, "150" becomes 100
    // and "0" becomes 1, while text that is no number leaves the negative value for the writer.
    if (q < 0 && !text(QStringLiteral("quality")).isEmpty()) {
        bool ok = false;
        const int given = text(QStringLiteral("quality")).toInt(&ok);
        if (ok)
            q = qBound(1, given, 100);
    }
    const QByteArray fmt = format.toLower();
    // The comparisons below know only "jpeg" and "tiff", so the short spellings must be mapped
    // first.
    const QByteArray writerFormat = fmt == "jpg" ? QByteArray("jpeg") : (fmt == "tif" ? QByteArray("tiff") : fmt);
    if (!report(0))
        return false;

    // Our own writers never store the option texts: they take the picture as it is.
    const QImage &self = *this;
    // The text key alone selects CMYK output; the marker read by isCmyk() is not consulted. For
    // other formats the key has no effect.
    if (textTrue(text(QStringLiteral("cmyk"))) && (writerFormat == "jpeg" || writerFormat == "tiff")) {
        const bool written = writerFormat == "jpeg"
            ? CmykCodecs::writeJpeg(device, self, m_icc, q, textTrue(text(QStringLiteral("progressive"))),
                                    textTrue(text(QStringLiteral("optimize"))))
            : CmykCodecs::writeTiff(device, self, m_icc);
        if (!written) {
            qWarning() << "image: encoding failed" << name << "CMYK";
            return false;
        }
        return report(100);
    }
    // A picture format that PpmCodec does not take falls through to Qt's writer.
    if (writerFormat == "ppm" && PpmCodec::writable(self)) {
        if (!PpmCodec::write(device, self)) {
            qWarning() << "image: encoding failed" << name
                       << device->errorString();
            return false;
        }
        return report(100);
    }
    // A copy of the pixels, as Qt's image allows no texts to be dropped without one.
    const QImage pixels = textKeys().isEmpty() ? self : withoutTexts(self);
    QImageWriter writer(device, writerFormat);
    writer.setQuality(q);
    // With "JpegOptions" on, a missing key switches the setting off explicitly. Without it, a
    // missing key leaves the writer's default alone.
    if (options || !text(QStringLiteral("progressive")).isEmpty())
        writer.setProgressiveScanWrite(textTrue(text(QStringLiteral("progressive"))));
    if (options || !text(QStringLiteral("optimize")).isEmpty())
        writer.setOptimizedWrite(textTrue(text(QStringLiteral("optimize"))));
    if (!writer.write(pixels)) {
        qWarning() << "image: encoding failed" << name
                   << writer.errorString();
        return false;
    }
    // The hook can still refuse here, after all bytes are written. The result is then false, and
    // save() discards the temporary file.
    return report(100);
}
