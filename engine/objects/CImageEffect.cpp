/*
 * Turns a block of bytes into an effect that can be run on a picture. fromCommand and
 * fromThumbnail read the code, pick a kernel by it, and let that kernel's builder read its own
 * parameters through one BlockReader; finish then decides whether the result is usable. Parameters
 * are read and mostly clamped while parsing and captured by value, so run needs only the picture
 * and a stop flag. Builders need not check each read: a failed reader stays failed, and finish
 * drops whatever was built from it. A builder that refuses its input returns an empty kernel,
 * which finish reports as malformed.
 */
#include "CImageEffect.h"

#include "ImageUtil.h"
#include "fx/FxCmyk.h"
#include "fx/FxDistort.h"
#include "fx/FxFilter.h"
#include "fx/FxFocusBlur.h"
#include "fx/FxRelief.h"
#include "fx/FxStylize.h"
#include "fx/GmicRunner.h"

#include <QDataStream>
#include <QSet>

#include <algorithm>
#include <array>
#include <memory>
#include <cmath>
#include <optional>

namespace {

// Reads a block's typed values; any short read or impossible length turns it bad for good.
class BlockReader
{
public:
    // The stream reads from the member copy, so m_bytes has to stay declared before m_stream.
    explicit BlockReader(const QByteArray &bytes) : m_bytes(bytes), m_stream(m_bytes) {}

    bool ok() const { return m_ok && m_stream.status() == QDataStream::Ok; }
    qint64 left() const { return m_stream.device() ? m_stream.device()->bytesAvailable() : 0; }
    qint64 pos() const { return m_stream.device() ? m_stream.device()->pos() : 0; }

    qint32 i32() { return value<qint32>(4); }
    qint64 i64() { return value<qint64>(8); }
    double f64() { return value<double>(8); }
    bool flag() { return value<bool>(1); }

    QString string()
    {
        // The layout is that of a streamed QString: a byte count, then big-endian UTF-16, with
        // 0xffffffff for a null string. Decoding by hand lets the count be checked against the
        // bytes left before anything is allocated. Count 4 with bytes 00 41 00 42 gives "AB".
        const quint32 length = value<quint32>(4);
        if (!ok() || length == 0xffffffffu)
            return QString();
        if (length % 2 != 0 || length > left())
            return fail<QString>();
        QByteArray raw(int(length), Qt::Uninitialized);
        if (m_stream.readRawData(raw.data(), int(length)) != int(length))
            return fail<QString>();
        QString text(int(length / 2), Qt::Uninitialized);
        for (int i = 0; i < text.size(); ++i)
            text[i] = QChar(ushort((uchar(raw[2 * i]) << 8) | uchar(raw[2 * i + 1])));
        return text;
    }

    QByteArray bytes(int exactSize)
    {
        // The count in the block must equal the size the caller expects, so a table that reads
        // well has exactly that many bytes and can be indexed without further checks.
        const quint32 length = value<quint32>(4);
        if (!ok() || length != quint32(exactSize) || length > left())
            return fail<QByteArray>();
        QByteArray raw(exactSize, Qt::Uninitialized);
        if (m_stream.readRawData(raw.data(), exactSize) != exactSize)
            return fail<QByteArray>();
        return raw;
    }

private:
    template <typename T>
    T fail()
    {
        // Nothing sets this back, so after one bad read every later read returns a default value
        // and ok() stays false.
        m_ok = false;
        return T();
    }

    template <typename T>
    T value(qint64 size)
    {
        // The size is checked before streaming, so a block that ends inside a value fails instead
        // of giving part of it.
        if (!ok() || left() < size)
            return fail<T>();
        T v{};
        m_stream >> v;
        if (m_stream.status() != QDataStream::Ok)
            return fail<T>();
        return v;
    }

    QByteArray m_bytes;
    QDataStream m_stream;
    bool m_ok = true;
};

using Kernel = CImageEffect::Kernel;

double finiteOr(double v, double fallback) { return std::isfinite(v) ? v : fallback; }
// Negative values become 0. The 64-bit parameter lets wide block values be clamped before they are
// narrowed to int.
int radiusOf(qint64 v) { return int(std::clamp<qint64>(v, 0, Fx::kMaxRadius)); }

// 0x00000000AABBGGRR, as the window packs colours.
QColor colorFromAbgr(qint64 packed)
{
    // The lowest byte is red: 0x80FF0000 gives red 0, green 0, blue 255 and alpha 128. The upper
    // 32 bits are dropped.
    const quint32 v = quint32(packed);
    return QColor(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff), int((v >> 24) & 0xff));
}

// Pixel distances of a thumbnail shrink with its picture; the limit keeps any value sane.
double scaledDistance(double v, double scale, double limit)
{
    // Scaling comes before the limit, so a large distance may still fit once it is shrunk. NaN and
    // infinity become 0, because neither could be rounded to an int.
    return std::isfinite(v) ? std::clamp(v * scale, -limit, limit) : 0.0;
}
int scaledInt(double v, double scale, int limit = Fx::kMaxRadius)
{
    // Rounds halves away from zero: 10 at scale 0.25 is 2.5 and becomes 3, while 1 at that scale
    // becomes 0. The sign is kept, so callers that need a radius or a cell size must bound it from
    // below.
    return int(std::lround(scaledDistance(v, scale, limit)));
}
// A wider limit than kMaxRadius, for offsets, wavelengths and cell sizes, which are not blur
// radii.
constexpr int kDistanceLimit = 1 << 20;

// Takes 40 bytes, five doubles in this fixed order. A bad low end falls back to 0 and a bad high
// end to 1.
Fx::LevelGroup readLevelGroup(BlockReader &in)
{
    Fx::LevelGroup g;
    g.inLow = finiteOr(in.f64(), 0.0);
    g.gamma = in.f64(); // levelsTable turns a bad gamma into 1
    g.inHigh = finiteOr(in.f64(), 1.0);
    g.outLow = finiteOr(in.f64(), 0.0);
    g.outHigh = finiteOr(in.f64(), 1.0);
    return g;
}

Kernel levelsKernel(BlockReader &in)
{
    Fx::LevelGroup groups[5];
    // All five groups are read although four are used, so a block shorter than 200 bytes of levels
    // is refused.
    for (Fx::LevelGroup &g : groups)
        g = readLevelGroup(in);
    // The fifth group (grey or black) does not apply to colour pictures.
    return [=](QImage &image, const Fx::StopFlag *stop) {
        return Fx::levels(image, groups[0], groups[1], groups[2], groups[3], stop);
    };
}

// Ink tables: the channel's own, then the composite's.
Kernel cmykKernel(const uchar composite[256], const uchar channels[4][256], const CImageEffect &effect)
{
    // Both steps are folded into one lookup per ink. If a channel maps 100 to 120 and the
    // composite maps 120 to 90, the stored entry for 100 is 90. The arrays passed in live on the
    // caller's stack, so the kernel needs its own copy of the result.
    std::array<std::array<uchar, 256>, 4> tables{};
    for (int c = 0; c < 4; ++c)
        for (int v = 0; v < 256; ++v)
            tables[size_t(c)][size_t(v)] = composite[channels[c][v]];
    // The kernel shares the pointer and reads the bytes only when it runs, so a profile put into
    // the same QByteArray after parsing still counts. A null pointer means an empty profile.
    const std::shared_ptr<QByteArray> profile = effect.cmykProfile;
    return [tables, profile](QImage &image, const Fx::StopFlag *stop) {
        const uchar *const used[4] = {tables[0].data(), tables[1].data(), tables[2].data(), tables[3].data()};
        return Fx::cmykTables(image, used, profile ? *profile : QByteArray(), stop);
    };
}

Kernel cmykLevelsKernel(BlockReader &in, const CImageEffect &effect)
{
    uchar composite[256];
    uchar channels[4][256];
    // The composite group comes first in the block and must be read before the four channel
    // groups.
    Fx::levelsTable(readLevelGroup(in), composite);
    for (auto &table : channels)
        Fx::levelsTable(readLevelGroup(in), table);
    return cmykKernel(composite, channels, effect);
}

// The composite's table, then one per channel.
using CurveTables = std::array<QByteArray, 5>;
CurveTables readCurveTables(BlockReader &in)
{
    CurveTables tables;
    for (QByteArray &t : tables)
        t = in.bytes(256);
    return tables;
}

Kernel cmykCurvesKernel(BlockReader &in, const CImageEffect &effect)
{
    const CurveTables tables = readCurveTables(in);
    // A failed read leaves a table empty, and the copies below take 256 bytes from each, so this
    // check cannot wait for finish.
    if (!in.ok())
        return Kernel();
    uchar composite[256];
    uchar channels[4][256];
    std::copy_n(reinterpret_cast<const uchar *>(tables[0].constData()), 256, composite);
    for (size_t c = 0; c < 4; ++c)
        std::copy_n(reinterpret_cast<const uchar *>(tables[c + 1].constData()), 256, channels[c]);
    return cmykKernel(composite, channels, effect);
}

Kernel curvesKernel(BlockReader &in)
{
    const CurveTables tables = readCurveTables(in);
    // The closure owns the tables, which keeps the raw pointers valid during the call. Tables from
    // a short block may be empty, but finish never lets such a kernel out. The fifth table is read
    // and not used here.
    return [=](QImage &image, const Fx::StopFlag *stop) {
        auto table = [&](size_t i) { return reinterpret_cast<const uchar *>(tables[i].constData()); };
        return Fx::curves(image, table(0), table(1), table(2), table(3), stop);
    };
}

Kernel brightnessContrastKernel(int brightness, double contrast)
{
    brightness = std::clamp(brightness, -255, 255);
    // Infinity is treated like NaN and gives a contrast of 1, not the upper limit of 10.
    contrast = std::isfinite(contrast) ? std::clamp(contrast, 0.0, 10.0) : 1.0;
    return [=](QImage &image, const Fx::StopFlag *stop) {
        return Fx::brightnessContrast(image, brightness, contrast, stop);
    };
}

// Without a threshold the automatic one splits the picture.
Kernel binaryKernel(std::optional<int> fixed, bool soften, QRgb below, QRgb above)
{
    // -1 marks the automatic threshold, which is why a fixed one is clamped to 0 or more. At 0 no
    // pixel is below the threshold; 256 lies above every entry of the 256-step histogram.
    const int threshold = fixed ? std::clamp(*fixed, 0, 256) : -1;
    return [=](QImage &image, const Fx::StopFlag *stop) {
        // The copy shares its pixels with the picture until the blur changes it. Softening
        // therefore affects only the decision, and the original alpha stays available for the loop
        // below.
        QImage decide = image;
        if (soften && !Fx::blur(decide, 1, stop))
            return false;
        int t = threshold;
        // The automatic threshold is worked out when the kernel runs, from the same copy that is
        // compared with it, so a softened picture gets a threshold that fits its softened
        // brightness.
        if (t < 0) {
            int histogram[256];
            Fx::lumaHistogram(decide, histogram);
            t = Fx::otsuThreshold(histogram);
        }
        if (!soften)
            return Fx::binarize(image, t, below, above, stop);
        for (int y = 0; y < image.height(); ++y) {
            if (Fx::stopped(stop))
                return false;
            QRgb *row = reinterpret_cast<QRgb *>(image.scanLine(y));
            const QRgb *ref = reinterpret_cast<const QRgb *>(decide.constScanLine(y));
            // Brightness comes from the softened copy, while the alpha test uses the picture
            // itself. Fully transparent pixels are left alone, so the blur cannot give them a
            // colour.
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(row[x]) != 0)
                    row[x] = Fx::luma(ref[x]) < t ? below : above;
        }
        return true;
    };
}

// Tint, depth and shape; the depth shrinks with a thumbnail.
Kernel tintedBlurKernel(BlockReader &in, double scale)
{
    const qint64 packed = in.i64();
    const int radius = radiusOf(scaledInt(in.i32(), scale));
    const qint32 shape = in.i32();
    const QColor tint = colorFromAbgr(packed);
    // Checked before the cast, so a shape outside 1 to 3 becomes shape 0.
    const auto blurShape = Fx::BlurShape(shape >= 1 && shape <= 3 ? shape : 0);
    return [=](QImage &image, const Fx::StopFlag *stop) { return Fx::tintedBlur(image, radius, blurShape, tint, stop); };
}

Kernel blurKernel(qint64 depth)
{
    const int radius = radiusOf(depth);
    return [=](QImage &image, const Fx::StopFlag *stop) { return Fx::blur(image, radius, stop); };
}

Kernel unsharpKernel(qint64 radius, double amount, qint64 threshold)
{
    const int r = radiusOf(radius), t = int(std::clamp<qint64>(threshold, 0, 255));
    return [=](QImage &image, const Fx::StopFlag *stop) { return Fx::unsharpMask(image, r, amount, t, stop); };
}

Kernel unsharpKernel(BlockReader &in)
{
    const qint32 radius = in.i32();
    const double amount = in.f64();
    // Radius and amount are read into locals first, because C++ does not fix the order in which
    // arguments are evaluated. Only the last read may stand in the call.
    return unsharpKernel(radius, amount, in.i32());
}

Kernel edgeSharpenKernel(BlockReader &in)
{
    // Only the radius comes from the block; amount 1.0 and threshold 8 are fixed. Infinity is
    // clamped to 250, while NaN passes through the clamp and is turned into 0 by finiteOr.
    return unsharpKernel(std::lround(finiteOr(std::clamp(in.f64(), 0.0, 250.0), 0.0)), 1.0, 8);
}

Kernel moreSharpenKernel(BlockReader &in)
{
    constexpr int kMaxPercent = 500;
    constexpr double kPercent = 100.0;
    // The value is a percentage with a fixed radius of 1 and no threshold: 150 gives an amount of
    // 1.5, and anything above 500 gives 5.
    return unsharpKernel(1, std::clamp(in.i32(), 0, kMaxPercent) / kPercent, 0);
}

// Wraps an effect that has no parameters, so it is built without reading from the block.
Kernel simple(bool (*fn)(QImage &, const Fx::StopFlag *))
{
    return [fn](QImage &image, const Fx::StopFlag *stop) { return fn(image, stop); };
}

Kernel solarizeKernel(int threshold)
{
    threshold = std::clamp(threshold, 0, 255);
    return [=](QImage &image, const Fx::StopFlag *stop) { return Fx::solarize(image, threshold, stop); };
}

Kernel offsetsKernel(int r, int g, int b)
{
    return [=](QImage &image, const Fx::StopFlag *stop) { return Fx::colorOffsets(image, r, g, b, stop); };
}

Kernel tintKernel(BlockReader &in)
{
    const QColor color = colorFromAbgr(in.i64());
    // Declarators in one declaration are evaluated from left to right, so mode is read before
    // rate. Other builders here rely on the same rule.
    const qint32 mode = in.i32(), rate = in.i32();
    return [=](QImage &image, const Fx::StopFlag *stop) { return Fx::hslTint(image, color, mode, rate, stop); };
}

// Binds one integer to an effect function. Scaling and limits are the caller's job, since the
// value is passed on as it is.
template <typename Fn>
Kernel withInt(Fn fn, int value)
{
    return [=](QImage &image, const Fx::StopFlag *stop) { return fn(image, value, stop); };
}

Kernel rippleKernel(BlockReader &in, double scale)
{
    const double phase = double(in.i64());
    // Wavelength and amplitude are distances and shrink with a thumbnail; the phase is passed on
    // unscaled.
    const double wavelength = scaledDistance(double(in.i64()), scale, kDistanceLimit);
    const double amplitude = scaledDistance(double(in.i64()), scale, kDistanceLimit);
    const qint32 mode = in.i32();
    return [=](QImage &image, const Fx::StopFlag *stop) {
        // The lower bound matters for small thumbnails: a wavelength of 8 at scale 0.1 is 0.8 and
        // is raised to 1.
        return Fx::ripple(image, phase, std::max(1.0, wavelength), amplitude, mode, stop);
    };
}

Kernel spiralKernel(BlockReader &in)
{
    const double angle = in.f64();
    return [=](QImage &image, const Fx::StopFlag *stop) { return Fx::spiral(image, angle, stop); };
}

Kernel rotate3dKernel(BlockReader &in)
{
    const double angle = in.f64();
    // Clamped as a 64-bit value before the cast, so a huge depth ends at 50 instead of wrapping.
    const int depth = int(std::clamp<qint64>(in.i64(), 1, 50));
    const bool vertical = in.flag();
    return [=](QImage &image, const Fx::StopFlag *stop) { return Fx::rotate3d(image, angle, depth, vertical, stop); };
}

// Roll offsets are pixels of the picture; a thumbnail's shrink with it.
Kernel rollKernel(BlockReader &in, double scale)
{
    const double dx = in.i32(), dy = in.i32();
    const int x = scaledInt(dx, scale, kDistanceLimit), y = scaledInt(dy, scale, kDistanceLimit);
    return [=](QImage &image, const Fx::StopFlag *stop) { return Fx::roll(image, x, y, stop); };
}

Kernel mosaicKernel(BlockReader &in, double scale)
{
    const double cw = in.i32(), ch = in.i32();
    // A cell has to be at least one pixel wide and high, even when scaling rounds it to 0: 3 at
    // scale 0.1 would be 0.3.
    const int w = std::max(1, scaledInt(cw, scale, kDistanceLimit)), h = std::max(1, scaledInt(ch, scale, kDistanceLimit));
    return [=](QImage &image, const Fx::StopFlag *stop) { return Fx::mosaic(image, w, h, stop); };
}

Kernel windKernel(BlockReader &in)
{
    const int power = in.i32(), direction = in.i32();
    return [=](QImage &image, const Fx::StopFlag *stop) { return Fx::wind(image, power, direction, stop); };
}

Kernel shakeKernel(BlockReader &in, double scale)
{
    const double dx = in.i32(), dy = in.i32();
    const int x = scaledInt(dx, scale, kDistanceLimit), y = scaledInt(dy, scale, kDistanceLimit);
    return [=](QImage &image, const Fx::StopFlag *stop) { return Fx::shake(image, x, y, stop); };
}

Kernel contrastKernel(BlockReader &in)
{
    const double r = in.f64(), g = in.f64(), b = in.f64();
    return [=](QImage &image, const Fx::StopFlag *stop) { return Fx::channelContrast(image, r, g, b, stop); };
}

Kernel focusBlurKernel(BlockReader &in, CImageEffect &effect)
{
    // The region is also written into the effect, where callers can read it. The kernel takes its
    // own copy below, so later changes to effect.focus do not reach it.
    Fx::FocusRegion &region = effect.focus;
    region.shape = in.i32();
    region.blurRadius = in.f64();
    region.x = in.f64();
    region.y = in.f64();
    region.radius = in.f64();
    region.softness = in.f64();
    region.midpoint = in.f64();
    region.aspectRatio = in.f64();
    region.rotation = in.f64();
    const Fx::FocusRegion given = region;
    // The cache is shared with the effect, and its levels and key are looked up at each run. What
    // is stored there after parsing is therefore used.
    const std::shared_ptr<CImageEffect::FocusCache> cache = effect.focusCache;
    return [=](QImage &image, const Fx::StopFlag *stop) {
        return Fx::focusBlur(image, given, stop, cache->levels.get(), cache->sourceKey);
    };
}

Kernel identityKernel()
{
    // Leaves the picture as it is but still reports a stop, so callers can treat it like any other
    // kernel.
    return [](QImage &, const Fx::StopFlag *stop) { return !Fx::stopped(stop); };
}

// Gives the key that a command with this code must carry. commandKernel compares against it and
// accepts a second spelling for codes 9 and 12.
QString oneValueId(int code)
{
    switch (code) {
    case 9: return QStringLiteral("Image_Effect_pencil");
    case 10: return QStringLiteral("Image_Effect_negative");
    case 11: return QStringLiteral("Image_Effect_glass");
    case 12: return QStringLiteral("Image_Effect_spreadimage");
    case 21: return QStringLiteral("Image_Effect_3DGray");
    case 22: return QStringLiteral("Image_Effect_filter_filter");
    case 23: return QStringLiteral("Image_Effect_Double");
    case 24: return QStringLiteral("Image_Effect_Diff");
    default: return QString();
    }
}

// The one-value effects that the panel sends by effect id (and their thumbnails).
Kernel oneValueKernel(int code, qint32 value, double scale)
{
    // The value is scaled where it is handled as a distance; codes 21 and 22 take it unchanged.
    // Code 10 ignores it, though the caller has already read it from the block.
    switch (code) {
    case 9:
        return withInt(Fx::pencil, scaledInt(value, scale));
    case 10:
        return simple(Fx::invert);
    case 11:
        return withInt(Fx::glass, scaledInt(value, scale));
    case 12:
        return withInt(Fx::spread, scaledInt(value, scale));
    case 21:
        return withInt(Fx::relief, value);
    case 22:
        return withInt(Fx::smooth, value);
    case 23:
        return withInt(Fx::doubleExposure, scaledInt(value, scale, kDistanceLimit));
    case 24:
        return withInt(Fx::difference, scaledInt(value, scale, kDistanceLimit));
    default:
        return Kernel();
    }
}

// Previews of the slow effects run on a reduced copy, brought back to the picture's size.
Kernel reducedForPreview(Kernel kernel)
{
    return [kernel](QImage &image, const Fx::StopFlag *stop) {
        const int longSide = std::max(image.width(), image.height());
        // A picture that is already small enough is worked on directly and avoids two rescalings.
        if (longSide <= GmicRunner::kPreviewLongSide)
            return kernel(image, stop);
        QImage small = image.scaled(GmicRunner::kPreviewLongSide, GmicRunner::kPreviewLongSide, Qt::KeepAspectRatio,
                                    Qt::SmoothTransformation);
        if (!kernel(small, stop))
            return false;
        // The picture is replaced only after the kernel has succeeded, so a stopped preview leaves
        // it unchanged. The aspect ratio is ignored to get back exactly the old size, which
        // rounding in the first scaling could otherwise miss by a pixel.
        image = small.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_ARGB32);
        return true;
    };
}

Kernel gmicKernel(const QString &line, bool preview, CImageEffect &effect)
{
    effect.exactPreview = false;
    // The line is checked while parsing, before any kernel exists. A refused line gives an empty
    // kernel, and finish marks the effect malformed.
    if (!GmicRunner::accepts(line)) {
        qWarning("gmic: refused a command line");
        return Kernel();
    }
    return [=](QImage &image, const Fx::StopFlag *stop) {
        return preview ? GmicRunner::runReduced(image, line, stop) : GmicRunner::run(image, line, stop);
    };
}

constexpr int kCustomStyle = 9;

Kernel stylizeKernel(int style, const QString &picture, int strength, int colour, bool preview, CImageEffect &effect)
{
    effect.exactPreview = false;
    Kernel kernel;
    if (style >= 0 && style < Fx::kStylePresetCount) {
        kernel = [=](QImage &image, const Fx::StopFlag *stop) {
            return Fx::stylizePreset(image, style, strength, colour, stop);
        };
    } else if (style == kCustomStyle) {
        // The picture is loaded once, here, and the kernel keeps the decoded image, so running it
        // does not touch the disk. An empty path or an unreadable picture refuses the whole
        // effect.
        const QImage sample = picture.isEmpty() ? QImage() : readImageBounded(picture);
        if (sample.isNull())
            return Kernel();
        kernel = [=](QImage &image, const Fx::StopFlag *stop) {
            return Fx::stylizeWithPicture(image, sample, strength, colour, stop);
        };
    } else {
        return Kernel();
    }
    qInfo("stylize: style %d rendered by the stand-in (no style model)", style);
    return preview ? reducedForPreview(kernel) : kernel;
}

// Effect codes this engine knows but does not apply yet.
bool isStagedCode(int code)
{
    static const QSet<int> staged{5, 6, 7, 18, 19, 32, 106};
    return staged.contains(code);
}

// The parameters of the command blocks, by code and key.
Kernel commandKernel(int code, const QString &key, BlockReader &in, CImageEffect &effect)
{
    const auto is = [&](const char *k) { return key == QLatin1String(k); };
    switch (code) {
    case 0:
        if (is("grey"))
            return simple(Fx::toGrey);
        if (is("Image_Effect_grey")) {
            // The value is not used; reading it makes a block that lacks it count as malformed.
            in.i32();
            return simple(Fx::toGrey);
        }
        break;
    case 2:
        if (is("color_balance")) {
            const int r = in.i32(), g = in.i32(), b = in.i32();
            return offsetsKernel(r, g, b);
        }
        break;
    case 1:
        if (is("Image_Effect_constrast")) {
            constexpr double kPercent = 100.0;
            // The value is a change in percent: 20 gives a factor of 1.2 and -100 gives 0.
            const double factor = 1.0 + in.i32() / kPercent;
            return [=](QImage &image, const Fx::StopFlag *stop) {
                return Fx::channelContrast(image, factor, factor, factor, stop);
            };
        }
        break;
    case 3:
        if (is("blur"))
            return tintedBlurKernel(in, 1.0);
        break;
    case 4:
        if (is("sharp"))
            return simple(Fx::sharpen);
        break;
    case 8:
        if (is("filter"))
            return simple(Fx::softFocus);
        break;
    case 9:
    case 10:
    case 11:
    case 12:
    case 21:
    case 22:
    case 23:
    case 24:
        if (key == oneValueId(code) || (code == 9 && is("effect_pencil")) || (code == 12 && is("spread")))
            return oneValueKernel(code, in.i32(), 1.0);
        break;
    case 13:
        if (is("ripple"))
            return rippleKernel(in, 1.0);
        break;
    case 14:
        if (is("spiral"))
            return spiralKernel(in);
        break;
    case 15:
        if (is("rotate3d"))
            return rotate3dKernel(in);
        break;
    case 16:
        if (is("roll"))
            return rollKernel(in, 1.0);
        break;
    case 17:
        if (is("mosaic"))
            return mosaicKernel(in, 1.0);
        break;
    case 101:
        if (is("effect_wind"))
            return windKernel(in);
        break;
    case 102:
        if (is("effect_shake"))
            return shakeKernel(in, 1.0);
        break;
    case 20:
        // Code 20 is shared by several dialogs, so here the key alone tells which parameters
        // follow.
        if (is("focus_blur"))
            return focusBlurKernel(in, effect);
        if (is("color_scale")) {
            // The flag is the first parameter and decides how the rest is laid out. It is also
            // kept in the effect for the caller.
            effect.cmyk = in.flag();
            return effect.cmyk ? cmykLevelsKernel(in, effect) : levelsKernel(in);
        }
        if (is("image_curve")) {
            effect.cmyk = in.i32() == 1;
            return effect.cmyk ? cmykCurvesKernel(in, effect) : curvesKernel(in);
        }
        if (is("brightness_contrast")) {
            const qint32 brightness = in.i32();
            return brightnessContrastKernel(brightness, in.f64());
        }
        if (is("image_stylize")) {
            const qint32 style = in.i32();
            const bool fromDialog = in.flag();
            const QString picture = in.string();
            // Read even when they are about to be replaced, because the fields after them can only
            // be reached in order.
            qint32 strength = in.i32(), colour = in.i32();
            // The effect panel's one-step styles have no sliders: the whole style.
            if (!fromDialog) {
                strength = 100;
                colour = 0;
            }
            in.flag(); // background, width and height: the picture's own
            in.i32();
            in.i32();
            // Checked here and not left to finish, so that a short block never causes a picture to
            // be loaded.
            if (!in.ok())
                return Kernel();
            return stylizeKernel(style, picture, strength, colour, effect.action == QLatin1String("preview"), effect);
        }
        if (is("color_binary")) {
            const qint32 threshold = in.i32(), soften = in.i32();
            // The cast keeps all 32 bits, so an opaque colour, which is negative as a signed
            // number, arrives intact.
            const QRgb below = QRgb(in.i32()), above = QRgb(in.i32());
            return binaryKernel(threshold, soften != 0, below, above);
        }
        break;
    case 25:
        if (is("Image_Effect_Solarize"))
            return solarizeKernel(in.i32());
        break;
    case 26:
        if (is("hsl_adjust"))
            return tintKernel(in);
        break;
    case 27:
    case 31:
        if (is(code == 27 ? "Image_Effect_blurmore" : "Image_Effect_gaussianblur"))
            return blurKernel(in.i32());
        break;
    case 28:
        if (is("unsharpen"))
            return unsharpKernel(in);
        break;
    case 29:
        if (is("edgesharpen"))
            return edgeSharpenKernel(in);
        break;
    case 30:
        if (is("moresharpen"))
            return moreSharpenKernel(in);
        break;
    case 33:
        if (is("auto_lovel"))
            return simple(Fx::autoLevels);
        break;
    case 34:
        if (is("auto_binarization")) {
            const qint32 soften = in.i32();
            const QRgb below = QRgb(in.i32()), above = QRgb(in.i32());
            return binaryKernel(std::nullopt, soften != 0, below, above);
        }
        break;
    case 100:
        if (is("Image_Effect_Stylize"))
            return stylizeKernel(in.i32(), QString(), 100, 0, effect.action == QLatin1String("preview"), effect);
        break;
    case 107:
        // The key is the dialog's title, any text.
        return gmicKernel(in.string(), effect.action == QLatin1String("preview"), effect);
    case 104:
        if (is("hsl_adjust")) {
            const qint32 count = in.i32();
            constexpr int kRowBytes = 7 * 4;
            // Each row takes 28 bytes and one byte is kept for the flag after the rows. With 57
            // bytes left, (57 - 1) / 28 allows two rows. The test comes before the vector is
            // allocated, so a false count cannot ask for a huge amount of memory.
            if (!in.ok() || count < 1 || count > (in.left() - 1) / kRowBytes)
                return Kernel();
            QVector<Fx::HueRange> ranges(count);
            for (Fx::HueRange &r : ranges) {
                r.minLeft = in.i32();
                r.maxLeft = in.i32();
                r.minRight = in.i32();
                r.maxRight = in.i32();
                r.hue = in.i32();
                r.saturation = in.i32();
                r.lightness = in.i32();
            }
            const bool colorize = in.flag();
            return [=](QImage &image, const Fx::StopFlag *stop) { return Fx::hslRanges(image, ranges, colorize, stop); };
        }
        break;
    case 105:
        if (is("color_balance")) {
            Fx::ToneBalance b;
            constexpr int kMid = 1, kShadow = 0, kHigh = 2;
            // The block lists the tones as middle, shadow, highlight, while the arrays hold them
            // as shadow, middle, highlight. The first three numbers therefore go to index 1.
            for (int tone : {kMid, kShadow, kHigh}) {
                b.cyanRed[tone] = in.i32();
                b.magentaGreen[tone] = in.i32();
                b.yellowBlue[tone] = in.i32();
            }
            b.preserveLuminosity = in.flag();
            return [=](QImage &image, const Fx::StopFlag *stop) { return Fx::colorBalance(image, b, stop); };
        }
        break;
    default:
        break;
    }
    // Reached when the code or its key found no match. finish returns early for both statuses, so
    // they are not overwritten with Malformed.
    effect.status = isStagedCode(code) ? CImageEffect::Status::Staged : CImageEffect::Status::Unknown;
    return Kernel();
}

// The parameters of the thumbnail blocks, by code.
Kernel thumbnailKernel(int code, BlockReader &in, CImageEffect &effect, double scale)
{
    // The preview-area fields of the sharpen and blur thumbnails; the whole thumbnail is used.
    const auto skipArea = [&] {
        // These fields take 25 bytes and come before the effect's own values, so they must be
        // consumed before the builder reads.
        in.flag();
        in.f64();
        in.f64();
        in.i32();
        in.i32();
    };
    switch (code) {
    case 0:
        in.i32();
        return simple(Fx::toGrey);
    case 1:
        return contrastKernel(in);
    case 2: {
        const int r = in.i32(), g = in.i32(), b = in.i32();
        return offsetsKernel(r, g, b);
    }
    case 3:
        return tintedBlurKernel(in, scale);
    case 4:
        return simple(Fx::sharpen);
    case 8:
        return simple(Fx::softFocus);
    case 9:
    case 10:
    case 11:
    case 12:
    case 21:
    case 22:
    case 23:
    case 24:
        return oneValueKernel(code, in.i32(), scale);
    case 13:
        return rippleKernel(in, scale);
    case 14:
        return spiralKernel(in);
    case 15:
        return rotate3dKernel(in);
    case 16:
        return rollKernel(in, scale);
    case 17:
        return mosaicKernel(in, scale);
    case 101:
        return windKernel(in);
    case 102:
        return shakeKernel(in, scale);
    case 103:
        return focusBlurKernel(in, effect);
    // Entries without parameters show the plain picture.
    case 5:
    case 6:
    case 7:
    case 18:
    case 19:
    case 20:
    case 106:
        return identityKernel();
    case 25:
        return solarizeKernel(in.i32());
    case 26:
        return tintKernel(in);
    case 27:
    case 31:
        skipArea();
        return blurKernel(in.i32());
    case 28:
        skipArea();
        return unsharpKernel(in);
    case 29:
        skipArea();
        return edgeSharpenKernel(in);
    case 30:
        skipArea();
        return moreSharpenKernel(in);
    case 32:
        return levelsKernel(in);
    case 33:
        return simple(Fx::autoLevels);
    case 34: {
        const qint32 threshold = in.i32();
        const QRgb below = QRgb(in.i32()), above = QRgb(in.i32());
        // The effect list's thumbnail leaves the threshold at 0 for the automatic one.
        return binaryKernel(threshold > 0 ? std::optional<int>(threshold) : std::nullopt, false, below, above);
    }
    case 100:
        // The preview flag is false for thumbnails, so the kernel works at the size of the picture
        // it is given.
        return stylizeKernel(in.i32(), QString(), 100, 0, false, effect);
    case 107:
        return gmicKernel(in.string(), false, effect);
    default:
        effect.status = CImageEffect::Status::Staged;
        return Kernel();
    }
}

CImageEffect finish(CImageEffect effect, Kernel kernel, const BlockReader &in)
{
    // An early status from the builder wins over a read error, so an unknown code is reported as
    // such even if its block is short.
    if (effect.status == CImageEffect::Status::Unknown || effect.status == CImageEffect::Status::Staged)
        return effect;
    if (!in.ok() || !kernel) {
        effect.status = CImageEffect::Status::Malformed;
        return effect;
    }
    effect.kernel = std::move(kernel);
    effect.status = CImageEffect::Status::Ok;
    return effect;
}

} // namespace

CImageEffect CImageEffect::fromCommand(const QByteArray &block)
{
    CImageEffect effect;
    BlockReader in(block);
    effect.code = in.i32();
    effect.key = in.string();
    effect.action = in.string();
    // Without a complete header the effect goes back with its default status and no kernel.
    if (!in.ok())
        return effect;
    // Taken before the builder moves the reader on. With key "blur" and an empty action the header
    // is 4 + 12 + 4 bytes, so the parameters start at byte 20.
    effect.parameters = block.mid(int(in.pos()));
    // Set before the builder runs, because the builder may lower it to Staged or Unknown.
    effect.status = Status::Ok;
    Kernel kernel = commandKernel(effect.code, effect.key, in, effect);
    return finish(std::move(effect), std::move(kernel), in);
}

CImageEffect CImageEffect::fromThumbnail(const QByteArray &block, double scale)
{
    CImageEffect effect;
    BlockReader in(block);
    effect.code = in.i32();
    if (!in.ok())
        return effect;
    // The header is just the 4-byte code.
    effect.parameters = block.mid(4);
    effect.status = Status::Ok;
    Kernel kernel = thumbnailKernel(effect.code, in, effect, scale);
    return finish(std::move(effect), std::move(kernel), in);
}

QString CImageEffect::historyNameId() const
{
    // A key that is already a text id is used as it is; otherwise "blur" becomes "IDS_IMAGE_blur".
    return key.startsWith(QLatin1String("IDS_")) ? key : QStringLiteral("IDS_IMAGE_") + key;
}

bool CImageEffect::run(QImage &argb, const Fx::StopFlag *stop) const
{
    // Kernels read rows as QRgb values, so another format is refused, not converted. False also
    // means that the kernel failed or was stopped, and some kernels change the picture row by row,
    // so it may then be partly done.
    if (status != Status::Ok || !kernel || argb.format() != QImage::Format_ARGB32)
        return false;
    return kernel(argb, stop);
}
