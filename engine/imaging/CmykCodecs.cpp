/*
 * Reads CMYK JPEG and TIFF files into RGB32 pictures and writes pictures as CMYK JPEG or TIFF,
 * with CPnLcmsManager transforms doing the colours. The readers answer NotCmyk for files they
 * leave to another reader. JPEG rows go through two Bands in turn: the calling thread runs libjpeg
 * on one while pool threads convert the other. libjpeg reports errors by longjmp, so its calls sit
 * in small helpers that each set their own jump target. TIFF is read row by row, but for writing
 * the whole picture is converted first.
 */
#include "CmykCodecs.h"

#include "CPnLcmsManager.h"
#include "ImageUtil.h"
#include "QImageEx.h"
#include "fx/FxBands.h"

#include <QFile>
#include <QIODevice>
#include <QPainter>
#include <QThread>
#include <QVector>
#include <QtConcurrent/QtConcurrentMap>
#include <QtDebug>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <vector>

#include <jpeglib.h>
#include <tiffio.h>

namespace CmykCodecs {

namespace {

constexpr int kCmykBytes = 4;

// ---- JPEG -----------------------------------------------------------------------------

struct JpegError {
    // Has to stay the first member: jpegFail casts libjpeg's pointer to it back to the whole
    // JpegError.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void jpegFail(j_common_ptr info)
{
    // libjpeg does not expect error_exit to return. The text is formatted first so the caller can
    // show it; the jump then lands at the latest setjmp, whose function must still be running.
    auto *error = reinterpret_cast<JpegError *>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

// Replaces libjpeg's printing to stderr; warnings are dropped and decoding goes on.
void jpegQuiet(j_common_ptr, int) {}

// Decodes up to `count` rows into a buffer prepared before any jump can happen; returns the
// rows read. Nothing with a destructor lives in this frame.
int decodeJpegRows(jpeg_decompress_struct *info, JpegError *error, uchar *cmyk, size_t rowBytes, int count,
                   bool *failed)
{
    // volatile because it changes after setjmp: an ordinary local would have no reliable value
    // after the jump.
    volatile int rows = 0;
    // Reached by a jump when a row fails. The rows finished before it are still reported, so a
    // damaged file keeps its upper part.
    if (setjmp(error->jump)) {
        *failed = true;
        return rows;
    }
    while (rows < count) {
        JSAMPROW row = cmyk + size_t(rows) * rowBytes;
        // No row and no error also ends the loop; the caller notices by comparing the count with
        // what it wanted.
        if (jpeg_read_scanlines(info, &row, 1) != 1)
            break;
        rows = rows + 1;
    }
    return rows;
}

bool finishJpegDecompress(jpeg_decompress_struct *info, JpegError *error)
{
    // Set anew, because the target set by an earlier helper died when that helper returned.
    if (setjmp(error->jump))
        return false;
    jpeg_finish_decompress(info);
    return true;
}

bool encodeJpegRows(jpeg_compress_struct *info, JpegError *error, uchar *rows, size_t rowBytes, int count)
{
    if (setjmp(error->jump))
        return false;
    for (int y = 0; y < count; ++y) {
        JSAMPROW row = rows + size_t(y) * rowBytes;
        // Takes its row on each call, as the destination used here never asks libjpeg to pause.
        jpeg_write_scanlines(info, &row, 1);
    }
    return true;
}

bool finishJpegCompress(jpeg_compress_struct *info, JpegError *error)
{
    if (setjmp(error->jump))
        return false;
    jpeg_finish_compress(info);
    return true;
}

// Lives in the caller and is filled step by step, so what was learnt before an error can still be
// read. cmyk is set first and tells a broken CMYK file from one of another kind.
struct JpegHeader {
    bool cmyk = false;
    bool inverted = false;
    int width = 0;
    int height = 0;
    // Allocated with malloc by jpeg_read_icc_profile; whoever holds the header frees it.
    JOCTET *icc = nullptr;
    unsigned iccLength = 0;
};

// false when the header cannot be read.
bool readJpegHeader(jpeg_decompress_struct *info, JpegError *error, const QByteArray &bytes, JpegHeader *header)
{
    if (setjmp(error->jump))
        return false;
    jpeg_mem_src(info, reinterpret_cast<const unsigned char *>(bytes.constData()), static_cast<unsigned long>(bytes.size()));
    // ICC profiles are stored in APP2 markers, which libjpeg throws away unless asked to keep them
    // before the header is read.
    jpeg_save_markers(info, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(info, TRUE);
    // YCCK counts too: libjpeg turns it into CMYK once out_color_space asks for that below.
    header->cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
    if (!header->cmyk)
        return true;
    // Files with Adobe's marker hold inverted values, 255 meaning no ink.
    header->inverted = info->saw_Adobe_marker;
    header->width = int(info->image_width);
    header->height = int(info->image_height);
    // Refused before decompression starts. No libjpeg message exists then, and readJpeg supplies
    // its own text for that case.
    if (!QImageEx::sizeAllowed(QSize(header->width, header->height)))
        return false;
    jpeg_read_icc_profile(info, &header->icc, &header->iccLength);
    info->out_color_space = JCS_CMYK;
    jpeg_start_decompress(info);
    return info->output_components == kCmykBytes;
}

// Each band converts its rows through the shared transforms.
constexpr int kRowsPerBand = Fx::kPaintedRowsPerBand;

// A band of rows converted on the pool's threads while this thread decodes or encodes the
// next one; its conversion is waited for before the band is used again or dropped.
struct Band {
    std::vector<uchar> bytes;
    int top = 0;
    int count = 0;
    QVector<int> starts;
    QFuture<void> running;

    // The pool threads write into bytes, which is freed only after this wait.
    ~Band() { running.waitForFinished(); }
    // Starts work(first, last) over the band's rows, a few rows to a thread.
    void start(const std::function<void(int, int)> &work)
    {
        // The pool walks this list while it runs, so it is a member and may be refilled only after
        // the previous run was waited for. With 16 rows to a part, 40 rows give starts 0, 16 and
        // 32, the last part being cut to 8 rows.
        starts.clear();
        for (int y = 0; y < count; y += kRowsPerBand)
            starts << y;
        const int rows = count;
        running = QtConcurrent::map(starts, [work, rows](int first) { work(first, qMin(rows, first + kRowsPerBand)); });
    }
};

// Rows converted a band at a time while the next band goes through libjpeg.
int bandRows() { return kRowsPerBand * qMax(1, QThread::idealThreadCount()); }

// ---- TIFF -----------------------------------------------------------------------------

void tiffQuiet(const char *, const char *, va_list) {}

void silenceTiff()
{
    // A static initialiser runs once, even with several threads calling. libtiff's handlers are
    // process-wide, so its other users fall silent as well.
    static const bool done = [] {
        TIFFSetWarningHandler(tiffQuiet);
        TIFFSetErrorHandler(tiffQuiet);
        return true;
    }();
    Q_UNUSED(done)
}

// These functions let libtiff work on a QIODevice, passed through as the opaque handle.
tsize_t deviceRead(thandle_t handle, tdata_t data, tsize_t size)
{
    return static_cast<QIODevice *>(handle)->read(static_cast<char *>(data), size);
}

tsize_t deviceWrite(thandle_t handle, tdata_t data, tsize_t size)
{
    return static_cast<QIODevice *>(handle)->write(static_cast<const char *>(data), size);
}

toff_t deviceSeek(thandle_t handle, toff_t offset, int whence)
{
    auto *device = static_cast<QIODevice *>(handle);
    qint64 base = 0;
    if (whence == SEEK_CUR)
        base = device->pos();
    else if (whence == SEEK_END)
        base = device->size();
    // The offset is unsigned in libtiff; as a qint64 a negative relative step works: from 100, an
    // offset of -20 gives 80.
    const qint64 target = base + qint64(offset);
    if (target < 0)
        return toff_t(-1);
    // Writers seek past the end to leave room: fill the gap.
    if (target > device->size() && device->isWritable()) {
        if (!device->seek(device->size()))
            return toff_t(-1);
        // With 100 bytes in the device and a target of 108, eight zero bytes are appended.
        const QByteArray gap(int(target - device->size()), '\0');
        device->write(gap);
    }
    return device->seek(target) ? toff_t(target) : toff_t(-1);
}

// Does nothing, so TIFFClose leaves the caller's device open.
int deviceClose(thandle_t) { return 0; }
toff_t deviceSize(thandle_t handle) { return toff_t(static_cast<QIODevice *>(handle)->size()); }
// Zero means no memory mapping, so libtiff uses the read function instead.
int noMap(thandle_t, tdata_t *, toff_t *) { return 0; }
void noUnmap(thandle_t, tdata_t, toff_t) {}

// Closes the file on every way out. A function that closes it by hand has to set tiff to null
// afterwards.
struct TiffCloser {
    TIFF *tiff;
    ~TiffCloser()
    {
        if (tiff)
            TIFFClose(tiff);
    }
};

// The picture as opaque RGB over white, as a CMYK file holds no transparency.
QImage overWhite(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage flat(image.size(), QImage::Format_RGB32);
    if (flat.isNull())
        return flat;
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    return flat;
}

// Row y as opaque RGB32 over white: the picture's own line when it already is opaque
// RGB32, else made in `row`.
const uchar *opaqueRow(const QImage &image, int y, std::vector<QRgb> &row)
{
    // The result points into the image or into row, so it holds only until the next call with the
    // same row.
    if (image.format() == QImage::Format_RGB32)
        return image.constScanLine(y);
    QImage converted;
    const auto *line = reinterpret_cast<const QRgb *>(scanLineIn(image, y, QImage::Format_ARGB32, converted));
    row.resize(size_t(image.width()));
    for (int x = 0; x < image.width(); ++x) {
        const int a = qAlpha(line[x]);
        // Blends with white, 127 rounding to nearest: c = 100 at a = 128 gives (12800 + 32385 +
        // 127) / 255 = 177.
        auto white = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
        row[size_t(x)] = a == 255 ? line[x] : qRgb(white(qRed(line[x])), white(qGreen(line[x])), white(qBlue(line[x])));
    }
    return reinterpret_cast<const uchar *>(row.data());
}

// libjpeg's output straight to a device, through a small buffer.
struct DeviceDestination {
    static constexpr size_t kBytes = 1 << 16;
    // Has to stay the first member: the callbacks cast info->dest back to this struct.
    jpeg_destination_mgr manager{};
    QIODevice *device = nullptr;
    std::vector<JOCTET> buffer = std::vector<JOCTET>(kBytes);
    bool failed = false;

    explicit DeviceDestination(QIODevice *target) : device(target)
    {
        manager.init_destination = [](j_compress_ptr info) {
            auto *self = reinterpret_cast<DeviceDestination *>(info->dest);
            self->manager.next_output_byte = self->buffer.data();
            self->manager.free_in_buffer = self->buffer.size();
        };
        manager.empty_output_buffer = [](j_compress_ptr info) -> boolean {
            auto *self = reinterpret_cast<DeviceDestination *>(info->dest);
            // libjpeg wants the whole buffer written here, whatever free_in_buffer says.
            self->put(self->buffer.size());
            self->manager.next_output_byte = self->buffer.data();
            self->manager.free_in_buffer = self->buffer.size();
            // TRUE even after a failed write: libjpeg carries on, put() writes nothing more, and
            // the writer checks failed at the end.
            return TRUE;
        };
        manager.term_destination = [](j_compress_ptr info) {
            auto *self = reinterpret_cast<DeviceDestination *>(info->dest);
            // The last buffer is only partly filled; the part in use is its size less the free
            // bytes.
            self->put(self->buffer.size() - self->manager.free_in_buffer);
        };
    }
    void put(size_t bytes)
    {
        if (!failed && device->write(reinterpret_cast<const char *>(buffer.data()), qint64(bytes)) != qint64(bytes))
            failed = true;
    }
};

// rgb has to be a 32-bit RGB picture, since the transform reads its lines as QRgb. False when
// there is no transform.
bool toCmyk(const QImage &rgb, const QByteArray &profile, bool inverted, std::vector<uchar> &out)
{
    const auto transform = CPnLcmsManager::transform(CPnLcmsManager::Direction::RgbToCmyk, profile, inverted);
    if (!transform)
        return false;
    const size_t rowBytes = size_t(rgb.width()) * kCmykBytes;
    // Sized before the bands start, so each row has its own place in out and the threads need no
    // lock.
    out.assign(rowBytes * size_t(rgb.height()), 0);
    uchar *cmyk = out.data();
    Fx::forBands(0, rgb.height(), kRowsPerBand, true, nullptr, [&](int first, int last) {
        for (int y = first; y < last; ++y)
            transform->run(rgb.constScanLine(y), cmyk + size_t(y) * rowBytes, rgb.width());
    });
    return true;
}

} // namespace

ReadResult readJpeg(const QByteArray &bytes, Picture &out)
{
    // A JPEG starts with FF D8. The casts matter where char is signed: 0xFF would compare as -1.
    if (bytes.size() < 4 || uchar(bytes[0]) != 0xFF || uchar(bytes[1]) != 0xD8)
        return ReadResult::NotCmyk;
    jpeg_decompress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    // libjpeg's own error_exit ends the process; this one jumps back instead.
    error.manager.error_exit = jpegFail;
    error.manager.emit_message = jpegQuiet;
    error.message[0] = '\0';
    jpeg_create_decompress(&info);
    JpegHeader header;
    const bool headerRead = readJpegHeader(&info, &error, bytes, &header);
    if (headerRead && !header.cmyk) {
        jpeg_destroy_decompress(&info);
        return ReadResult::NotCmyk;
    }
    // Done before the failure test, so the profile is freed even when a later header step failed.
    // For a picture that is not CMYK it was never read.
    if (header.icc) {
        out.profile = QByteArray(reinterpret_cast<const char *>(header.icc), int(header.iccLength));
        std::free(header.icc);
    }
    if (!headerRead) {
        out.error = QString::fromLatin1(error.message[0] ? error.message : "the picture is too large");
        jpeg_destroy_decompress(&info);
        // An error before the colour space was known counts as NotCmyk, leaving the file to
        // another reader; after that it is a failed CMYK file.
        return header.cmyk ? ReadResult::Failed : ReadResult::NotCmyk;
    }
    const size_t rowBytes = size_t(header.width) * kCmykBytes;
    // An unusable embedded profile is replaced for the conversion only; out.profile keeps the
    // file's bytes.
    const auto transform = CPnLcmsManager::transform(CPnLcmsManager::Direction::CmykToRgb,
                                                     CPnLcmsManager::usableCmykProfile(out.profile), header.inverted);
    out.image = QImage(header.width, header.height, QImage::Format_RGB32);
    if (out.image.isNull()) {
        jpeg_destroy_decompress(&info);
        return ReadResult::Failed;
    }
    // Taken once here: rows are then written from the pool's threads.
    uchar *pixels = out.image.bits();
    const qsizetype stride = out.image.bytesPerLine();
    const int width = header.width;
    const int perBand = qMin(bandRows(), header.height);
    Band bands[2];
    int rows = 0;
    bool failed = false;
    // With 250 rows and bands of 100, the two buffers take rows 0-99, 100-199 and 200-249 in turn;
    // the third round first waits until the first buffer is converted.
    for (int k = 0; rows < header.height && !failed; ++k) {
        Band &band = bands[k % 2];
        band.running.waitForFinished();
        band.bytes.resize(rowBytes * size_t(perBand));
        const int want = qMin(perBand, header.height - rows);
        band.top = rows;
        band.count = decodeJpegRows(&info, &error, band.bytes.data(), rowBytes, want, &failed);
        rows += band.count;
        // Ends the loop after this round; the rows that did arrive are still converted below.
        if (band.count < want)
            failed = true;
        if (transform) {
            const uchar *cmyk = band.bytes.data();
            // The workers count rows from the top of the band, so the target starts at the band's
            // first picture row.
            uchar *into = pixels + band.top * stride;
            band.start([&transform, cmyk, into, rowBytes, stride, width](int first, int last) {
                for (int y = first; y < last; ++y)
                    transform->run(cmyk + size_t(y) * rowBytes, into + y * stride, width);
            });
        }
    }
    // Only after all rows were read: libjpeg raises an error when finished early.
    if (!failed && !finishJpegDecompress(&info, &error))
        failed = true;
    jpeg_destroy_decompress(&info);
    // The workers write straight into out.image, so they must be done before it is dropped, filled
    // or returned.
    for (Band &band : bands)
        band.running.waitForFinished();
    if (rows == 0) {
        out.image = QImage();
        out.error = QString::fromLatin1(error.message);
        return ReadResult::Failed;
    }
    // Rows never reached, or not converted for want of a transform, stay white: no ink.
    for (int y = transform ? rows : 0; y < header.height; ++y)
        std::fill_n(reinterpret_cast<QRgb *>(pixels + y * stride), width, QRgb(0xffffffff));
    // Read together with an error text means a partial picture: some rows arrived, the rest are
    // white.
    if (failed || rows < header.height)
        out.error = QStringLiteral("the file ends before its last row");
    return ReadResult::Read;
}

ReadResult readTiff(const QString &path, Picture &out)
{
    silenceTiff();
    // The m in the mode turns off libtiff's memory mapping.
    TiffCloser tiff{TIFFOpen(QFile::encodeName(path).constData(), "rm")};
    if (!tiff.tiff)
        return ReadResult::NotCmyk;
    uint16_t photometric = 0, bits = 0, samples = 0, planar = PLANARCONFIG_CONTIG, inkSet = INKSET_CMYK;
    uint32_t width = 0, height = 0;
    if (!TIFFGetField(tiff.tiff, TIFFTAG_PHOTOMETRIC, &photometric) || photometric != PHOTOMETRIC_SEPARATED)
        return ReadResult::NotCmyk;
    // The Defaulted calls fill in the standard value for an absent tag. Without a bit depth that
    // is 1, so such a file is NotCmyk below.
    TIFFGetFieldDefaulted(tiff.tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff.tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff.tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff.tiff, TIFFTAG_INKSET, &inkSet);
    // Absent sizes stay 0 and are refused below.
    TIFFGetField(tiff.tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.tiff, TIFFTAG_IMAGELENGTH, &height);
    // Other separated layouts go to Qt's reader.
    if (bits != 8 || samples < kCmykBytes || planar != PLANARCONFIG_CONTIG || inkSet != INKSET_CMYK
        || TIFFIsTiled(tiff.tiff))
        return ReadResult::NotCmyk;
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu
        || !QImageEx::sizeAllowed(QSize(int(width), int(height)))) {
        out.error = QStringLiteral("the picture is too large");
        return ReadResult::Failed;
    }
    uint32_t iccLength = 0;
    void *icc = nullptr;
    // The bytes belong to libtiff and go away with the file, hence the copy. The cap keeps the
    // length within an int.
    if (TIFFGetField(tiff.tiff, TIFFTAG_ICCPROFILE, &iccLength, &icc) && icc && iccLength > 0)
        out.profile = QByteArray(static_cast<const char *>(icc), int(qMin<uint32_t>(iccLength, 1u << 30)));
    const tmsize_t lineBytes = TIFFScanlineSize(tiff.tiff);
    // The loop below reads width * samples bytes from each line, so a shorter line would be
    // overrun.
    if (lineBytes < tmsize_t(width) * samples) {
        out.error = QStringLiteral("bad row size");
        return ReadResult::Failed;
    }
    std::vector<uchar> line(size_t(lineBytes), 0);
    std::vector<uchar> cmyk(size_t(width) * kCmykBytes, 0);
    out.image = QImage(int(width), int(height), QImage::Format_RGB32);
    if (out.image.isNull())
        return ReadResult::Failed;
    // White stands for no ink, so rows after a break in the file look like bare paper.
    out.image.fill(Qt::white);
    const auto transform = CPnLcmsManager::transform(CPnLcmsManager::Direction::CmykToRgb,
                                                     CPnLcmsManager::usableCmykProfile(out.profile));
    if (!transform)
        return ReadResult::Failed;
    for (uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(tiff.tiff, line.data(), y, 0) < 0) {
            out.error = QStringLiteral("the file ends before its last row");
            // A break in the first row leaves nothing to show; later, the rows read so far are
            // kept.
            return y == 0 ? ReadResult::Failed : ReadResult::Read;
        }
        // Drops samples beyond the first four, as the transform wants 4 bytes a pixel. With 5
        // samples, pixel 2 moves from byte 10 to byte 8.
        for (uint32_t x = 0; x < width; ++x)
            std::copy_n(line.data() + size_t(x) * samples, kCmykBytes, cmyk.data() + size_t(x) * kCmykBytes);
        transform->run(cmyk.data(), out.image.scanLine(int(y)), int(width));
    }
    return ReadResult::Read;
}

bool writeJpeg(QIODevice *device, const QImage &image, const QByteArray &profile, int quality, bool progressive,
               bool optimize)
{
    if (!device || image.isNull())
        return false;
    // The same bytes drive the conversion and are embedded below, so the file's profile matches
    // its ink values.
    const QByteArray usable = CPnLcmsManager::usableCmykProfile(profile);
    // Adobe's marker, which libjpeg writes for CMYK, means inverted values.
    const auto transform = CPnLcmsManager::transform(CPnLcmsManager::Direction::RgbToCmyk, usable, true);
    if (!transform)
        return false;
    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFail;
    error.manager.emit_message = jpegQuiet;
    jpeg_create_compress(&info);
    // Built before setjmp, so a jump back finds it alive and skips no destructor.
    DeviceDestination destination(device);
    // Covers the setup calls down to the ICC profile; the row and finish helpers replace the
    // target later.
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    info.dest = &destination.manager;
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(image.height());
    info.input_components = kCmykBytes;
    info.in_color_space = JCS_CMYK;
    // Needs in_color_space, and resets the coding settings, so it stands between the input fields
    // and the quality, Huffman and progression choices.
    jpeg_set_defaults(&info);
    // Negative means the default of 90; otherwise 0 becomes 1 and 250 becomes 100.
    jpeg_set_quality(&info, quality < 0 ? 90 : qBound(1, quality, 100), TRUE);
    info.optimize_coding = optimize ? TRUE : FALSE;
    if (progressive)
        jpeg_simple_progression(&info);
    if (image.dotsPerMeterX() > 0) {
        // Unit 1 is dots per inch: 11811 dots per metre * 0.0254 = 299.9994, stored as 300.
        info.density_unit = 1;
        info.X_density = UINT16(qBound(1, qRound(image.dotsPerMeterX() * 0.0254), 65535));
        info.Y_density = UINT16(qBound(1, qRound(image.dotsPerMeterY() * 0.0254), 65535));
    }
    jpeg_start_compress(&info, TRUE);
    // Markers have to go in after jpeg_start_compress and before the first row.
    if (!usable.isEmpty())
        jpeg_write_icc_profile(&info, reinterpret_cast<const JOCTET *>(usable.constData()), unsigned(usable.size()));
    // Converted a band of rows at a time on the pool while the band before is encoded: no
    // whole-picture copy is made. From here on each libjpeg call has its own jump target.
    const int width = image.width();
    const int height = image.height();
    const size_t rowBytes = size_t(width) * kCmykBytes;
    const int perBand = qMin(bandRows(), height);
    // Declared after transform, so on leaving early the bands are destroyed, and waited for, while
    // what their workers use still exists.
    Band bands[2];
    auto convert = [&](Band &band, int top) {
        band.bytes.resize(rowBytes * size_t(perBand));
        band.top = top;
        band.count = qMin(perBand, height - top);
        uchar *cmyk = band.bytes.data();
        band.start([&image, &transform, cmyk, top, rowBytes, width](int first, int last) {
            // One buffer per part, so threads do not share it; y counts from the top of the band,
            // top + y from the top of the picture.
            std::vector<QRgb> scratch;
            for (int y = first; y < last; ++y)
                transform->run(opaqueRow(image, top + y, scratch), cmyk + size_t(y) * rowBytes, width);
        });
    };
    convert(bands[0], 0);
    bool encoded = true;
    // With 250 rows and bands of 100: rows 100-199 are converted while 0-99 are encoded, then
    // 200-249 while 100-199 are; the last round only encodes.
    for (int k = 0, top = 0; encoded && top < height; ++k) {
        Band &band = bands[k % 2];
        band.running.waitForFinished();
        top += band.count;
        // Started before the encoding below so that both run at once. The other band is free by
        // now, its rows having been encoded in the round before.
        if (top < height)
            convert(bands[(k + 1) % 2], top);
        encoded = encodeJpegRows(&info, &error, band.bytes.data(), rowBytes, band.count);
    }
    encoded = encoded && finishJpegCompress(&info, &error);
    jpeg_destroy_compress(&info);
    // Finishing writes out the last buffer, so destination.failed is complete only now. libjpeg
    // itself does not learn of a failed write.
    return encoded && !destination.failed;
}

bool writeTiff(QIODevice *device, const QImage &image, const QByteArray &profile)
{
    if (!device || image.isNull())
        return false;
    silenceTiff();
    const QByteArray usable = CPnLcmsManager::usableCmykProfile(profile);
    std::vector<uchar> cmyk;
    // Not inverted, unlike the JPEG writer: here 0 means no ink.
    if (!toCmyk(overWhite(image), usable, false, cmyk))
        return false;
    // The name serves only for libtiff's messages; the bytes go through the device functions.
    TiffCloser tiff{TIFFClientOpen("cmyk", "w", device, deviceRead, deviceWrite, deviceSeek, deviceClose,
                                   deviceSize, noMap, noUnmap)};
    if (!tiff.tiff)
        return false;
    TIFFSetField(tiff.tiff, TIFFTAG_IMAGEWIDTH, uint32_t(image.width()));
    TIFFSetField(tiff.tiff, TIFFTAG_IMAGELENGTH, uint32_t(image.height()));
    TIFFSetField(tiff.tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tiff.tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(kCmykBytes));
    TIFFSetField(tiff.tiff, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_SEPARATED));
    TIFFSetField(tiff.tiff, TIFFTAG_INKSET, uint16_t(INKSET_CMYK));
    TIFFSetField(tiff.tiff, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
    TIFFSetField(tiff.tiff, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_LZW));
    // Worked out from the row size, so width, bit depth, samples and planar layout have to be set
    // before it.
    TIFFSetField(tiff.tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff.tiff, 0));
    if (image.dotsPerMeterX() > 0) {
        TIFFSetField(tiff.tiff, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
        TIFFSetField(tiff.tiff, TIFFTAG_XRESOLUTION, float(image.dotsPerMeterX() * 0.0254));
        TIFFSetField(tiff.tiff, TIFFTAG_YRESOLUTION, float(image.dotsPerMeterY() * 0.0254));
    }
    if (!usable.isEmpty())
        TIFFSetField(tiff.tiff, TIFFTAG_ICCPROFILE, uint32_t(usable.size()), usable.constData());
    const size_t rowBytes = size_t(image.width()) * kCmykBytes;
    // Rows go in order from the top; a failed one returns at once and TiffCloser closes the file.
    for (int y = 0; y < image.height(); ++y)
        if (TIFFWriteScanline(tiff.tiff, cmyk.data() + size_t(y) * rowBytes, uint32_t(y), 0) < 0)
            return false;
    // TIFFClose gives no result, so what is still pending is flushed first, where a failure can be
    // seen.
    const bool flushed = TIFFFlush(tiff.tiff) == 1;
    TIFFClose(tiff.tiff);
    // Keeps TiffCloser from closing the file a second time.
    tiff.tiff = nullptr;
    return flushed;
}

} // namespace CmykCodecs
