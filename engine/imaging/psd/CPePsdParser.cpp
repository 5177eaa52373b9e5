#include "CPePsdParser.h"
#include "PsdFormat.h"

#include "ImageLimits.h"
#include "PsdAdjustmentCodec.h"
#include "PsdAdjustmentData.h"
#include "PsdChannelCodec.h"
#include "PsdCmyk.h"
#include "PsdLayerEffects.h"
#include "PsdLayerEffectsCodec.h"
#include "PsdPackedRows.h"
#include "PsdPatternCodec.h"
#include "PsdStream.h"
#include "PsdTextCodec.h"
#include "PsdTextData.h"
#include "PsdVectorMask.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QMutex>
#include <QMutexLocker>
#include <QScopeGuard>
#include <QHash>
#include <QSet>
#include <QtConcurrent>
#include <QtDebug>

#include <climits>
#include <limits>
#include <sys/mman.h>
#include <unistd.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <numeric>
#include <thread>
#include <vector>

namespace {

using namespace PsdFormat;

constexpr int kHeaderSize = 26;
constexpr int kMaxChannels = 56;
constexpr int kMaxSidePsd = 30000;
constexpr int kMaxRecordChannels = 56;
// Bounds, channel count, signature, blend key, four flag bytes and the extra length.
constexpr qint64 kMinRecordBytes = 34;
constexpr int kResolutionResource = 1005;
constexpr int kGuidesResource = 1032;
constexpr int kThumbnailResource = 1036;
// Older writers' thumbnail: the same layout with its channels in BGR order.
constexpr int kOldThumbnailResource = 1033;
constexpr int kVersionInfoResource = 1057;
constexpr int kProfileResource = 1039;
constexpr int kThumbnailHeader = 28;
constexpr double kDefaultDpi = 72.0;
constexpr int kGuideUnits = 32;
constexpr int kFlagProtected = 0x01;
constexpr qint16 kAlphaChannel = -1;
constexpr qint16 kUserMask = -2;
constexpr qint16 kRealUserMask = -3;
constexpr int kLastPercent = 99;
// Decoded bytes of layer planes held at once (one layer at least).
constexpr qint64 kDecodeBatchBytes = qint64(64) << 20;

bool isSignature(const QByteArray &key)
{
    return key == "8BIM" || key == "8B64";
}

// Blocks whose length takes 8 bytes in the large variant.
bool hasWideLength(const QByteArray &key)
{
    static const QSet<QByteArray> wide = {"LMsk", "Lr16", "Lr32", "Layr", "Mt16", "Mt32", "Mtrn",
                                          "Alph", "FMsk", "lnk2", "FEid", "FXid", "PxSD"};
    return wide.contains(key);
}

// Whether a one-byte setting block holds the value every writer leaves (clipped layers
// blend as a group, interior effects apart, no knockout, transparency shapes the layer):
// then the page draws what it says.
bool usualSetting(PsdStream &s, const QByteArray &key, quint64 length)
{
    static const QHash<QByteArray, quint8> usual = {{"clbl", 1}, {"infx", 0}, {"knko", 0}, {"tsly", 1}};
    const auto it = usual.constFind(key);
    return it != usual.constEnd() && length >= 1 && s.u8() == it.value();
}

int colourChannels(psd_color_mode mode)
{
    return mode == psd_color_mode_cmyk ? 4 : mode == psd_color_mode_rgb ? 3 : 1;
}

// The colour mode as a person knows it, for refusals.
QString colourModeName(int mode)
{
    switch (mode) {
    case psd_color_mode_bitmap: return QStringLiteral("bitmap mode");
    case psd_color_mode_grayscale: return QStringLiteral("greyscale mode");
    case psd_color_mode_indexed: return QStringLiteral("indexed colour mode");
    case psd_color_mode_rgb: return QStringLiteral("RGB mode");
    case psd_color_mode_cmyk: return QStringLiteral("CMYK mode");
    case psd_color_mode_multichannel: return QStringLiteral("multichannel mode");
    case psd_color_mode_duotone: return QStringLiteral("duotone mode");
    case psd_color_mode_lab: return QStringLiteral("Lab colour mode");
    default: return QStringLiteral("colour mode %1").arg(mode);
    }
}

uchar to8(const uchar *sample, int bytesPerSample)
{
    if (bytesPerSample == 1)
        return sample[0];
    const uint v = (uint(sample[0]) << 8) | sample[1];
    return uchar((v * 255 + 32767) / 65535);
}

float floatAt(const uchar *sample)
{
    const quint32 bits = qFromBigEndian<quint32>(sample);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// A sample of a decoded plane as 0..1 (floats as stored: linear, unclamped).
double unitAt(const uchar *plane, qint64 i, int bytesPerSample)
{
    switch (bytesPerSample) {
    case 1:
        return plane[i] / 255.0;
    case 2:
        return qFromBigEndian<quint16>(plane + 2 * i) / 65535.0;
    default:
        return double(floatAt(plane + 4 * i));
    }
}

constexpr int kLinearSteps = 65535;

// Float documents hold linear light; shown pictures are sRGB-encoded.
const std::vector<uchar> &linearToSrgb8()
{
    static const std::vector<uchar> table = [] {
        std::vector<uchar> t(kLinearSteps + 1);
        for (int i = 0; i <= kLinearSteps; ++i) {
            const double v = double(i) / kLinearSteps;
            const double encoded = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
            t[size_t(i)] = uchar(qBound(0, int(std::lround(encoded * 255)), 255));
        }
        return t;
    }();
    return table;
}

uchar unitTo8(double v, bool linear)
{
    if (!(v > 0))
        return 0;
    if (v >= 1)
        return 255;
    if (linear)
        return linearToSrgb8()[size_t(std::lround(v * kLinearSteps))];
    return uchar(std::lround(v * 255));
}

// One row of 8-bit samples from decoded bytes of any depth; bitmap ones (1 is black)
// become grey. Float colour takes the sRGB curve, float alpha and masks stay linear.
void rowTo8Bit(const uchar *in, const PsdChannelCodec::Plane &shape, bool colour, uchar *out)
{
    if (shape.oneBit) {
        for (int x = 0; x < shape.width; ++x)
            out[x] = (in[x >> 3] & (0x80 >> (x & 7))) ? 0 : 255;
    } else if (shape.bytesPerSample == 1) {
        std::memcpy(out, in, size_t(shape.width));
    } else if (shape.bytesPerSample == 2) {
        for (int x = 0; x < shape.width; ++x)
            out[x] = to8(in + 2 * x, 2);
    } else {
        for (int x = 0; x < shape.width; ++x)
            out[x] = unitTo8(double(floatAt(in + 4 * x)), colour);
    }
}

// A row of ARGB32 pixels from 8-bit grey or RGB samples starting at `at`; no alpha is opaque.
void putPixels(const uchar *const colour[], const uchar *alpha, qint64 at, int colours, int width, QRgb *line)
{
    for (int x = 0; x < width; ++x) {
        const int a = alpha ? alpha[at + x] : 255;
        line[x] = colours == 1 ? qRgba(colour[0][at + x], colour[0][at + x], colour[0][at + x], a)
                               : qRgba(colour[0][at + x], colour[1][at + x], colour[2][at + x], a);
    }
}

// A whole plane of rowTo8Bit rows.
QByteArray to8Bit(const QByteArray &plane, const PsdChannelCodec::Plane &shape, bool colour)
{
    if (shape.bytesPerSample == 1 && !shape.oneBit)
        return plane;
    QByteArray out(int(qint64(shape.width) * shape.height), Qt::Uninitialized);
    const auto *in = reinterpret_cast<const uchar *>(plane.constData());
    for (int y = 0; y < shape.height; ++y)
        rowTo8Bit(in + y * shape.rowBytes(), shape, colour, reinterpret_cast<uchar *>(out.data()) + qint64(y) * shape.width);
    return out;
}

// Rows of a picture built a band at a time, on the pool's threads or (inOrder) one band
// after the other here: build(first, last) answers an error, empty when the band was read.
constexpr int kBandRows = 32;
QString inBands(int height, const std::function<QString(int, int)> &build, bool inOrder = false)
{
    QVector<int> bands((height + kBandRows - 1) / kBandRows);
    std::iota(bands.begin(), bands.end(), 0);
    QVector<QString> errors(bands.size());
    const auto one = [&](int band) { errors[band] = build(band * kBandRows, qMin(height, (band + 1) * kBandRows)); };
    if (inOrder) {
        for (int band : qAsConst(bands)) {
            one(band);
            if (!errors[band].isEmpty())
                return errors[band];
        }
        return QString();
    }
    QtConcurrent::blockingMap(bands, one);
    for (const QString &error : errors)
        if (!error.isEmpty())
            return error;
    return QString();
}

struct ChannelJob {
    int compression = 0;
    const uchar *data = nullptr;
    qint64 length = 0;
    // Packed rows whose counts lie elsewhere (the flattened picture's table).
    const uchar *counts = nullptr;
    PsdChannelCodec::Plane plane;
    QByteArray out;
    QString error;
    QString what;
    // Colour samples: float ones take the sRGB curve.
    bool colour = true;
    // Decoded bytes stay at the document's depth.
    bool keepDepth = false;
    // A layer mask: its failure drops the mask, not the read.
    int maskOf = 0;
};

} // namespace

struct CPePsdParser::Private {
    explicit Private(CPePsdParser *parser) : owner(parser) {}
    CPePsdParser *owner;
    QFile file;
    const uchar *map = nullptr;
    qint64 size = 0;
    QString path;
    bool opened = false;

    PSDHeader header;
    double dpiX = kDefaultDpi;
    double dpiY = kDefaultDpi;
    QList<PSDGuideLineInfo> guides;
    QByteArray icc;
    QByteArray thumbnail;
    bool thumbnailBgr = false;
    bool realMergedData = true;
    bool hasText = false;
    int globalAngle = kDefaultGlobalAngle;
    QStringList warnings;
    QVector<PE_Pattern> patterns;
    QStringList patternFiles;
    // Set while one record's blocks are read.
    bool hasMultiEffects = false;

    std::vector<std::unique_ptr<PSDLayerRecord>> records;
    PSDLayerMaskSection section;
    QList<PSDGroupInfo> groups;
    qint64 compositeOffset = -1;

    std::map<int, std::unique_ptr<QImageEx>> layerImages;
    std::map<int, std::unique_ptr<QImageEx>> maskImages;
    std::unique_ptr<QImageEx> composite;

    std::thread thread;
    std::atomic_bool cancel{false};
    std::atomic_bool ended{false};
    std::atomic_int percent{0};
    std::atomic_int jobsDone{0};
    int jobsTotal = 1;
    mutable QMutex errorLock;
    QString error;

    ~Private() { stop(); }
    void stop()
    {
        cancel = true;
        if (thread.joinable())
            thread.join();
    }
    void setError(const QString &text)
    {
        QMutexLocker lock(&errorLock);
        if (error.isEmpty())
            error = text;
    }
    QByteArray profile(const QByteArray &chosen) const { return chosen.isEmpty() ? icc : chosen; }
    bool wide() const { return header.psb; }
    int bytesPerSample() const { return qMax(1, header.depth / 8); }
    // The mapped bytes [offset, offset + length) are read: their pages leave memory (they
    // come back from the file should anything read them again).
    void releaseMapped(qint64 offset, qint64 length) const
    {
        static const qint64 page = sysconf(_SC_PAGESIZE);
        const qint64 from = (offset + page - 1) / page * page;
        const qint64 to = qMin(offset + length, size) / page * page;
        if (map && page > 0 && to > from)
            madvise(const_cast<uchar *>(map) + from, size_t(to - from), MADV_DONTNEED);
    }
    PsdChannelCodec::Plane planeOf(int width, int height) const
    {
        PsdChannelCodec::Plane plane;
        plane.width = width;
        plane.height = height;
        plane.bytesPerSample = bytesPerSample();
        plane.oneBit = header.depth == 1;
        plane.wide = wide();
        return plane;
    }
    PSDLayerRecord *record(int layerId) const
    {
        return layerId >= 1 && layerId <= int(records.size()) ? records[size_t(layerId - 1)].get() : nullptr;
    }

    bool readHeader(PsdStream &s, int &code);
    void readResources(PsdStream &s);
    void readLayerSection(PsdStream &s);
    void readLayerInfo(PsdStream &s, qint64 end);
    bool readRecord(PsdStream &s, PSDLayerRecord &r, int index);
    template<class Parse>
    void readRichBlock(PsdStream &s, const PSDLayerRecord &r, const QByteArray &key, quint64 length, Parse parse);
    void writePatternFiles();
    // False with `problem` set when the mask data is damaged; the record then has no mask.
    bool readMask(PsdStream &s, PSDLayerRecord &r, quint32 length, QString &problem);
    void dropMask(PSDLayerRecord &r, const QString &why);
    void readBlocks(PsdStream &s, PSDLayerRecord &r, qint64 end);
    void numberRecords();

    void run(bool full, const QByteArray &chosenProfile);
    bool readLayers(const QByteArray &chosenProfile);
    // A layer whose colour channels are all there and raw, run-length or ZIP, a band of rows
    // at a time straight into its picture (CMYK through the profile).
    bool readLayerPicture(PSDLayerRecord &r, const QByteArray &profile);
    bool readComposite(const QByteArray &chosenProfile, QString &failure);
    bool runJobs(std::vector<ChannelJob> &jobs, QString &failure) { return runJobs(jobs, 0, jobs.size(), failure); }
    // Jobs [from, to) only.
    bool runJobs(std::vector<ChannelJob> &jobs, size_t from, size_t to, QString &failure);
    void advance()
    {
        const int done = ++jobsDone;
        percent = qMin(kLastPercent, done * kLastPercent / qMax(1, jobsTotal));
    }
};

CPePsdParser::CPePsdParser() : d(std::make_unique<Private>(this)) {}

CPePsdParser::~CPePsdParser() = default;

bool CPePsdParser::Private::readHeader(PsdStream &s, int &code)
{
    code = FormatError;
    if (s.size() < kHeaderSize || s.key() != "8BPS")
        return s.fail(QStringLiteral("Not a layered picture file: no 8BPS signature"));
    const int version = s.u16();
    if (version != 1 && version != 2)
        return s.fail(QStringLiteral("Unsupported version %1").arg(version));
    header.psb = version == 2;
    s.skip(6);
    header.channels = s.u16();
    const quint32 height = s.u32();
    const quint32 width = s.u32();
    header.depth = s.u16();
    const int mode = s.u16();
    header.colorMode = psd_color_mode(mode);
    if (header.channels < 1 || header.channels > kMaxChannels)
        return s.fail(QStringLiteral("Bad channel count %1").arg(header.channels));
    code = LimitError;
    if (!ImageLimits::allowed(width, height)) {
        const QString refusal = ImageLimits::refusal(path, width, height);
        qWarning().noquote() << refusal;
        return s.fail(refusal);
    }
    const quint32 side = header.psb ? kMaxSidePsb : kMaxSidePsd;
    if (width > side || height > side)
        return s.fail(QStringLiteral("%1 x %2 pixels is past the format's side limit of %3").arg(width).arg(height).arg(side));
    header.width = int(width);
    header.height = int(height);
    code = UnsupportedError;
    if (mode != psd_color_mode_grayscale && mode != psd_color_mode_rgb && mode != psd_color_mode_cmyk
        && mode != psd_color_mode_bitmap)
        return s.fail(QStringLiteral("The file is in %1, which is not supported").arg(colourModeName(mode)));
    const bool depthFits = mode == psd_color_mode_bitmap ? header.depth == 1
                         : mode == psd_color_mode_cmyk   ? header.depth == 8 || header.depth == 16
                                                         : header.depth == 8 || header.depth == 16 || header.depth == 32;
    if (!depthFits)
        return s.fail(QStringLiteral("Unsupported depth of %1 bits in %2").arg(header.depth).arg(colourModeName(mode)));
    if (header.channels < colourChannels(header.colorMode))
        return s.fail(QStringLiteral("Too few channels: %1 for %2").arg(header.channels).arg(colourModeName(mode)));
    code = NoError;
    return true;
}

void CPePsdParser::Private::readResources(PsdStream &s)
{
    PsdScope resources(s, s.u32(), QStringLiteral("Image resources"));
    while (s.ok() && resources.left() >= 12) {
        const QByteArray signature = s.key();
        if (signature != "8BIM" && signature != "MeSa" && signature != "AgHg" && signature != "PHUT" && signature != "DCSR") {
            s.fail(QStringLiteral("Image resource at byte %1 has no signature").arg(s.pos() - 4));
            return;
        }
        const int id = s.u16();
        s.pascal(2);
        const quint32 length = s.u32();
        if (!s.ok())
            return;
        // Resource data is padded to an even length; the last one may omit the pad.
        const quint64 padded = qMin<quint64>(length + (length & 1), quint64(qMax<qint64>(0, resources.left())));
        PsdScope data(s, padded, QStringLiteral("Image resource %1").arg(id));
        if (length > padded)
            s.fail(QStringLiteral("Image resource %1: %2 bytes declared, %3 left").arg(id).arg(length).arg(padded));
        if (!s.ok())
            return;
        if (id == kResolutionResource && length >= 16) {
            dpiX = s.u32() / kFixedOne;
            s.skip(4);
            dpiY = s.u32() / kFixedOne;
            // Some writers leave the resolution at a raw 1, far below any real one.
            if (!(dpiX >= 1))
                dpiX = kDefaultDpi;
            if (!(dpiY >= 1))
                dpiY = dpiX;
        } else if (id == kGuidesResource && length >= 16) {
            s.skip(12);
            const quint32 count = s.u32();
            if (qint64(count) * 5 > data.left()) {
                s.fail(QStringLiteral("Guides: %1 declared in %2 bytes").arg(count).arg(data.left()));
                return;
            }
            for (quint32 i = 0; i < count; ++i) {
                PSDGuideLineInfo guide;
                guide.position = s.i32() / double(kGuideUnits);
                guide.direction = s.u8();
                guides << guide;
            }
        } else if (id == kGlobalAngleResource && length >= 4) {
            globalAngle = s.i32();
        } else if (id == kProfileResource) {
            icc = s.bytes(length);
        } else if ((id == kThumbnailResource || (id == kOldThumbnailResource && thumbnail.isEmpty()))
                   && length > kThumbnailHeader) {
            s.skip(kThumbnailHeader);
            thumbnail = s.bytes(length - kThumbnailHeader);
            thumbnailBgr = id == kOldThumbnailResource;
        } else if (id == kVersionInfoResource && length >= 5) {
            s.skip(4);
            realMergedData = s.u8() != 0;
        }
        data.close();
    }
    resources.close();
}

bool CPePsdParser::Private::readMask(PsdStream &s, PSDLayerRecord &r, quint32 length, QString &problem)
{
    // A stream of its own: damage stays in the mask.
    const uchar *bytes = s.take(length);
    if (!bytes || length < 18)
        return true;
    PsdStream m(bytes, length);
    auto rect = [&]() {
        const qint64 top = m.i32(), left = m.i32(), bottom = m.i32(), right = m.i32();
        if (bottom - top < 0 || right - left < 0 || bottom - top > ImageLimits::kMaxSide || right - left > ImageLimits::kMaxSide) {
            m.fail(QStringLiteral("a mask of %1 x %2 pixels").arg(right - left).arg(bottom - top));
            return QRect();
        }
        return QRect(int(left), int(top), int(right - left), int(bottom - top));
    };
    auto parameterBytes = [](quint8 present) {
        return 1 + ((present & 0x01) ? 1 : 0) + ((present & 0x02) ? 8 : 0) + ((present & 0x04) ? 1 : 0)
               + ((present & 0x08) ? 8 : 0);
    };
    r.maskRect = rect();
    r.maskDefaultColor = m.u8();
    quint8 flags = m.u8();
    // With a vector mask the real raster mask's flags, colour and bounds come next and the
    // parameters after them; without one the parameters follow at once. Which of the two
    // the bytes hold shows in whether parameters read here leave room for the real part.
    const qint64 rest = qint64(length) - 18;
    bool real = rest >= 18;
    if (real && (flags & kMaskHasParameters) && rest - parameterBytes(bytes[18]) < 18)
        real = false;
    quint8 parameterFlags = flags;
    if (real) {
        r.hasVectorMask = true;
        flags = m.u8();
        parameterFlags |= flags;
        r.maskDefaultColor = m.u8();
        r.maskRect = rect();
    }
    if ((parameterFlags & kMaskHasParameters) && m.left() >= 1) {
        r.maskHasParameters = true;
        r.maskParameterFlags = m.u8();
        if (m.left() < parameterBytes(r.maskParameterFlags) - 1)
            m.fail(QStringLiteral("mask parameters past the mask data"));
        if (r.maskParameterFlags & kMaskParamDensity)
            r.maskDensity = m.u8() / 255.0;
        if (r.maskParameterFlags & kMaskParamFeather)
            r.maskFeather = m.f64();
        if (r.maskParameterFlags & kMaskParamVectorDensity)
            r.vectorMaskDensity = m.u8() / 255.0;
        if (r.maskParameterFlags & kMaskParamVectorFeather)
            r.vectorMaskFeather = m.f64();
        for (const double feather : {r.maskFeather, r.vectorMaskFeather})
            if (!(feather >= 0 && feather <= ImageLimits::kMaxSide))
                m.fail(QStringLiteral("a mask feather of %1 pixels").arg(feather));
    }
    r.maskDisabled = flags & kMaskDisabled;
    if (m.ok())
        return true;
    problem = m.errorString();
    return false;
}

void CPePsdParser::Private::dropMask(PSDLayerRecord &r, const QString &why)
{
    r.maskRect = QRect();
    r.hasVectorMask = false;
    r.maskHasParameters = false;
    r.maskParameterFlags = 0;
    r.maskDensity = 1.0;
    r.maskFeather = 0.0;
    r.vectorMaskDensity = 1.0;
    r.vectorMaskFeather = 0.0;
    warnings << QStringLiteral("Layer '%1': mask dropped: %2").arg(r.name, why);
}

void CPePsdParser::Private::readBlocks(PsdStream &s, PSDLayerRecord &r, qint64 end)
{
    hasMultiEffects = false;
    while (s.ok() && end - s.pos() >= 12) {
        QByteArray signature = s.key();
        // Some writers pad blocks to four bytes without counting it.
        while (s.ok() && !isSignature(signature) && signature.startsWith('\0') && end - s.pos() >= 9)
            signature = signature.mid(1) + s.bytes(1);
        if (!isSignature(signature)) {
            s.fail(QStringLiteral("Layer %1: block at byte %2 has no signature").arg(r.layerId).arg(s.pos() - 4));
            return;
        }
        const QByteArray key = s.key();
        const quint64 length = s.length(wide() && hasWideLength(key));
        if (!s.ok() || qint64(length) > end - s.pos() || length > quint64(end)) {
            s.fail(QStringLiteral("Layer %1: block %2 of %3 bytes; %4 left in the record")
                       .arg(r.layerId)
                       .arg(QString::fromLatin1(key))
                       .arg(length)
                       .arg(end - s.pos()));
            return;
        }
        PsdScope block(s, length, QStringLiteral("Layer %1 block %2").arg(r.layerId).arg(QString::fromLatin1(key)));
        if (key == "luni" && length >= 4) {
            const QString name = s.unicode();
            if (s.ok())
                r.name = name;
        } else if (key == "lyid" && length >= 4) {
            r.psdLayerId = s.u32();
        } else if ((key == "lsct" || key == "lsdk") && length >= 4) {
            const quint32 kind = s.u32();
            if (kind <= psd_section_divider)
                r.sectionKind = int(kind);
            if (kind == psd_section_open || kind == psd_section_closed)
                r.layerKind = psd_layer_type_folder;
            if (block.left() >= 8 && s.key() == "8BIM")
                r.blendKey = QString::fromLatin1(s.key());
        } else if (key == "lspf" && length >= 4) {
            r.locked = s.u32() != 0;
        } else if (key == kPageBackgroundKey && length <= quint64(std::numeric_limits<int>::max())) {
            if (const uchar *bytes = s.take(qint64(length)))
                r.pageBackground = QByteArray(reinterpret_cast<const char *>(bytes), int(length));
        } else if (key == kPageLayersKey) {
            r.pageLayers = true;
        } else if (key == "iOpa" && length >= 1) {
            r.fillOpacity = s.u8();
        } else if (key == "TySh") {
            readRichBlock(s, r, key, length, [&](PsdStream &sub) {
                auto text = std::make_shared<PSDTextData>();
                if (!PsdTextCodec::read(sub, *text))
                    return false;
                r.textData = text;
                r.textRuns = PsdTextCodec::runList(*text, dpiX);
                r.isTextLayer = true;
                r.layerKind = psd_layer_type_text;
                hasText = true;
                return true;
            });
        } else if (key == "vmsk" || key == "vsms") {
            r.hasVectorMask = true;
            readRichBlock(s, r, key, length, [&](PsdStream &sub) {
                auto mask = std::make_shared<PSDVectorMask>();
                if (!PsdVectorMask::read(sub, *mask))
                    return false;
                r.vectorMask = mask;
                return true;
            });
        } else if (key == "lfx2" || key == "lmfx") {
            // The multi-effect block carries every entry: it wins over the single one.
            if (key == "lfx2" && hasMultiEffects)
                s.skip(qint64(length));
            else
                readRichBlock(s, r, key, length, [&](PsdStream &sub) {
                    auto effects = std::make_shared<PSDLayerEffects>();
                    if (!PsdLayerEffectsCodec::read(sub, *effects))
                        return false;
                    r.effects = effects;
                    hasMultiEffects = key == "lmfx";
                    return true;
                });
        } else if (key == "brit" && r.adjustment && r.layerKind == psd_layer_type_brightness_contrast) {
            // The newer brightness block came first: it says all the old one does, and more;
            // the scope's close passes over this one.
        } else if (PsdAdjustmentCodec::kindOf(key) != psd_layer_type_normal) {
            readRichBlock(s, r, key, length, [&](PsdStream &sub) {
                auto adjustment = std::make_shared<PSDAdjustmentData>();
                if (!PsdAdjustmentCodec::read(key, sub, *adjustment))
                    return false;
                r.adjustment = adjustment;
                r.layerKind = PsdAdjustmentCodec::kindOf(key);
                return true;
            });
        } else if (!usualSetting(s, key, length)) {
            r.passedBlocks.append(key);
        }
        block.close();
    }
}

template<class Parse>
void CPePsdParser::Private::readRichBlock(PsdStream &s, const PSDLayerRecord &r, const QByteArray &key, quint64 length, Parse parse)
{
    // The block reads from a stream of its own, so its damage stays in it.
    const uchar *bytes = s.take(qint64(length));
    if (!bytes)
        return;
    PsdStream sub(bytes, qint64(length));
    if (!parse(sub) || !sub.ok())
        warnings << QStringLiteral("Layer %1: block '%2' dropped: %3")
                        .arg(r.layerId)
                        .arg(QString::fromLatin1(key), sub.ok() ? QStringLiteral("unreadable") : sub.errorString());
}

bool CPePsdParser::Private::readRecord(PsdStream &s, PSDLayerRecord &r, int index)
{
    r.layerId = index + 1;
    r.top = s.i32();
    r.left = s.i32();
    r.bottom = s.i32();
    r.right = s.i32();
    if (!s.ok())
        return false;
    // A bad rectangle empties its layer only: the channel lengths still say where the
    // next layer's data begins.
    const qint64 width = qint64(r.right) - r.left;
    const qint64 height = qint64(r.bottom) - r.top;
    QString boundsProblem;
    if (width < 0 || height < 0)
        boundsProblem = QStringLiteral("a negative size of %1 x %2 pixels").arg(width).arg(height);
    else if (width > kMaxSidePsb || height > kMaxSidePsb)
        boundsProblem = QStringLiteral("%1 x %2 pixels is past the format's side limit").arg(width).arg(height);
    else if (width > 0 && height > 0 && !ImageLimits::allowed(width, height))
        boundsProblem = QStringLiteral("%1 x %2 pixels is over the picture limit").arg(width).arg(height);
    if (!boundsProblem.isEmpty())
        r.top = r.left = r.bottom = r.right = 0;
    const int channels = s.u16();
    const qint64 channelBytes = wide() ? 10 : 6;
    if (channels > kMaxRecordChannels)
        return s.fail(QStringLiteral("Layer %1: %2 channels").arg(r.layerId).arg(channels));
    if (!s.need(channels * channelBytes, QStringLiteral("Layer %1 channel list").arg(r.layerId)))
        return false;
    for (int c = 0; c < channels; ++c) {
        PSDChannelInfo info;
        info.id = s.i16();
        info.length = s.length(wide());
        r.channels << info;
    }
    if (!isSignature(s.key()))
        return s.fail(QStringLiteral("Layer %1: no blend signature").arg(r.layerId));
    r.blendKey = QString::fromLatin1(s.key());
    r.opacity = s.u8();
    r.clipping = s.u8();
    const quint8 flags = s.u8();
    r.transparencyProtected = flags & kFlagProtected;
    r.visible = !(flags & kFlagHidden);
    s.skip(1);
    PsdScope extra(s, s.u32(), QStringLiteral("Layer %1 extra data").arg(r.layerId));
    if (!s.ok())
        return false;
    const quint32 maskLength = s.u32();
    if (qint64(maskLength) > extra.left())
        return s.fail(QStringLiteral("Layer %1 mask: %2 bytes declared, %3 left").arg(r.layerId).arg(maskLength).arg(extra.left()));
    QString maskProblem;
    const bool maskRead = readMask(s, r, maskLength, maskProblem);
    const quint32 rangesLength = s.u32();
    if (qint64(rangesLength) > extra.left())
        return s.fail(QStringLiteral("Layer %1 blending ranges: %2 bytes declared, %3 left").arg(r.layerId).arg(rangesLength).arg(extra.left()));
    s.skip(rangesLength);
    r.name = QString::fromLatin1(s.pascal(4));
    if (s.pos() > extra.end())
        return s.fail(QStringLiteral("Layer %1: name past its record").arg(r.layerId));
    readBlocks(s, r, extra.end());
    // After the blocks: the warnings name the layer by its full name.
    if (!boundsProblem.isEmpty())
        warnings << QStringLiteral("Layer '%1': emptied: %2").arg(r.name, boundsProblem);
    if (!maskRead)
        dropMask(r, maskProblem);
    return extra.close();
}

void CPePsdParser::Private::readLayerInfo(PsdStream &s, qint64 end)
{
    if (end - s.pos() < 2)
        return;
    int count = s.i16();
    if (count < 0) {
        count = -count;
        section.mergedAlphaIsTransparency = true;
    }
    if (qint64(count) * kMinRecordBytes > end - s.pos()) {
        s.fail(QStringLiteral("%1 layers declared in %2 bytes").arg(count).arg(end - s.pos()));
        return;
    }
    records.clear();
    records.reserve(size_t(count));
    for (int i = 0; i < count && s.ok(); ++i) {
        auto r = std::make_unique<PSDLayerRecord>();
        if (!readRecord(s, *r, i))
            return;
        records.push_back(std::move(r));
    }
    // Channel data follows all records, layer by layer.
    for (auto &r : records) {
        for (PSDChannelInfo &c : r->channels) {
            if (c.length > quint64(end - s.pos())) {
                s.fail(QStringLiteral("Layer %1 channel %2: %3 bytes declared, %4 left")
                           .arg(r->layerId)
                           .arg(c.id)
                           .arg(c.length)
                           .arg(end - s.pos()));
                return;
            }
            c.offset = s.pos();
            s.skip(qint64(c.length));
        }
    }
    numberRecords();
}

void CPePsdParser::Private::numberRecords()
{
    // Top down: an opening record starts a group, its divider below ends it.
    QVector<int> open;
    groups.clear();
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        PSDLayerRecord &r = **it;
        if (r.sectionKind == psd_section_divider) {
            r.parentId = open.isEmpty() ? 0 : open.takeLast();
            continue;
        }
        r.parentId = open.isEmpty() ? 0 : open.last();
        if (r.sectionKind == psd_section_open || r.sectionKind == psd_section_closed) {
            groups << PSDGroupInfo{r.name, r.parentId, r.layerId};
            open << r.layerId;
        }
    }
    // The group written around a page's layers is no group of the page's while another
    // program left it as written: its members are the page's.
    for (auto &wrapper : records) {
        if (!wrapper->pageLayers || wrapper->sectionKind == psd_section_divider || wrapper->sectionKind == psd_section_none
            || wrapper->blendKey != QLatin1String("norm") || wrapper->opacity != 255 || !wrapper->visible
            || !wrapper->maskRect.isEmpty() || wrapper->vectorMask)
            continue;
        for (auto &r : records)
            if (r->parentId == wrapper->layerId && r.get() != wrapper.get())
                r->parentId = wrapper->parentId;
        for (int i = groups.size() - 1; i >= 0; --i) {
            if (groups[i].id == wrapper->layerId)
                groups.removeAt(i);
            else if (groups[i].parentId == wrapper->layerId)
                groups[i].parentId = wrapper->parentId;
        }
    }
    section.layers.clear();
    for (auto &r : records)
        section.layers << r.get();
}

void CPePsdParser::Private::readLayerSection(PsdStream &s)
{
    PsdScope layerSection(s, s.length(wide()), QStringLiteral("Layer and mask section"));
    if (!s.ok() || layerSection.atEnd())
        return;
    const quint64 infoLength = s.length(wide());
    {
        PsdScope info(s, infoLength, QStringLiteral("Layer info"));
        if (s.ok() && infoLength > 0)
            readLayerInfo(s, info.end());
        info.close();
    }
    if (!s.ok() || layerSection.left() < 4)
        return;
    PsdScope globalMask(s, s.u32(), QStringLiteral("Global layer mask"));
    globalMask.close();
    // Deeper documents keep their layers in a block of their own.
    while (s.ok() && layerSection.left() >= 12) {
        QByteArray signature = s.key();
        while (s.ok() && !isSignature(signature) && signature.startsWith('\0') && layerSection.left() >= 9)
            signature = signature.mid(1) + s.bytes(1);
        if (!isSignature(signature))
            break;
        const QByteArray key = s.key();
        const quint64 length = s.length(wide() && hasWideLength(key));
        PsdScope block(s, length, QStringLiteral("Block %1").arg(QString::fromLatin1(key)));
        if (s.ok() && (key == "Lr16" || key == "Lr32" || key == "Layr") && records.empty()) {
            readLayerInfo(s, block.end());
        } else if (key == "Mtrn" || key == "Mt16" || key == "Mt32") {
            // Deep documents mark so that the flattened picture's extra channel is its transparency.
            section.mergedAlphaIsTransparency = true;
        } else if (s.ok() && (key == "Patt" || key == "Pat2" || key == "Pat3")) {
            const uchar *bytes = s.take(qint64(length));
            if (bytes) {
                PsdStream sub(bytes, qint64(length));
                QVector<PE_Pattern> read;
                if (PsdPatternCodec::read(sub, qint64(length), read))
                    patterns += read;
                else
                    warnings << QStringLiteral("Block '%1' dropped: %2").arg(QString::fromLatin1(key), sub.errorString());
            }
        }
        block.close();
    }
    layerSection.close();
}

bool CPePsdParser::openPsd(const QString &path)
{
    d->stop();
    d = std::make_unique<Private>(this);
    errorState = NoError;
    d->path = path;
    qDebug().noquote() << "psd: parsing" << path;
    d->file.setFileName(path);
    if (!d->file.open(QIODevice::ReadOnly)) {
        d->error = QStringLiteral("Could not open %1: %2").arg(path, d->file.errorString());
        errorState = IoError;
        return false;
    }
    d->size = d->file.size();
    d->map = d->size > 0 ? d->file.map(0, d->size) : nullptr;
    if (!d->map) {
        d->error = d->size > 0 ? QStringLiteral("Could not map %1: %2").arg(path, d->file.errorString())
                               : QStringLiteral("%1 is empty").arg(path);
        errorState = d->size > 0 ? IoError : FormatError;
        return false;
    }
    PsdStream s(d->map, d->size);
    int code = NoError;
    if (!d->readHeader(s, code)) {
        d->error = s.errorString();
        errorState = code;
        return false;
    }
    PsdScope modeData(s, s.u32(), QStringLiteral("Colour mode data"));
    modeData.close();
    if (s.ok() && s.left() > 0)
        d->readResources(s);
    if (s.ok() && s.left() > 0)
        d->readLayerSection(s);
    if (!s.ok()) {
        d->error = s.errorString();
        errorState = FormatError;
        return false;
    }
    d->compositeOffset = s.pos();
    errorState = NoError;
    d->opened = true;
    return true;
}

bool CPePsdParser::hasTextLayer() const { return d->hasText; }

bool CPePsdParser::startReadData(bool full)
{
    if (d->thread.joinable())
        return false;
    if (!d->opened) {
        d->setError(QStringLiteral("No file open"));
        if (errorState == NoError)
            errorState = FormatError;
        d->percent = 100;
        d->ended = true;
        return false;
    }
    const QByteArray chosen = colorProfile;
    d->thread = std::thread([this, full, chosen] { d->run(full, chosen); });
    return true;
}

void CPePsdParser::Private::run(bool full, const QByteArray &chosenProfile)
{
    int code = NoError;
    QString failure;
    jobsTotal = header.channels;
    if (full)
        for (const auto &r : records)
            jobsTotal += r->channels.size();
    if (full && !readLayers(chosenProfile)) {
        code = cancel ? CancelledError : FormatError;
    } else if (!readComposite(chosenProfile, failure)) {
        code = cancel ? CancelledError : FormatError;
        setError(failure);
    }
    if (code == NoError && full)
        writePatternFiles();
    if (code != NoError) {
        if (code == CancelledError) {
            QMutexLocker lock(&errorLock);
            error = QStringLiteral("The read was cancelled");
        }
        layerImages.clear();
        maskImages.clear();
        composite.reset();
    }
    owner->errorState = code;
    percent = 100;
    ended = true;
}

void CPePsdParser::Private::writePatternFiles()
{
    // Named by us: a pattern's own name never reaches the file system.
    for (PE_Pattern &pattern : patterns) {
        if (pattern.image.isNull() || !pattern.filePath.isEmpty())
            continue;
        QTemporaryFile file(QDir::tempPath() + QStringLiteral("/inkvane-pattern-XXXXXX.png"));
        file.setAutoRemove(false);
        if (!file.open())
            continue;
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (!pattern.image.save(&file, "PNG")) {
            file.remove();
            continue;
        }
        pattern.filePath = file.fileName();
        patternFiles << pattern.filePath;
    }
}

bool CPePsdParser::Private::runJobs(std::vector<ChannelJob> &jobs, size_t from, size_t to, QString &failure)
{
    QtConcurrent::blockingMap(jobs.begin() + qint64(from), jobs.begin() + qint64(to), [this](ChannelJob &job) {
        if (cancel) {
            job.error = QStringLiteral("Cancelled");
            return;
        }
        const bool decoded = job.counts ? PsdChannelCodec::decodePackedRows(job.counts, job.data, job.length, job.plane,
                                                                            job.out, &cancel, job.error)
                                        : PsdChannelCodec::decode(job.compression, job.data, job.length, job.plane,
                                                                  job.out, &cancel, job.error);
        if (decoded) {
            if (!job.keepDepth)
                job.out = to8Bit(job.out, job.plane, job.colour);
        } else {
            job.error = job.what + QStringLiteral(": ") + job.error;
            job.out.clear();
        }
        advance();
    });
    for (size_t i = from; i < to; ++i) {
        const ChannelJob &job = jobs[i];
        if (!job.error.isEmpty() && (!job.maskOf || cancel)) {
            failure = job.error;
            return false;
        }
    }
    return !cancel;
}

bool CPePsdParser::Private::readLayers(const QByteArray &chosenProfile)
{
    struct Planes {
        PSDLayerRecord *record = nullptr;
        std::map<int, size_t> jobOf; // channel id -> job
        size_t firstJob = 0;
        size_t endJob = 0;
        qint64 bytes = 0;
        // Colour and transparency read a band of rows at a time straight into the picture.
        bool direct = false;
    };
    const int colours = colourChannels(header.colorMode);
    auto banded = [this](const PSDChannelInfo &c) {
        return c.length >= 2 && PsdPackedRows::canReadInOrder((map[c.offset] << 8) | map[c.offset + 1]);
    };
    std::vector<ChannelJob> jobs;
    std::vector<Planes> layers;
    for (const auto &r : records) {
        Planes planes;
        planes.record = r.get();
        planes.firstJob = jobs.size();
        const bool hasRealMask = std::any_of(r->channels.begin(), r->channels.end(),
                                             [](const PSDChannelInfo &c) { return c.id == kRealUserMask; });
        // A picture missing a colour channel is not built.
        QSet<int> found;
        bool allBanded = true;
        for (const PSDChannelInfo &c : r->channels) {
            if (c.id >= kAlphaChannel && c.id < colours && c.length >= 2) {
                found << c.id;
                allBanded = allBanded && banded(c);
            }
        }
        planes.direct = allBanded && found.size() - (found.contains(kAlphaChannel) ? 1 : 0) == colours
                        && r->width() > 0 && r->height() > 0 && r->sectionKind == psd_section_none;
        for (const PSDChannelInfo &c : r->channels) {
            const bool mask = c.id == kUserMask || c.id == kRealUserMask;
            // Spot channels are skipped; so is the vector-shaped mask when a raster one is there.
            if ((c.id >= colourChannels(header.colorMode)) || (c.id == kUserMask && hasRealMask) || c.length < 2) {
                advance();
                continue;
            }
            if (planes.direct && !mask)
                continue;
            ChannelJob job;
            job.plane.width = mask ? r->maskRect.width() : r->width();
            job.plane.height = mask ? r->maskRect.height() : r->height();
            if (job.plane.width <= 0 || job.plane.height <= 0) {
                advance();
                continue;
            }
            if (mask && !ImageLimits::allowed(job.plane.width, job.plane.height)) {
                setError(QStringLiteral("Layer %1: mask of %2 x %3 pixels is over the picture limit")
                             .arg(r->layerId)
                             .arg(job.plane.width)
                             .arg(job.plane.height));
                return false;
            }
            job.plane = planeOf(job.plane.width, job.plane.height);
            job.colour = c.id >= 0;
            job.maskOf = mask ? r->layerId : 0;
            const uchar *at = map + c.offset;
            job.compression = (at[0] << 8) | at[1];
            job.data = at + 2;
            job.length = qint64(c.length) - 2;
            job.what = QStringLiteral("Layer %1 channel %2").arg(r->layerId).arg(c.id);
            planes.jobOf[c.id] = jobs.size();
            planes.bytes += job.plane.bytes();
            jobs.push_back(std::move(job));
        }
        planes.endJob = jobs.size();
        layers.push_back(std::move(planes));
    }
    const QByteArray profile = this->profile(chosenProfile);
    // Layers are decoded a few at a time and each one's planes freed once it is a picture,
    // so that the read never holds every layer twice.
    size_t decodedUpTo = 0;
    for (size_t index = 0; index < layers.size(); ++index) {
        const Planes &planes = layers[index];
        if (index >= decodedUpTo) {
            size_t end = index;
            qint64 batch = 0;
            while (end < layers.size() && (end == index || batch + layers[end].bytes <= kDecodeBatchBytes))
                batch += layers[end++].bytes;
            QString failure;
            if (!runJobs(jobs, planes.firstJob, layers[end - 1].endJob, failure)) {
                setError(failure.isEmpty() ? QStringLiteral("The read was cancelled") : failure);
                return false;
            }
            decodedUpTo = end;
            for (size_t k = index; k < end; ++k)
                for (const PSDChannelInfo &c : layers[k].record->channels)
                    if (!layers[k].direct || c.id < kAlphaChannel)
                        releaseMapped(c.offset, qint64(c.length));
        }
        const auto release = qScopeGuard([&] {
            for (size_t i = planes.firstJob; i < planes.endJob; ++i)
                jobs[i].out = QByteArray();
        });
        PSDLayerRecord *r = planes.record;
        auto plane = [&](int id) -> const uchar * {
            const auto it = planes.jobOf.find(id);
            return it == planes.jobOf.end() || !jobs[it->second].error.isEmpty()
                       ? nullptr
                       : reinterpret_cast<const uchar *>(jobs[it->second].out.constData());
        };
        for (const auto &entry : planes.jobOf) {
            if (jobs[entry.second].maskOf && !jobs[entry.second].error.isEmpty())
                dropMask(*r, jobs[entry.second].error);
        }
        const uchar *maskPlane = plane(kRealUserMask) ? plane(kRealUserMask) : plane(kUserMask);
        if (maskPlane) {
            auto mask = std::make_unique<QImageEx>(r->maskRect.width(), r->maskRect.height(), QImage::Format_Grayscale8);
            for (int y = 0; y < mask->height(); ++y)
                memcpy(mask->scanLine(y), maskPlane + qint64(y) * mask->width(), size_t(mask->width()));
            maskImages[r->layerId] = std::move(mask);
        }
        if (planes.direct) {
            if (!readLayerPicture(*r, profile))
                return false;
            continue;
        }
        if (r->width() <= 0 || r->height() <= 0 || r->sectionKind != psd_section_none)
            continue;
        const uchar *colour[4] = {plane(0), colours > 1 ? plane(1) : nullptr, colours > 2 ? plane(2) : nullptr,
                                  colours > 3 ? plane(3) : nullptr};
        if (!colour[0] || (colours > 1 && (!colour[1] || !colour[2])) || (colours > 3 && !colour[3]))
            continue;
        const uchar *alpha = plane(kAlphaChannel);
        std::unique_ptr<QImageEx> image;
        if (colours == 4) {
            image = std::make_unique<QImageEx>(PsdCmyk::toRgb(colour, alpha, r->width(), r->height(), profile));
            image->setCmyk(true);
            image->setIccProfile(profile);
        } else {
            image = std::make_unique<QImageEx>(r->width(), r->height(), QImage::Format_ARGB32);
            const int w = r->width();
            for (int y = 0; y < r->height(); ++y)
                putPixels(colour, alpha, qint64(y) * w, colours, w, reinterpret_cast<QRgb *>(image->scanLine(y)));
        }
        if (image->isNull()) {
            setError(QStringLiteral("Layer %1: out of memory").arg(r->layerId));
            return false;
        }
        layerImages[r->layerId] = std::move(image);
    }
    return !cancel;
}

bool CPePsdParser::Private::readLayerPicture(PSDLayerRecord &r, const QByteArray &profile)
{
    const int colours = colourChannels(header.colorMode);
    const PsdChannelCodec::Plane shape = planeOf(r.width(), r.height());
    // Colour channels, then transparency when the layer has it.
    PsdPackedRows rows[5];
    bool colourOf[5] = {};
    int count = 0;
    for (int id = 0; id <= colours; ++id) {
        const int wanted = id == colours ? kAlphaChannel : id;
        // The last of a repeated channel counts.
        const auto it = std::find_if(r.channels.rbegin(), r.channels.rend(),
                                     [wanted](const PSDChannelInfo &c) { return c.id == wanted && c.length >= 2; });
        if (it == r.channels.rend())
            continue;
        const uchar *at = map + it->offset;
        QString error;
        if (!rows[count].open((at[0] << 8) | at[1], at + 2, qint64(it->length) - 2, shape, error)) {
            setError(QStringLiteral("Layer %1 channel %2: %3").arg(r.layerId).arg(wanted).arg(error));
            return false;
        }
        colourOf[count++] = wanted >= 0;
    }
    auto image = std::make_unique<QImageEx>(r.width(), r.height(), QImage::Format_ARGB32);
    if (image->isNull()) {
        setError(QStringLiteral("Layer %1: out of memory").arg(r.layerId));
        return false;
    }
    const bool cmyk = colours == 4;
    PsdCmyk::RgbRow cmykRow;
    if (cmyk) {
        image->setCmyk(true);
        image->setIccProfile(profile);
        cmykRow = PsdCmyk::rgbRow(profile);
    }
    const bool inOrder = std::any_of(rows, rows + count, [](const PsdPackedRows &k) { return k.inOrder(); });
    // Taken once here: rows are then written from the pool's threads.
    uchar *bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    const QString failure = inBands(r.height(), [&](int first, int last) -> QString {
        const qint64 rowBytes = shape.rowBytes();
        std::vector<uchar> unpacked(size_t(rowBytes * count));
        std::vector<uchar> samples(size_t(qint64(shape.width) * count));
        const uchar *line[5] = {};
        for (int y = first; y < last; ++y) {
            if (cancel)
                return QStringLiteral("The read was cancelled");
            for (int k = 0; k < count; ++k) {
                QString error;
                const uchar *row = rows[k].row(y, unpacked.data() + k * rowBytes, error);
                if (!row)
                    return QStringLiteral("Layer %1 channel %2: %3").arg(r.layerId).arg(k < colours ? k : -1).arg(error);
                if (shape.bytesPerSample != 1 || shape.oneBit) {
                    uchar *eight = samples.data() + qint64(k) * shape.width;
                    rowTo8Bit(row, shape, colourOf[k], eight);
                    row = eight;
                }
                line[k] = row;
            }
            const uchar *alpha = count > colours ? line[colours] : nullptr;
            auto *out = reinterpret_cast<QRgb *>(bits + y * stride);
            if (cmyk)
                cmykRow(line, alpha, out, shape.width);
            else
                putPixels(line, alpha, 0, colours, shape.width, out);
        }
        return QString();
    }, inOrder);
    for (const PSDChannelInfo &c : r.channels)
        if (c.id >= kAlphaChannel && c.id < colours && c.length >= 2) {
            releaseMapped(c.offset, qint64(c.length));
            advance();
        }
    if (!failure.isEmpty()) {
        setError(failure);
        return false;
    }
    layerImages[r.layerId] = std::move(image);
    return true;
}

bool CPePsdParser::Private::readComposite(const QByteArray &chosenProfile, QString &failure)
{
    PsdStream s(map, size);
    s.seek(compositeOffset);
    if (s.left() < 2) {
        // A document may come without its flattened picture.
        if (records.empty()) {
            failure = QStringLiteral("The file holds no flattened picture");
            return false;
        }
        return true;
    }
    const int compression = s.u16();
    const int channels = header.channels;
    const int colours = colourChannels(header.colorMode);
    // The extra channel is transparency only where the layer section says so; else it is
    // a stored selection and the picture is opaque.
    const bool transparent = channels > colours && section.mergedAlphaIsTransparency;
    const int used = transparent ? colours + 1 : colours;
    const PsdChannelCodec::Plane plane = planeOf(header.width, header.height);
    std::vector<ChannelJob> jobs(static_cast<size_t>(used));
    for (ChannelJob &job : jobs) {
        job.compression = compression;
        job.plane = plane;
        job.keepDepth = true;
    }
    const qint64 planeBytes = plane.bytes();
    // A ZIP picture is inflated whole; its channels are then read from it as raw ones.
    QByteArray inflated;
    if (compression == PsdChannelCodec::Raw) {
        if (qint64(channels) * planeBytes > s.left()) {
            failure = QStringLiteral("Flattened picture of %1 bytes; %2 left").arg(qint64(channels) * planeBytes).arg(s.left());
            return false;
        }
        for (int c = 0; c < used; ++c) {
            jobs[size_t(c)].data = map + s.pos() + c * planeBytes;
            jobs[size_t(c)].length = planeBytes;
        }
    } else if (compression == PsdChannelCodec::Rle) {
        const int countBytes = wide() ? 4 : 2;
        const qint64 rows = qint64(channels) * plane.height;
        if (rows * countBytes > s.left()) {
            failure = QStringLiteral("Row table of %1 bytes; %2 left").arg(rows * countBytes).arg(s.left());
            return false;
        }
        // Each channel's rows start after the whole table; its own counts lead its block.
        const uchar *table = map + s.pos();
        qint64 offset = s.pos() + rows * countBytes;
        for (int c = 0; c < channels; ++c) {
            qint64 packed = 0;
            for (int y = 0; y < plane.height; ++y) {
                const uchar *p = table + (qint64(c) * plane.height + y) * countBytes;
                packed += wide() ? qint64(qFromBigEndian<quint32>(p)) : qFromBigEndian<quint16>(p);
            }
            if (packed > size - offset || packed > INT_MAX - plane.height * countBytes) {
                failure = QStringLiteral("Flattened channel %1: packed rows of %2 bytes; %3 left").arg(c).arg(packed).arg(size - offset);
                return false;
            }
            if (c < used) {
                jobs[size_t(c)].counts = table + qint64(c) * plane.height * countBytes;
                jobs[size_t(c)].data = map + offset;
                jobs[size_t(c)].length = packed;
            }
            offset += packed;
        }
    } else if (compression == PsdChannelCodec::Zip || compression == PsdChannelCodec::ZipPredicted) {
        // One stream for all channels.
        ChannelJob all;
        all.compression = compression;
        all.plane = plane;
        all.plane.height = plane.height * channels;
        all.data = map + s.pos();
        all.length = s.left();
        all.keepDepth = true;
        all.what = QStringLiteral("Flattened picture");
        std::vector<ChannelJob> one(1);
        one[0] = all;
        if (!runJobs(one, failure))
            return false;
        inflated = one[0].out;
        for (int c = 0; c < used; ++c) {
            jobs[size_t(c)].compression = PsdChannelCodec::Raw;
            jobs[size_t(c)].data = reinterpret_cast<const uchar *>(inflated.constData()) + c * planeBytes;
            jobs[size_t(c)].length = planeBytes;
        }
    } else {
        failure = QStringLiteral("Unsupported compression %1 of the flattened picture").arg(compression);
        return false;
    }
    for (ChannelJob &job : jobs)
        job.what = QStringLiteral("Flattened picture");

    // Bitmap samples become 8-bit grey first; the rest are read at their own depth.
    const int bytes = plane.oneBit ? 1 : bytesPerSample();
    const bool linear = header.depth == 32;
    // One pixel's 8-bit samples: stored colour is blended over white, c' = c * a + (1 - a),
    // and the white comes out again.
    auto pixel = [&](const uchar *const *in, qint64 i, uchar *out) {
        const uchar *alphaIn = transparent ? in[colours] : nullptr;
        if (bytes == 1) {
            const int a = alphaIn ? alphaIn[i] : 255;
            for (int c = 0; c < colours; ++c) {
                const int v = in[c][i];
                out[c] = a > 0 && a < 255 ? uchar(qBound(0, ((v - 255 + a) * 255 + a / 2) / a, 255)) : uchar(v);
            }
            out[colours] = uchar(a);
            return;
        }
        const double a = alphaIn ? qBound(0.0, unitAt(alphaIn, i, bytes), 1.0) : 1.0;
        for (int c = 0; c < colours; ++c) {
            double v = unitAt(in[c], i, bytes);
            if (a > 0 && a < 1)
                v = (v - (1 - a)) / a;
            out[c] = unitTo8(v, linear);
        }
        out[colours] = unitTo8(a, false);
    };
    std::unique_ptr<QImageEx> image;
    if (colours != 4) {
        // Grey and RGB: a band of rows at a time straight into the picture.
        PsdPackedRows rows[5];
        for (int c = 0; c < used; ++c) {
            const ChannelJob &job = jobs[size_t(c)];
            QString error;
            if (!rows[c].open(job.compression, job.data, job.length, plane, error, job.counts)) {
                failure = job.what + QStringLiteral(": ") + error;
                return false;
            }
        }
        image = std::make_unique<QImageEx>(plane.width, plane.height, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (image->isNull()) {
            failure = QStringLiteral("Out of memory for the flattened picture");
            return false;
        }
        // Taken once here: rows are then written from the pool's threads.
        uchar *bits = image->bits();
        const qsizetype stride = image->bytesPerLine();
        const QString damaged = inBands(plane.height, [&](int first, int last) -> QString {
            const qint64 rowBytes = plane.rowBytes();
            std::vector<uchar> unpacked(size_t(rowBytes * used));
            std::vector<uchar> grey(size_t(qint64(plane.width) * used));
            const uchar *in[5] = {};
            uchar samples[5];
            for (int y = first; y < last; ++y) {
                if (cancel)
                    return QStringLiteral("Cancelled");
                for (int c = 0; c < used; ++c) {
                    QString error;
                    in[c] = rows[c].row(y, unpacked.data() + c * rowBytes, error);
                    if (!in[c])
                        return jobs[size_t(c)].what + QStringLiteral(": ") + error;
                    if (plane.oneBit) {
                        uchar *eight = grey.data() + qint64(c) * plane.width;
                        rowTo8Bit(in[c], plane, true, eight);
                        in[c] = eight;
                    }
                }
                auto *line = reinterpret_cast<QRgb *>(bits + y * stride);
                for (int x = 0; x < plane.width; ++x) {
                    pixel(in, x, samples);
                    line[x] = colours == 1 ? qRgba(samples[0], samples[0], samples[0], samples[1])
                                           : qRgba(samples[0], samples[1], samples[2], samples[3]);
                }
            }
            return QString();
        });
        for (int c = 0; c < used; ++c)
            advance();
        releaseMapped(compositeOffset, size - compositeOffset);
        if (!damaged.isEmpty()) {
            failure = damaged;
            return false;
        }
        composite = std::move(image);
        return true;
    }

    // CMYK converts whole planes.
    if (!runJobs(jobs, failure))
        return false;
    releaseMapped(compositeOffset, size - compositeOffset);
    inflated.clear();
    const uchar *in[5] = {};
    for (int c = 0; c < used; ++c)
        in[c] = reinterpret_cast<const uchar *>(jobs[size_t(c)].out.constData());
    const qint64 count = qint64(plane.width) * plane.height;
    const QByteArray profile = this->profile(chosenProfile);
    std::vector<QByteArray> planes8(static_cast<size_t>(used));
    uchar *out[5] = {};
    for (int c = 0; c < used; ++c) {
        planes8[size_t(c)] = QByteArray(int(count), Qt::Uninitialized);
        if (planes8[size_t(c)].size() != count) {
            failure = QStringLiteral("Out of memory for the flattened picture");
            return false;
        }
        out[c] = reinterpret_cast<uchar *>(planes8[size_t(c)].data());
    }
    uchar samples[5];
    for (qint64 i = 0; i < count; ++i) {
        pixel(in, i, samples);
        for (int c = 0; c < used; ++c)
            out[c][i] = samples[c];
    }
    jobs.clear();
    const uchar *colour[4] = {out[0], out[1], out[2], out[3]};
    const uchar *alpha = transparent ? out[colours] : nullptr;
    image = std::make_unique<QImageEx>(PsdCmyk::toRgb(colour, alpha, plane.width, plane.height, profile));
    if (!alpha && !image->isNull())
        *image = image->convertToFormat(QImage::Format_RGB32);
    image->setCmyk(true);
    image->setIccProfile(profile);
    if (image->isNull()) {
        failure = QStringLiteral("Out of memory for the flattened picture");
        return false;
    }
    composite = std::move(image);
    return true;
}

bool CPePsdParser::waitForRead()
{
    if (d->thread.joinable())
        d->thread.join();
    return d->ended && errorState == NoError;
}

int CPePsdParser::getReadedPercent() const { return d->percent; }

void CPePsdParser::cancelLoad() { d->cancel = true; }

QString CPePsdParser::errorString() const
{
    QMutexLocker lock(&d->errorLock);
    return d->error;
}

PSDHeader *CPePsdParser::getPsdHeader() { return d->opened ? &d->header : nullptr; }

QPointF CPePsdParser::getResolution() const { return QPointF(d->dpiX, d->dpiY); }

QList<PSDGuideLineInfo> CPePsdParser::getGuideLineInfo() const { return d->guides; }

QImage CPePsdParser::readThumbnail() const
{
    QImage thumbnail;
    if (!d->thumbnail.isEmpty())
        thumbnail.loadFromData(d->thumbnail, "JPEG");
    return d->thumbnailBgr ? thumbnail.rgbSwapped() : thumbnail;
}

bool CPePsdParser::hasRealMergedData() const { return d->realMergedData; }

bool CPePsdParser::isCmyk() const { return d->opened && d->header.colorMode == psd_color_mode_cmyk; }

QByteArray CPePsdParser::iccProfile() const { return d->icc; }

PSDLayerMaskSection *CPePsdParser::getLayerInfo() { return d->ended && d->opened ? &d->section : nullptr; }

QList<PSDGroupInfo> CPePsdParser::getGroupInfo() const { return d->ended ? d->groups : QList<PSDGroupInfo>(); }

QImageEx *CPePsdParser::getLayerImage(int layerId)
{
    if (!d->ended)
        return nullptr;
    const auto it = d->layerImages.find(layerId);
    return it == d->layerImages.end() ? nullptr : it->second.get();
}

bool CPePsdParser::hasPixelMask(int layerId) const
{
    const PSDLayerRecord *r = d->ended ? d->record(layerId) : nullptr;
    return r && (d->maskImages.count(layerId) > 0 || !r->maskRect.isEmpty());
}

QImageEx *CPePsdParser::getLayerMaskImage(int layerId, QRect &rect, quint8 &parameterFlags, double &parameter)
{
    const PSDLayerRecord *r = d->ended ? d->record(layerId) : nullptr;
    const auto it = d->maskImages.find(layerId);
    if (!r || it == d->maskImages.end())
        return nullptr;
    rect = r->maskRect;
    parameterFlags = r->maskParameterFlags;
    parameter = (r->maskParameterFlags & 0x02) ? r->maskFeather : r->maskDensity;
    return it->second.get();
}

QStringList CPePsdParser::getTmpPatternFiles() const { return d->ended ? d->patternFiles : QStringList(); }

QVector<PE_Pattern> CPePsdParser::patterns() const { return d->ended ? d->patterns : QVector<PE_Pattern>(); }

int CPePsdParser::globalAngle() const { return d->globalAngle; }

QStringList CPePsdParser::warnings() const { return d->ended ? d->warnings : QStringList(); }

QImageEx *CPePsdParser::mergedImage() const { return d->ended ? d->composite.get() : nullptr; }
