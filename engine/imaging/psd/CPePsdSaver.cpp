#include "CPePsdSaver.h"
#include "ImageUtil.h"
#include "PsdBytes.h"
#include "PsdFormat.h"

#include "PsdAdjustmentCodec.h"
#include "PsdAdjustmentData.h"
#include "PsdChannelCodec.h"
#include "PsdCmyk.h"
#include "PsdLayerEffects.h"
#include "PsdLayerEffectsCodec.h"
#include "PsdPatternCodec.h"
#include "PsdRowPacker.h"
#include "PsdStream.h"
#include "PsdTextCodec.h"
#include "WriteFailure.h"
#include "PsdTextData.h"
#include "PsdVectorMask.h"

#include <QBuffer>
#include <QMap>
#include <QCoreApplication>
#include <QSaveFile>
#include <QSet>
#include <QtConcurrent>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace PsdFormat;

constexpr int kThumbnailSide = 160;
constexpr int kThumbnailQuality = 80;
constexpr int kGuideGrid = 576;
constexpr int kMaxPascalName = 255;
constexpr quint32 kVersionInfoVersion = 1;
constexpr quint32 kVersionInfoFileVersion = 1;
constexpr quint8 kFlagTransparencyLocked = 0x01;
constexpr quint8 kFlagBit4Useful = 0x08;
constexpr quint8 kFlagNoPixels = 0x10;
constexpr qint16 kAlphaChannelId = -1;
constexpr qint16 kUserMaskId = -2;
constexpr qint16 kRealUserMaskId = -3;

using PsdBytes::put8;
using PsdBytes::put16;
using PsdBytes::put32;
using PsdBytes::put64;
using PsdBytes::putDouble;

void putLength(QByteArray &b, quint64 v, bool wide) { wide ? put64(b, v) : put32(b, quint32(v)); }
void pad(QByteArray &b, int multiple, int from = 0)
{
    while ((b.size() - from) % multiple)
        b.append('\0');
}

// A record's name bytes, padded with their length byte to four.
QByteArray pascalBytes(const QByteArray &bytes)
{
    QByteArray b;
    put8(b, quint8(bytes.size()));
    b += bytes;
    pad(b, 4);
    return b;
}

// Latin-1, one '?' for each character past it, as other writers do: the full name is the
// Unicode block's.
QByteArray pascalName(const QString &name)
{
    QByteArray latin;
    const QVector<uint> characters = name.toUcs4();
    for (const uint c : characters) {
        if (latin.size() == kMaxPascalName)
            break;
        latin.append(c < 256 ? char(c) : '?');
    }
    return pascalBytes(latin);
}

// A length in UTF-16 units, then the units, the last a zero.
QByteArray unicodeString(const QString &text)
{
    QByteArray b;
    put32(b, quint32(text.size() + 1));
    for (const QChar ch : text)
        put16(b, ch.unicode());
    put16(b, 0);
    return b;
}

QByteArray block(const char *key, const QByteArray &data, bool wideLength = false)
{
    QByteArray b("8BIM");
    b += key;
    QByteArray padded = data;
    pad(padded, 2);
    putLength(b, quint64(padded.size()), wideLength);
    return b + padded;
}

QByteArray resource(int id, const QByteArray &data)
{
    QByteArray b("8BIM");
    put16(b, id);
    put16(b, 0); // empty name, padded
    put32(b, quint32(data.size()));
    b += data;
    pad(b, 2);
    return b;
}

// Channels packed together, in the file's order: the bytes after each one's compression word.
// `worded`: each one's bytes already start with their compression word.
struct PackJob {
    int compression = PsdChannelCodec::Raw;
    std::function<std::vector<QByteArray>()> pack;
    bool worded = false;
};

// A job's channels, each after its compression word.
std::vector<QByteArray> withWords(const PackJob &job)
{
    std::vector<QByteArray> channels = job.pack();
    if (job.worded)
        return channels;
    QByteArray word;
    PsdBytes::put16(word, job.compression);
    for (QByteArray &bytes : channels)
        bytes.prepend(word);
    return channels;
}

// Whether a group's block as read says what the record does: its kind and, where it gives
// one, its blend key.
bool sectionBlockAsRead(const PSDLayerRecord &r)
{
    const QByteArray &b = r.sectionBlock;
    if (r.sectionKey.size() != 4 || b.size() < 4 || qFromBigEndian<quint32>(b.constData()) != quint32(r.sectionKind))
        return false;
    // Without a key of its own the record's gives it, which cannot pass through.
    if (b.size() < 12)
        return r.recordBlendKey.isEmpty() && r.blendKey != QLatin1String("pass");
    return b.mid(4, 4) == "8BIM" && b.mid(8, 4) == r.blendKey.toLatin1();
}

// A picture's colour and transparency channels as stored in the file it was read from, in
// `ids` order; where the stored bytes are gone or changed, all of them packed from the
// picture (`packed`: each colour channel in turn, then the transparency, used alone where the
// file had none).
PackJob storedJob(const PsdStoredChannels &stored, const QVector<qint16> &ids, const std::vector<PackJob> &packed)
{
    PackJob job;
    job.worded = true;
    job.pack = [=] {
        std::vector<QByteArray> channels;
        for (const qint16 id : ids) {
            if (id == kAlphaChannelId && !stored.has(id) && !packed.empty()) {
                channels.push_back(withWords(packed.back()).front());
                continue;
            }
            QByteArray bytes = stored.read(id);
            if (bytes.isEmpty()) {
                std::vector<QByteArray> all;
                for (const PackJob &one : packed)
                    for (QByteArray &b : withWords(one))
                        all.push_back(std::move(b));
                channels.clear();
                for (const qint16 each : ids)
                    channels.push_back(each == kAlphaChannelId || size_t(each) + 1 >= all.size() ? all.back() : all.at(size_t(each)));
                return channels;
            }
            channels.push_back(std::move(bytes));
        }
        return channels;
    };
    return job;
}

// The file being replaced: its cached pages are of no use once the new one is in place.
// Dropped before the write, their memory serves the new file's pages.
void forgetCachedFile(const QString &path)
{
    // Without waiting on a pipe that has the name; only a plain file is touched.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// Runs the jobs on the pool a few ahead of the one handed to `take`, in order, so that
// only those jobs' packed bytes are held at once.
bool packInOrder(const std::vector<PackJob> &jobs, const std::function<bool(const PackJob &, std::vector<QByteArray> &)> &take)
{
    const size_t ahead = size_t(qMax(2, QThreadPool::globalInstance()->maxThreadCount()));
    std::deque<QFuture<std::vector<QByteArray>>> running;
    size_t next = 0;
    for (size_t done = 0; done < jobs.size(); ++done) {
        while (next < jobs.size() && running.size() < ahead)
            running.push_back(QtConcurrent::run(jobs[next++].pack));
        std::vector<QByteArray> packed = running.front().result();
        running.pop_front();
        if (!take(jobs[done], packed)) {
            for (QFuture<std::vector<QByteArray>> &job : running)
                job.waitForFinished();
            return false;
        }
    }
    return true;
}

using PsdFormat::kFloatDepth;

// 8-bit sRGB levels as the linear light float documents store.
const std::array<float, 256> &linearLevels()
{
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double v = i / 255.0;
            t[size_t(i)] = float(v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
        }
        return t;
    }();
    return table;
}

void putFloatSample(float v, uchar *out)
{
    quint32 bits;
    std::memcpy(&bits, &v, sizeof bits);
    qToBigEndian<quint32>(bits, out);
}

// One channel's row in the document's depth. Given an `alpha` row, colour is stored blended
// over white at that opacity, as readers expect the flattened picture. At 32 bits colour
// (`light`) is stored as linear light, and blended so.
void putSamples(const uchar *values, int stride, const uchar *alpha, int alphaStride, int width, int depth, uchar *out,
                bool light = false)
{
    if (depth == kFloatDepth) {
        const std::array<float, 256> &linear = linearLevels();
        for (int x = 0; x < width; ++x) {
            const int v = values[qint64(x) * stride];
            float f = light ? linear[size_t(v)] : float(v / 255.0);
            if (alpha) {
                const float a = float(alpha[qint64(x) * alphaStride] / 255.0);
                f = f * a + (1 - a);
            }
            putFloatSample(f, out + 4 * x);
        }
        return;
    }
    for (int x = 0; x < width; ++x) {
        const int v = values[qint64(x) * stride];
        if (alpha) {
            // White under stored colour c at opacity a, in 1/255 steps of the sample.
            const int a = alpha[qint64(x) * alphaStride];
            const int matted = v * a + 255 * (255 - a);
            if (depth == PsdFormat::kDeepDepth)
                qToBigEndian<quint16>(quint16((matted * 257 + 127) / 255), out + 2 * x);
            else
                out[x] = uchar((matted + 127) / 255);
        } else if (depth == PsdFormat::kDeepDepth) {
            qToBigEndian<quint16>(quint16(v * 257), out + 2 * x);
        } else {
            out[x] = uchar(v);
        }
    }
}

// The byte of each channel in a QRgb in memory (blue, green, red, alpha on little-endian).
int byteOf(int shift) { return QSysInfo::ByteOrder == QSysInfo::LittleEndian ? shift / 8 : 3 - shift / 8; }
constexpr int kShifts[4] = {16, 8, 0, 24};

// Packs channel `channel` (0 red, 1 green, 2 blue, 3 transparency) of an RGB picture.
QByteArray packRgbChannel(const QImage &image, int channel, bool matte, int compression, const PsdChannelCodec::Plane &plane, int depth)
{
    PsdRowPacker packer(compression, plane);
    QImage scratch;
    QByteArray samples(int(plane.rowBytes()), Qt::Uninitialized);
    auto *out = reinterpret_cast<uchar *>(samples.data());
    const int at = byteOf(kShifts[channel]);
    const int alphaAt = byteOf(kShifts[3]);
    for (int y = 0; y < plane.height; ++y) {
        const uchar *line = scanLineIn(image, y, QImage::Format_ARGB32, scratch);
        putSamples(line + at, 4, matte && channel < 3 ? line + alphaAt : nullptr, 4, plane.width, depth, out, channel < 3);
        packer.add(out);
    }
    return packer.finish();
}

// The four ink channels of a picture, each row converted once.
// `kept`: the ink the picture was read from (four bytes a pixel), used in place of converting.
std::vector<QByteArray> packInk(const QImage &image, const QByteArray &profile, bool matte, int compression,
                                const PsdChannelCodec::Plane &plane, int depth, const QByteArray &kept)
{
    std::vector<std::unique_ptr<PsdRowPacker>> packers;
    for (int c = 0; c < 4; ++c)
        packers.push_back(std::make_unique<PsdRowPacker>(compression, plane));
    const PsdCmyk::InkRow convert = PsdCmyk::inkRow(profile);
    QImage scratch;
    QByteArray ink(plane.width * 4, Qt::Uninitialized);
    QByteArray alpha(plane.width, Qt::Uninitialized);
    QByteArray samples(int(plane.rowBytes()), Qt::Uninitialized);
    auto *inkRow = reinterpret_cast<uchar *>(ink.data());
    auto *alphaRow = reinterpret_cast<uchar *>(alpha.data());
    auto *out = reinterpret_cast<uchar *>(samples.data());
    for (int y = 0; y < plane.height; ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(scanLineIn(image, y, QImage::Format_ARGB32, scratch));
        if (kept.isEmpty())
            convert(line, inkRow, plane.width);
        else
            memcpy(inkRow, kept.constData() + qint64(y) * plane.width * 4, size_t(plane.width) * 4);
        for (int x = 0; x < plane.width; ++x)
            alphaRow[x] = uchar(qAlpha(line[x]));
        for (int c = 0; c < 4; ++c) {
            putSamples(inkRow + c, 4, matte ? alphaRow : nullptr, 1, plane.width, depth, out);
            packers[size_t(c)]->add(out);
        }
    }
    std::vector<QByteArray> packed;
    for (const auto &packer : packers)
        packed.push_back(packer->finish());
    return packed;
}

// A layer mask: grey rows in the document's depth.
QByteArray packMask(const QImage &mask, int compression, const PsdChannelCodec::Plane &plane, int depth)
{
    PsdRowPacker packer(compression, plane);
    QByteArray samples(int(plane.rowBytes()), Qt::Uninitialized);
    auto *out = reinterpret_cast<uchar *>(samples.data());
    QImage scratch;
    for (int y = 0; y < plane.height; ++y) {
        putSamples(scanLineIn(mask, y, QImage::Format_Grayscale8, scratch), 1, nullptr, 0, plane.width, depth, out);
        packer.add(out);
    }
    return packer.finish();
}

// A channel without content: every sample at its full value.
QByteArray packFull(int compression, const PsdChannelCodec::Plane &plane)
{
    PsdRowPacker packer(compression, plane);
    const QByteArray full(int(plane.rowBytes()), '\xff');
    for (int y = 0; y < plane.height; ++y)
        packer.add(reinterpret_cast<const uchar *>(full.constData()));
    return packer.finish();
}

// Jobs packing a picture's colour channels, then its transparency.
void addPictureJobs(std::vector<PackJob> &jobs, const QImage &image, psd_color_mode mode, const QByteArray &profile,
                    int depth, int compression, const PsdChannelCodec::Plane &plane, bool matte,
                    const QByteArray &keptInk = QByteArray(), bool alpha = true)
{
    if (mode == psd_color_mode_cmyk) {
        jobs.push_back({compression, [=] { return packInk(image, profile, matte, compression, plane, depth, keptInk); }});
    } else if (mode == psd_color_mode_grayscale) {
        // Grey pictures hold their level in each colour channel alike.
        QImage levels = image;
        if (!image.allGray()) {
            levels = image.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < levels.height(); ++y) {
                auto *line = reinterpret_cast<QRgb *>(levels.scanLine(y));
                for (int x = 0; x < levels.width(); ++x) {
                    const int v = qGray(line[x]);
                    line[x] = qRgba(v, v, v, qAlpha(line[x]));
                }
            }
        }
        jobs.push_back({compression, [=] { return std::vector<QByteArray>{packRgbChannel(levels, 0, matte, compression, plane, depth)}; }});
    } else {
        for (int c = 0; c < 3; ++c)
            jobs.push_back({compression, [=] { return std::vector<QByteArray>{packRgbChannel(image, c, matte, compression, plane, depth)}; }});
    }
    if (alpha)
        jobs.push_back({compression, [=] { return std::vector<QByteArray>{packRgbChannel(image, 3, false, compression, plane, depth)}; }});
}

// A plane of samples as stored.
QByteArray packPlane(const QByteArray &samples, int compression, const PsdChannelCodec::Plane &plane)
{
    PsdRowPacker packer(compression, plane);
    const qint64 rowBytes = plane.rowBytes();
    for (int y = 0; y < plane.height; ++y)
        packer.add(reinterpret_cast<const uchar *>(samples.constData()) + y * rowBytes);
    return packer.finish();
}

// A resource's signature, id, empty name and length.
constexpr int kResourceHeadBytes = 12;
constexpr int kResolutionBytes = 16;
// Version, grid across and down, guide count.
constexpr int kGuidesHeadBytes = 16;
constexpr int kGuidesCountAt = 12;
// The version resource's version, then whether the flattened picture is real.
constexpr int kVersionFlagAt = 4;
// Written here from the document, in this order where the file has none of its own.
const QVector<int> kOwnResources = {kResolutionResource, kGuidesResource, kGlobalAngleResource, kProfileResource,
                                    kOldThumbnailResource, kThumbnailResource, kVersionInfoResource};

// Each resource of stored (as a file stores them, one after another): its id, all its bytes and its data.
template<class Visit>
void forEachResource(const QByteArray &stored, Visit visit)
{
    int at = 0;
    while (at + kResourceHeadBytes <= stored.size()) {
        const int id = qFromBigEndian<quint16>(stored.constData() + at + 4);
        const int nameLength = quint8(stored.at(at + 6));
        const int lengthAt = at + 6 + ((nameLength + 2) & ~1);
        if (lengthAt + 4 > stored.size())
            return;
        const quint32 length = qFromBigEndian<quint32>(stored.constData() + lengthAt);
        const qint64 end = qint64(lengthAt) + 4 + length + (length & 1);
        if (end > stored.size())
            return;
        visit(id, stored.mid(at, int(end - at)), stored.mid(lengthAt + 4, int(length)));
        at = int(end);
    }
}

// A shape's fill: its kind's key and settings, in a block of the shape's own.
const char kShapeFillKey[] = "vscg";

// The fill block a shape was read with, while the layer is still a fill of that kind; else empty.
QByteArray shapeFill(const PSDLayerRecord &r)
{
    const QByteArray key = PsdAdjustmentCodec::keyOf(r.layerKind);
    if (key.isEmpty())
        return QByteArray();
    for (const auto &kept : r.keptBlocks)
        if (kept.first == kShapeFillKey && kept.second.startsWith(key))
            return kept.second;
    return QByteArray();
}

// Whether a fill block as read holds the settings given (as this program writes them).
bool sameSettings(psd_layer_type kind, const QByteArray &read, const QByteArray &settings)
{
    const QByteArray key = read.left(4);
    PsdStream stream(reinterpret_cast<const uchar *>(read.constData()) + key.size(), read.size() - key.size());
    PSDAdjustmentData data;
    return PsdAdjustmentCodec::read(key, stream, data) && stream.ok() && PsdAdjustmentCodec::write(kind, data) == settings;
}

// A mask record read without pixels or bounds, which nothing has replaced since.
bool keepsEmptyMask(const PSDLayerRecord &r) { return r.emptyMask && !r.maskRect.isValid(); }

// A mask without pixels has a channel without data all the same: one its record declares
// (the raster part of a record kept as read, beside an outline), or one read so.
bool emptyMaskChannel(const PSDLayerRecord &r)
{
    return !r.emptyMaskUnlisted
           && (keepsEmptyMask(r) || (!r.maskRect.isValid() && CPePsdSaver::maskRecordHasTwoParts(r.keptMaskData)));
}

} // namespace

CPePsdSaver::CPePsdSaver(QObject *parent) : QObject(parent) {}

CPePsdSaver::~CPePsdSaver() = default;

bool CPePsdSaver::newPsd(int width, int height, int channels, int depth, psd_color_mode mode)
{
    m_layers.clear();
    m_patterns.clear();
    m_guides.clear();
    m_composite = QImage();
    m_compositeInkPicture = QImage();
    m_compositeInk.clear();
    m_compositeStored = PsdStoredChannels();
    m_notices.clear();
    m_compositeTransparency = true;
    m_compositeExtras.clear();
    m_error.clear();
    if (width <= 0 || height <= 0 || width > kMaxSidePsb || height > kMaxSidePsb
        || (depth != PsdFormat::kPlainDepth && depth != PsdFormat::kDeepDepth && depth != kFloatDepth) || (depth == kFloatDepth && mode == psd_color_mode_cmyk)
        || (mode != psd_color_mode_rgb && mode != psd_color_mode_cmyk && mode != psd_color_mode_grayscale)) {
        m_width = m_height = 0;
        return fail(SaveNoDocument, QStringLiteral("Cannot write a %1 x %2 document at %3 bits in colour mode %4")
                                        .arg(width)
                                        .arg(height)
                                        .arg(depth)
                                        .arg(int(mode)));
    }
    m_width = width;
    m_height = height;
    m_mode = mode;
    m_depth = depth;
    const int colours = colourCount();
    // The composite always carries its transparency.
    m_channels = qMax(channels, colours + 1);
    return true;
}

void CPePsdSaver::setResolution(double dpi)
{
    if (!(dpi > 0))
        return;
    m_dpi = dpi;
    if (dpi > kMaxResolution) {
        m_dpi = kMaxResolution;
        m_notices << QStringLiteral("A resolution of %1 ppi is written as %2 ppi, the most a PSD file holds.")
                         .arg(dpi, 0, 'f', 0)
                         .arg(std::floor(kMaxResolution), 0, 'f', 0);
    }
}

void CPePsdSaver::setICCProfile(const QByteArray &profile) { m_profile = profile; }

PSDLayerRecord *CPePsdSaver::addRecord(const QString &name)
{
    if (m_width <= 0)
        return nullptr;
    Layer layer;
    layer.record = std::make_unique<PSDLayerRecord>();
    layer.record->name = name;
    m_layers.push_back(std::move(layer));
    return m_layers.back().record.get();
}

CPePsdSaver::Layer *CPePsdSaver::layerOf(const PSDLayerRecord *record)
{
    for (Layer &layer : m_layers)
        if (layer.record.get() == record)
            return &layer;
    return nullptr;
}

PSDLayerRecord *CPePsdSaver::addImageLayer(const QString &name, const QPoint &topLeft, const QImage &image, bool isTextLayer)
{
    if (image.isNull())
        return nullptr;
    PSDLayerRecord *r = addRecord(name);
    if (!r)
        return nullptr;
    r->left = topLeft.x();
    r->top = topLeft.y();
    r->right = r->left + image.width();
    r->bottom = r->top + image.height();
    r->isTextLayer = isTextLayer;
    if (isTextLayer)
        r->layerKind = psd_layer_type_text;
    m_layers.back().image = image;
    return r;
}

PSDLayerRecord *CPePsdSaver::addGroupLayer(const QString &name)
{
    PSDLayerRecord *r = addRecord(name);
    if (r) {
        r->sectionKind = psd_section_open;
        r->layerKind = psd_layer_type_folder;
        r->blendKey = QStringLiteral("pass");
    }
    return r;
}

PSDLayerRecord *CPePsdSaver::addGroupDeliverLayer()
{
    PSDLayerRecord *r = addRecord(QStringLiteral("</Layer group>"));
    if (r)
        r->sectionKind = psd_section_divider;
    return r;
}

PSDLayerRecord *CPePsdSaver::addEffectLayer(const QString &name, psd_layer_type kind, const QRect &bounds,
                                            const QImage &pixels)
{
    PSDLayerRecord *r = addRecord(name);
    if (!r)
        return nullptr;
    r->layerKind = kind;
    if (!bounds.isEmpty()) {
        // The fill's pixels where they are given for its bounds, else clear ones.
        const bool given = pixels.size() == bounds.size();
        QImage clear = given ? pixels.convertToFormat(QImage::Format_ARGB32) : QImage(bounds.size(), QImage::Format_ARGB32);
        if (!clear.isNull()) {
            if (!given)
                clear.fill(Qt::transparent);
            r->left = bounds.left();
            r->top = bounds.top();
            r->right = bounds.left() + bounds.width();
            r->bottom = bounds.top() + bounds.height();
            m_layers.back().image = clear;
        }
    } else if (bounds.width() < 0 || bounds.height() < 0) {
        // A rectangle of negative size as its file stored it: no pixels.
        r->left = bounds.left();
        r->top = bounds.top();
        r->right = bounds.left() + bounds.width();
        r->bottom = bounds.top() + bounds.height();
    }
    return r;
}

bool CPePsdSaver::addImageLayerMask(PSDLayerRecord *record, const QImage &mask, const QRectF &rect)
{
    Layer *layer = layerOf(record);
    if (!layer || mask.isNull())
        return false;
    const QRect place = rect.toRect();
    layer->mask = mask.size() == place.size() ? mask : mask.scaled(place.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    record->maskRect = place;
    return true;
}

bool CPePsdSaver::addRenderedLayerMask(PSDLayerRecord *record, const QImage &drawing)
{
    Layer *layer = layerOf(record);
    if (!layer || drawing.isNull() || drawing.size() != record->renderedMaskRect.size())
        return false;
    layer->rendered = drawing;
    return true;
}

bool CPePsdSaver::maskRecordHasTwoParts(const QByteArray &data)
{
    constexpr int kPartBytes = 18;
    if (data.size() - kPartBytes < kPartBytes)
        return false;
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    if (!(bytes[kPartBytes - 1] & kMaskHasParameters))
        return true;
    // Bytes a writer may pad the record with past what it holds.
    constexpr int kPadding = 3;
    const auto parametersAt = [bytes](int at) {
        const quint8 present = bytes[at];
        return 1 + ((present & kMaskParamDensity) ? 1 : 0) + ((present & kMaskParamFeather) ? 8 : 0)
               + ((present & kMaskParamVectorDensity) ? 1 : 0) + ((present & kMaskParamVectorFeather) ? 8 : 0);
    };
    const int rest = data.size() - kPartBytes;
    if (rest - parametersAt(kPartBytes) >= kPartBytes)
        return true;
    // A real part's own flags (a switched-off mask's, say) can read as parameters that seem
    // to leave it no room: then the parameters after it, filling the rest, decide.
    const auto fills = [rest](int used) { return used <= rest && rest - used <= kPadding; };
    return rest > kPartBytes && fills(kPartBytes + parametersAt(2 * kPartBytes)) && !fills(parametersAt(kPartBytes));
}

void CPePsdSaver::setLayerInk(PSDLayerRecord *record, const QImage &asRead, const QByteArray &ink)
{
    if (Layer *layer = layerOf(record)) {
        layer->inkPicture = asRead;
        layer->ink = ink;
    }
}

void CPePsdSaver::setCompositeChannels(bool transparency, const QVector<QByteArray> &extras)
{
    m_compositeTransparency = transparency;
    m_compositeExtras = extras;
    m_channels = colourCount() + (transparency ? 1 : 0) + extras.size();
}

void CPePsdSaver::setCompositeInk(const QImage &asRead, const QByteArray &ink)
{
    m_compositeInkPicture = asRead;
    m_compositeInk = ink;
}

QByteArray CPePsdSaver::keptInk(const QImage &picture, const QImage &asRead, const QByteArray &ink) const
{
    if (m_mode != psd_color_mode_cmyk || ink.isEmpty() || picture.size() != asRead.size()
        || ink.size() != qint64(picture.width()) * picture.height() * 4)
        return QByteArray();
    // Pixels as read, in any form: their ink goes back as read.
    const QImage a = picture.convertToFormat(QImage::Format_ARGB32);
    const QImage b = asRead.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y)
        if (memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.width()) * 4) != 0)
            return QByteArray();
    return ink;
}

void CPePsdSaver::setLayerStoredChannels(PSDLayerRecord *record, const PsdStoredChannels &stored)
{
    if (Layer *layer = layerOf(record))
        layer->stored = stored;
}

void CPePsdSaver::setCompositeStored(const PsdStoredChannels &stored) { m_compositeStored = stored; }

bool CPePsdSaver::storedFits(const PsdStoredChannels &stored, const QRect &rect) const
{
    if (stored.isNull())
        return false;
    const PsdStoredChannels::Source &source = stored.source();
    return source.wide == m_wide && source.depth == m_depth && source.mode == int(m_mode) && stored.rect() == rect
           && m_sourcesUnchanged.value(source.path, false);
}

int CPePsdSaver::layerCompression() const
{
    // Float samples pack poorly by runs; other readers take them deflated, not all of them
    // predicted.
    return m_depth == kFloatDepth && m_compression == PsdChannelCodec::Rle ? int(PsdChannelCodec::Zip) : m_compression;
}

void CPePsdSaver::addPattern(const PE_Pattern &pattern) { m_patterns << pattern; }

void CPePsdSaver::setReadGlobalBlocks(const QList<QPair<QByteArray, QByteArray>> &blocks, const QByteArray &readPatterns)
{
    m_readGlobalBlocks = blocks;
    m_readPatterns = readPatterns;
}

void CPePsdSaver::addCompositeLayer(const QImage &image)
{
    m_composite = image;
    m_realMergedData = !image.isNull();
}

void CPePsdSaver::setCompositeData()
{
    if (m_width <= 0)
        return;
    if (m_composite.size() != QSize(m_width, m_height)) {
        QImage fitted(m_width, m_height, QImage::Format_ARGB32);
        fitted.fill(Qt::transparent);
        if (!m_composite.isNull()) {
            const QImage source = m_composite.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < qMin(m_height, source.height()); ++y)
                memcpy(fitted.scanLine(y), source.constScanLine(y), size_t(qMin(m_width, source.width())) * 4);
        }
        m_composite = fitted;
    }
}

void CPePsdSaver::addGuideLine(const PE_GUIDE &guide) { m_guides << guide; }

bool CPePsdSaver::fail(int, const QString &error)
{
    m_error = error;
    return false;
}

QByteArray CPePsdSaver::resolutionResource() const
{
    QByteArray resolution;
    const quint32 fixed = quint32(qBound<qint64>(1, qRound64(m_dpi * kFixedOne), std::numeric_limits<quint32>::max()));
    put32(resolution, fixed);
    put16(resolution, 1); // pixels per inch
    put16(resolution, 1); // width shown in inches
    put32(resolution, fixed);
    put16(resolution, 1);
    put16(resolution, 1);
    return resolution;
}

QByteArray CPePsdSaver::guidesResource() const
{
    if (m_guides.isEmpty())
        return QByteArray();
    QByteArray guides;
    put32(guides, 1);
    put32(guides, kGuideGrid);
    put32(guides, kGuideGrid);
    put32(guides, quint32(m_guides.size()));
    for (const PE_GUIDE &g : m_guides) {
        put32(guides, quint32(g.location));
        put8(guides, g.direction);
    }
    return guides;
}

QByteArray CPePsdSaver::thumbnailResource() const
{
    if (m_composite.isNull())
        return QByteArray();
    const QImage small =
        m_composite.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB888);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "JPEG", kThumbnailQuality);
    QByteArray thumb;
    const int rowBytes = (small.width() * 24 + 31) / 32 * 4;
    put32(thumb, 1); // JPEG
    put32(thumb, quint32(small.width()));
    put32(thumb, quint32(small.height()));
    put32(thumb, quint32(rowBytes));
    put32(thumb, quint32(rowBytes * small.height()));
    put32(thumb, quint32(jpeg.size()));
    put16(thumb, 24);
    put16(thumb, 1);
    return thumb + jpeg;
}

QByteArray CPePsdSaver::versionResource() const
{
    QByteArray version;
    put32(version, kVersionInfoVersion);
    put8(version, m_realMergedData ? 1 : 0);
    const QString program = QCoreApplication::applicationName();
    version += unicodeString(program);
    version += unicodeString(program);
    put32(version, kVersionInfoFileVersion);
    return version;
}

QByteArray CPePsdSaver::ownResource(int id, const QByteArray *read, const QByteArray &data) const
{
    // A file read without the resource goes back without it while readers take the document
    // for what it is without it; a new document has them all.
    switch (id) {
    case kResolutionResource: {
        const QByteArray resolution = resolutionResource();
        // The file's own while it says the same (it may show the sizes in other units).
        if (read && data.size() >= kResolutionBytes && data.left(4) == resolution.left(4)
            && data.mid(8, 4) == resolution.mid(8, 4))
            return *read;
        if (!read && m_readFile && qRound64(m_dpi * kFixedOne) == qRound64(kDefaultDpi * kFixedOne))
            return QByteArray();
        return resource(id, resolution);
    }
    case kGuidesResource: {
        // The file's grid stays while its guides are the ones written.
        const QByteArray guides = guidesResource();
        if (read && data.size() >= kGuidesHeadBytes
            && (guides.isEmpty() ? qFromBigEndian<quint32>(data.constData() + kGuidesCountAt) == 0
                                 : data.mid(kGuidesCountAt) == guides.mid(kGuidesCountAt)))
            return *read;
        return guides.isEmpty() ? QByteArray() : resource(id, guides);
    }
    case kGlobalAngleResource: {
        QByteArray angle;
        put32(angle, quint32(m_globalAngle));
        if (read && data == angle)
            return *read;
        if (!read && m_readFile && m_globalAngle == kDefaultGlobalAngle)
            return QByteArray();
        return resource(id, angle);
    }
    case kProfileResource:
        if (read && data == m_profile)
            return *read;
        return m_profile.isEmpty() ? QByteArray() : resource(id, m_profile);
    case kOldThumbnailResource:
    case kThumbnailResource: {
        // The file's small pictures while its flattened picture goes back as read; else one
        // drawn anew in the place of the file's (of the newer kind where it has both).
        if (read && m_pictureAsRead)
            return *read;
        const bool drawn = read ? id == kThumbnailResource || !m_readResourceIds.contains(kThumbnailResource)
                                : !m_readFile && id == kThumbnailResource;
        const QByteArray thumbnail = drawn ? thumbnailResource() : QByteArray();
        return thumbnail.isEmpty() ? QByteArray() : resource(kThumbnailResource, thumbnail);
    }
    case kVersionInfoResource:
        // Readers take a document without it for one whose flattened picture is real.
        if (read && data.size() > kVersionFlagAt && (data.at(kVersionFlagAt) != 0) == m_realMergedData)
            return *read;
        if (!read && m_readFile && m_realMergedData)
            return QByteArray();
        return resource(id, versionResource());
    default:
        return QByteArray();
    }
}

QByteArray CPePsdSaver::resources() const
{
    // A document read from a file keeps the file's resources in their order, the writer's own
    // among them as the document has them now; those the file lacked only where the document
    // needs them said.
    QByteArray out;
    forEachResource(m_storedResources, [&](int id, const QByteArray &whole, const QByteArray &data) {
        if (kOwnResources.contains(id))
            out += ownResource(id, &whole, data);
        else if (keptResource(id))
            out += whole;
    });
    for (const int id : kOwnResources)
        if (!m_readResourceIds.contains(id))
            out += ownResource(id, nullptr, QByteArray());
    return out;
}

void CPePsdSaver::setStoredResources(const QByteArray &resources, int layerRecords, int channels)
{
    m_storedResources = resources;
    m_storedLayerRecords = layerRecords;
    m_storedChannels = channels;
    m_readFile = true;
    m_readResourceIds.clear();
    forEachResource(m_storedResources, [this](int id, const QByteArray &, const QByteArray &) { m_readResourceIds.insert(id); });
}

bool CPePsdSaver::keptResource(int id) const
{
    // Layer state, groups, selection ids, groups enabled: one entry per layer. The seed of new
    // layer ids is the document's: readers start past the ids the layers hold.
    static const QSet<int> perLayer = {1024, 1026, 1069, 1072};
    // Names, identifiers, colours and display of the extra channels.
    static const QSet<int> perChannel = {1006, 1007, 1045, 1053, 1067, 1077};
    return (!perLayer.contains(id) || m_storedLayerRecords == int(m_layers.size()))
           && (!perChannel.contains(id) || m_storedChannels == m_channels);
}

QVector<qint16> CPePsdSaver::channelIds(const Layer &layer) const
{
    const int colours = colourCount();
    QVector<qint16> ids;
    const PSDLayerRecord &r = *layer.record;
    // Copied as stored, the channels keep the file's order; a picture read without
    // transparency (a background) goes back without it.
    if (!layer.image.isNull() && storedFits(layer.stored, QRect(r.left, r.top, layer.image.width(), layer.image.height()))) {
        ids = layer.stored.ids();
    } else {
        for (int c = 0; c < colours; ++c)
            ids << qint16(c);
        ids << kAlphaChannelId;
    }
    // A record kept as read: the outline's drawing first, then the raster mask, the "real"
    // one when the drawing is there too.
    if (!layer.record->keptMaskData.isEmpty()) {
        if (!layer.rendered.isNull())
            ids << kUserMaskId;
        if (!layer.mask.isNull() || emptyMaskChannel(*layer.record))
            ids << (maskRecordHasTwoParts(layer.record->keptMaskData) ? kRealUserMaskId : kUserMaskId);
        return ids;
    }
    // Beside an outline, the raster mask is the "real" one.
    if (!layer.mask.isNull())
        ids << (layer.record->vectorMask && layer.record->maskRect.isValid() ? kRealUserMaskId : kUserMaskId);
    else if (emptyMaskChannel(*layer.record))
        ids << kUserMaskId;
    return ids;
}

QByteArray CPePsdSaver::maskData(const PSDLayerRecord &r)
{
    if (!r.keptMaskData.isEmpty())
        return r.keptMaskData;
    QByteArray mask;
    const bool raster = r.maskRect.isValid();
    // Other programs leave a raster mask's density and feather beside an outline alone: they
    // go back with it.
    quint8 parameters = 0;
    if (r.maskHasParameters)
        parameters = r.maskParameterFlags
                     & (kMaskParamDensity | kMaskParamFeather | kMaskParamVectorDensity | kMaskParamVectorFeather);
    if (!raster && !parameters && !keepsEmptyMask(r))
        return mask;
    auto putRect = [&mask](const QRect &place) {
        put32(mask, quint32(place.top()));
        put32(mask, quint32(place.left()));
        put32(mask, quint32(place.top() + place.height()));
        put32(mask, quint32(place.left() + place.width()));
    };
    // A mask without pixels keeps its colour and switch as read.
    const bool empty = keepsEmptyMask(r);
    const quint8 disabled = (raster || empty) && r.maskDisabled ? kMaskDisabled : 0;
    const quint8 hasParameters = parameters ? kMaskHasParameters : 0;
    const quint8 kept = raster ? quint8(r.maskKeptFlags & ~kMaskDecidedFlags) : 0;
    if (raster && r.vectorMask) {
        // The outline's part (drawn from its block, so without bounds of its own), then the
        // raster mask's.
        putRect(QRect());
        put8(mask, 0);
        put8(mask, hasParameters);
        put8(mask, quint8(disabled | kept));
        put8(mask, r.maskDefaultColor);
        putRect(r.maskRect);
    } else {
        putRect(raster ? r.maskRect : QRect());
        put8(mask, raster || empty ? r.maskDefaultColor : 0);
        put8(mask, quint8(disabled | hasParameters | kept));
    }
    if (!parameters) {
        put16(mask, 0);
        return mask;
    }
    put8(mask, parameters);
    const auto densityByte = [](double density) { return quint8(qBound(0, qRound(density * 255), 255)); };
    if (parameters & kMaskParamDensity)
        put8(mask, densityByte(r.maskDensity));
    if (parameters & kMaskParamFeather)
        putDouble(mask, r.maskFeather);
    if (parameters & kMaskParamVectorDensity)
        put8(mask, densityByte(r.vectorMaskDensity));
    if (parameters & kMaskParamVectorFeather)
        putDouble(mask, r.vectorMaskFeather);
    return mask;
}

QByteArray CPePsdSaver::extraData(const PSDLayerRecord &r) const
{
    QByteArray extra;
    const QByteArray mask = maskData(r);
    put32(extra, quint32(mask.size()));
    extra += mask;
    // Blending ranges: as read while they cover the page's channels (nothing here changes
    // them), or as a read record had them (fewer, or none: the rest blend wholly); else
    // everything blends, grey and each colour channel.
    const int colours = colourCount();
    const int rangesSize = 8 * (colours + 1);
    if ((r.blendingRanges.size() >= rangesSize || r.readFlags >= 0) && r.blendingRanges.size() % 8 == 0) {
        put32(extra, quint32(r.blendingRanges.size()));
        extra += r.blendingRanges;
    } else {
        put32(extra, quint32(rangesSize));
        for (int c = 0; c < 2 * (colours + 1); ++c)
            put32(extra, 0x0000FFFF);
    }
    // The name's bytes as read, with or without a Unicode block, while the writer vouches the
    // name is the one they say.
    if (r.nameAsRead && r.readPascalName.size() <= kMaxPascalName) {
        extra += pascalBytes(r.readPascalName);
        if (!r.readUnicodeName.isEmpty())
            extra += block("luni", r.readUnicodeName);
    } else {
        extra += pascalName(r.name);
        extra += block("luni", unicodeString(r.name));
    }
    QByteArray id;
    put32(id, r.psdLayerId);
    extra += block("lyid", id);
    if (sectionBlockAsRead(r)) {
        extra += block(r.sectionKey.constData(), r.sectionBlock);
    } else if (r.sectionKind != psd_section_none) {
        QByteArray section;
        put32(section, quint32(r.sectionKind));
        section += "8BIM";
        section += r.blendKey.toLatin1().leftJustified(4, ' ', true);
        extra += block("lsct", section);
    }
    if (r.lockBits.size() == 4) {
        extra += block("lspf", r.lockBits);
    } else if (r.locked) {
        QByteArray locks;
        put32(locks, 0x80000000u);
        extra += block("lspf", locks);
    }
    if (!r.pageBackground.isEmpty())
        extra += block(kPageBackgroundKey, r.pageBackground);
    if (r.pageLayers) {
        QByteArray marker;
        put32(marker, 1);
        extra += block(kPageLayersKey, marker);
    }
    if (r.fillOpacity != 255) {
        QByteArray fill;
        put8(fill, r.fillOpacity);
        extra += block("iOpa", fill);
    }
    extra += richBlocks(r);
    // What was read and not understood goes back as it came; blocks whose length the large
    // variant widens are left out of it.
    const bool shape = !shapeFill(r).isEmpty();
    for (const auto &kept : r.keptBlocks)
        if (kept.first.size() == 4 && !(m_wide && PsdFormat::hasWideLength(kept.first)) && !(shape && kept.first == kShapeFillKey))
            extra += block(kept.first.constData(), kept.second);
    return extra;
}

QByteArray CPePsdSaver::layerRecords(bool wide, std::vector<int> &lengthAt) const
{
    QByteArray info;
    // A negative count: the composite's first extra channel is its transparency.
    put16(info, m_compositeTransparency ? -int(m_layers.size()) : int(m_layers.size()));
    // Bottom first.
    for (auto layer = m_layers.crbegin(); layer != m_layers.crend(); ++layer) {
        const PSDLayerRecord &r = *layer->record;
        const QVector<qint16> ids = channelIds(*layer);
        put32(info, quint32(r.top));
        put32(info, quint32(r.left));
        put32(info, quint32(r.bottom));
        put32(info, quint32(r.right));
        put16(info, ids.size());
        for (const qint16 id : ids) {
            put16(info, id);
            // Patched once the channel is packed and written.
            lengthAt.push_back(info.size());
            putLength(info, 0, wide);
        }
        info += "8BIM";
        const QString recordBlend = !r.recordBlendKey.isEmpty() && sectionBlockAsRead(r) ? r.recordBlendKey : r.blendKey;
        info += recordBlend.toLatin1().leftJustified(4, ' ', true);
        put8(info, r.opacity);
        put8(info, r.clipping);
        quint8 flags = (r.transparencyProtected ? 1 : 0) | kFlagBit4Useful;
        if (!r.visible)
            flags |= kFlagHidden;
        if (r.sectionKind != psd_section_none || r.pixelsIrrelevant)
            flags |= kFlagNoPixels;
        constexpr quint8 kDecided = kFlagTransparencyLocked | kFlagHidden | kFlagNoPixels;
        if (r.readFlags >= 0) {
            // A group's records hold no pixels whether or not their writer said so: its bit
            // goes back as read.
            const quint8 decided = r.sectionKind != psd_section_none ? quint8(kDecided & ~kFlagNoPixels) : kDecided;
            flags = quint8((flags & decided) | (r.readFlags & ~decided));
        }
        put8(info, flags);
        put8(info, 0);
        const QByteArray extra = extraData(r);
        put32(info, quint32(extra.size()));
        info += extra;
    }
    return info;
}

bool CPePsdSaver::writeChannels(QFileDevice &file, bool wide, std::vector<quint64> &lengths) const
{
    const int colours = colourCount();
    // Records go bottom first; their channels are packed on the pool, a few ahead of the
    // one written.
    std::vector<PackJob> jobs;
    for (auto layer = m_layers.crbegin(); layer != m_layers.crend(); ++layer) {
        PsdChannelCodec::Plane plane;
        plane.wide = wide;
        plane.bytesPerSample = m_depth / 8;
        if (layer->image.isNull()) {
            jobs.push_back({PsdChannelCodec::Raw, [colours] { return std::vector<QByteArray>(size_t(colours + 1)); }});
        } else {
            plane.width = layer->image.width();
            plane.height = layer->image.height();
            std::vector<PackJob> picture;
            addPictureJobs(picture, layer->image, m_mode, m_profile, m_depth, layerCompression(), plane, false,
                           keptInk(layer->image, layer->inkPicture, layer->ink));
            const PSDLayerRecord &r = *layer->record;
            if (storedFits(layer->stored, QRect(r.left, r.top, plane.width, plane.height))) {
                QVector<qint16> ids = channelIds(*layer);
                ids.erase(std::remove_if(ids.begin(), ids.end(), [](qint16 id) { return id < kAlphaChannelId; }), ids.end());
                jobs.push_back(storedJob(layer->stored, ids, picture));
            } else {
                jobs.insert(jobs.end(), picture.begin(), picture.end());
            }
        }
        if (!layer->rendered.isNull() && !layer->record->keptMaskData.isEmpty()) {
            plane.width = layer->rendered.width();
            plane.height = layer->rendered.height();
            const QImage drawing = layer->rendered;
            const int compression = layerCompression();
            const int depth = m_depth;
            jobs.push_back({compression, [=] { return std::vector<QByteArray>{packMask(drawing, compression, plane, depth)}; }});
        }
        if (!layer->mask.isNull()) {
            plane.width = layer->mask.width();
            plane.height = layer->mask.height();
            const QImage mask = layer->mask;
            const int compression = layerCompression();
            const int depth = m_depth;
            jobs.push_back({compression, [=] { return std::vector<QByteArray>{packMask(mask, compression, plane, depth)}; }});
        } else if (emptyMaskChannel(*layer->record)) {
            jobs.push_back({PsdChannelCodec::Raw, [] { return std::vector<QByteArray>(1); }});
        }
    }
    return packInOrder(jobs, [&](const PackJob &job, std::vector<QByteArray> &channels) {
        QByteArray compression;
        if (!job.worded)
            put16(compression, job.compression);
        for (QByteArray &bytes : channels) {
            if (file.write(compression) != compression.size() || file.write(bytes) != bytes.size())
                return false;
            lengths.push_back(quint64(compression.size()) + quint64(bytes.size()));
            bytes.clear();
        }
        return true;
    });
}

bool CPePsdSaver::writeLayerSection(QFileDevice &file, bool wide) const
{
    std::vector<int> lengthAt;
    const QByteArray info = layerRecords(wide, lengthAt);
    const qint64 sectionStart = file.pos();
    QByteArray head;
    putLength(head, 0, wide);
    putLength(head, 0, wide);
    if (file.write(head) != head.size() || file.write(info) != info.size())
        return false;
    std::vector<quint64> lengths;
    if (!writeChannels(file, wide, lengths))
        return false;
    qint64 infoSize = info.size();
    for (const quint64 length : lengths)
        infoSize += qint64(length);
    const int padding = int((wide ? 4 - infoSize % 4 : infoSize % 2) % (wide ? 4 : 2));
    infoSize += padding;
    QByteArray globalMask(padding, '\0');
    put32(globalMask, quint32(m_readGlobalMask.size()));
    globalMask += m_readGlobalMask;
    const QByteArray patterns = PsdPatternCodec::write(m_patterns);
    const bool patternsAsRead = patterns == m_readPatterns;
    if (!patternsAsRead && !patterns.isEmpty())
        globalMask += block("Patt", patterns);
    for (const auto &kept : m_readGlobalBlocks) {
        const bool pattern = kept.first == "Patt" || kept.first == "Pat2" || kept.first == "Pat3";
        if (pattern && !patternsAsRead)
            continue;
        // The mark that the flattened picture's extra channel is its transparency holds while it is.
        const bool transparencyMark = kept.first == "Mtrn" || kept.first == "Mt16" || kept.first == "Mt32";
        if (transparencyMark && (!m_compositeTransparency || m_channels <= colourCount()))
            continue;
        globalMask += block(kept.first.constData(), kept.second, wide && PsdFormat::hasWideLength(kept.first));
    }
    if (file.write(globalMask) != globalMask.size())
        return false;
    const qint64 end = file.pos();

    // The lengths now known: the section's, the layer info's and each channel's.
    QByteArray sizes;
    // The section holds the layer info's length, the info, the global mask and the patterns.
    putLength(sizes, quint64(infoSize + (wide ? 8 : 4) + globalMask.size() - padding), wide);
    putLength(sizes, quint64(infoSize), wide);
    if (!file.seek(sectionStart) || file.write(sizes) != sizes.size())
        return false;
    const qint64 infoStart = sectionStart + sizes.size();
    for (size_t c = 0; c < lengths.size(); ++c) {
        QByteArray length;
        putLength(length, lengths[c], wide);
        if (!file.seek(infoStart + lengthAt[c]) || file.write(length) != length.size())
            return false;
    }
    return file.seek(end);
}

QByteArray CPePsdSaver::richBlocks(const PSDLayerRecord &r)
{
    QByteArray out;
    if (r.isTextLayer && r.textData)
        out += block("TySh", PsdTextCodec::write(*r.textData));
    const QByteArray key = PsdAdjustmentCodec::keyOf(r.layerKind);
    // Kinds whose settings this program does not read are written only as they were read.
    bool settingsAsRead = false;
    const bool opaque = r.layerKind == psd_layer_type_photo_filter || r.layerKind == psd_layer_type_channel_mixer
                        || r.layerKind == psd_layer_type_color_lookup || r.layerKind == psd_layer_type_gradient_map;
    if (!key.isEmpty() && r.sectionKind == psd_section_none && !r.isTextLayer && (!opaque || (r.adjustment && !r.adjustment->keptBlock.isEmpty()))) {
        const QByteArray settings = PsdAdjustmentCodec::write(r.layerKind, r.adjustment ? *r.adjustment : PSDAdjustmentData());
        const QByteArray shape = shapeFill(r);
        if (shape.isEmpty() && r.adjustment && !r.adjustment->readBlocks.isEmpty()) {
            settingsAsRead = true;
            for (const auto &read : r.adjustment->readBlocks)
                out += block(read.first.constData(), read.second);
        } else if (shape.isEmpty()) {
            out += block(key.constData(), settings);
        } else {
            out += block(kShapeFillKey, sameSettings(r.layerKind, shape, settings) ? shape : key + settings);
        }
    }
    // Only the newer block tells readers to use the newer formula.
    if (!settingsAsRead && r.layerKind == psd_layer_type_brightness_contrast && r.adjustment && !r.adjustment->brightnessLegacy)
        out += block("CgEd", PsdAdjustmentCodec::writeCurrentBrightness(*r.adjustment));
    if (r.vectorMask)
        out += block(r.vectorMaskKey.size() == 4 ? r.vectorMaskKey.constData() : "vmsk", PsdVectorMask::write(*r.vectorMask));
    if (r.artboard && r.artboard->key.size() == 4 && r.sectionKind != psd_section_none && r.sectionKind != psd_section_divider)
        out += block(r.artboard->key.constData(), r.artboard->block);
    if (r.effects && !r.effects->readBlocks.isEmpty()) {
        for (const auto &read : r.effects->readBlocks)
            out += block(read.first.constData(), read.second);
    } else if (r.effects) {
        out += block("lfx2", PsdLayerEffectsCodec::writeSingle(*r.effects));
        if (r.effects->needsMulti())
            out += block("lmfx", PsdLayerEffectsCodec::writeMulti(*r.effects));
    }
    return out;
}

bool CPePsdSaver::writeComposite(QFileDevice &file, bool wide) const
{
    PsdChannelCodec::Plane plane;
    plane.width = m_width;
    plane.height = m_height;
    plane.bytesPerSample = m_depth / 8;
    plane.wide = wide;
    if (m_storedComposite) {
        const QByteArray stored = m_compositeStored.read(0);
        if (!stored.isEmpty())
            return file.write(stored) == stored.size();
    }
    // Other readers take only raw or run-length composites; ZIP stays with the layers.
    // Float samples go raw, which every reader of them takes.
    const int compression = m_compression == PsdChannelCodec::Raw || m_depth == kFloatDepth ? PsdChannelCodec::Raw : PsdChannelCodec::Rle;
    std::vector<PackJob> jobs;
    addPictureJobs(jobs, m_composite, m_mode, m_profile, m_depth, compression, plane, true,
                   keptInk(m_composite, m_compositeInkPicture, m_compositeInk), m_compositeTransparency);
    const int colours = colourCount();
    for (int c = colours + (m_compositeTransparency ? 1 : 0), extra = 0; c < m_channels; ++c, ++extra) {
        const QByteArray kept = m_compositeExtras.value(extra);
        if (kept.size() == plane.bytes())
            jobs.push_back({compression, [=] { return std::vector<QByteArray>{packPlane(kept, compression, plane)}; }});
        else
            jobs.push_back({compression, [=] { return std::vector<QByteArray>{packFull(compression, plane)}; }});
    }
    std::vector<QByteArray> channels;
    const bool packed = packInOrder(jobs, [&](const PackJob &, std::vector<QByteArray> &some) {
        channels.insert(channels.end(), some.begin(), some.end());
        return true;
    });
    QByteArray word;
    put16(word, compression);
    if (!packed || file.write(word) != word.size())
        return false;
    // Run-length: all row counts first, then all rows.
    const qint64 table = compression == PsdChannelCodec::Rle ? qint64(m_height) * (wide ? 4 : 2) : 0;
    if (table) {
        for (const QByteArray &bytes : channels)
            if (file.write(bytes.constData(), table) != table)
                return false;
    }
    for (QByteArray &bytes : channels) {
        if (file.write(bytes.constData() + table, bytes.size() - table) != bytes.size() - table)
            return false;
        bytes.clear();
    }
    return true;
}

int CPePsdSaver::save(const QString &path)
{
    if (m_width <= 0) {
        m_error = QStringLiteral("No document to save");
        return SaveNoDocument;
    }
    setCompositeData();
    // A layer id given from a file stays the layer's; every other layer, and a second one
    // given the same id (a copied layer), gets one no other layer has.
    QSet<quint32> ids;
    quint32 next = 0;
    for (const Layer &layer : m_layers)
        next = qMax(next, layer.record->psdLayerId);
    for (Layer &layer : m_layers) {
        quint32 &id = layer.record->psdLayerId;
        if (!id || ids.contains(id))
            id = ++next;
        ids.insert(id);
    }
    const bool wide = path.endsWith(QLatin1String(".psb"), Qt::CaseInsensitive) || m_width > kMaxPsdSide || m_height > kMaxPsdSide;
    m_wide = wide;
    // Each source file is looked at once: while it is still the file read, its stored bytes
    // may be copied (each checked again as it is read).
    m_sourcesUnchanged.clear();
    auto look = [this](const PsdStoredChannels &stored) {
        if (!stored.isNull() && !m_sourcesUnchanged.contains(stored.source().path))
            m_sourcesUnchanged.insert(stored.source().path, stored.sourceUnchanged());
    };
    for (const Layer &layer : m_layers)
        look(layer.stored);
    look(m_compositeStored);
    // The stored flattened picture comes with its own channels.
    m_storedComposite = m_compositeStored.planes() >= colourCount()
                        && storedFits(m_compositeStored, QRect(0, 0, m_width, m_height));
    if (m_storedComposite) {
        m_compositeTransparency = m_compositeStored.transparency();
        m_channels = m_compositeStored.planes();
    }
    QByteArray head("8BPS");
    put16(head, wide ? 2 : 1);
    head += QByteArray(6, '\0');
    put16(head, m_channels);
    put32(head, quint32(m_height));
    put32(head, quint32(m_width));
    put16(head, m_depth);
    put16(head, m_mode);
    put32(head, quint32(m_colourModeData.size()));
    head += m_colourModeData;
    const QByteArray res = resources();
    put32(head, quint32(res.size()));
    head += res;

    WriteFailure::reset();
    forgetCachedFile(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("Could not write ") + WriteFailure::note(path, file);
        return SaveOpenFailed;
    }
    auto write = [&](const QByteArray &bytes) { return file.write(bytes) == bytes.size(); };
    if (!write(head) || !writeLayerSection(file, wide) || !writeComposite(file, wide)) {
        m_error = QStringLiteral("Could not write ") + WriteFailure::note(path, file);
        file.cancelWriting();
        return SaveWriteFailed;
    }
    QString failure;
    if (!WriteFailure::commit(file, path, &failure)) {
        m_error = QStringLiteral("Could not save ") + failure;
        return SaveCommitFailed;
    }
    m_error.clear();
    return SaveOk;
}
