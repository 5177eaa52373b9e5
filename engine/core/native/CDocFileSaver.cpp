/*
 * Turns a document into a file on disk, choosing the route by the lower-cased suffix. Native
 * suffixes go to CNativeDocWriter with the whole document; picture suffixes take one page through
 * a size calculation, a render in pagePicture and an encode through QImageEx. The suffix table in
 * pictureKind supplies the limits and alpha handling that both later steps depend on, so a new
 * picture format starts there.
 */
#include "CDocFileSaver.h"

#include "CDocRenderer.h"
#include "CDocument.h"
#include "CNativeDocWriter.h"
#include "CPageBgProp.h"
#include "CResourceStore.h"
#include "IVdPage.h"
#include "QImageEx.h"

#include <QFileInfo>
#include <QPainter>
#include <QtDebug>

#include <cmath>

namespace {

// Pixel budget of one rendered picture: 268,435,456 pixels, which is 1 GiB at four bytes a pixel,
// or a square of 16384 a side.
constexpr double kMaxPixels = 256.0 * 1024 * 1024;
// Qt's writer maps a PNG quality q to the zlib level of compression 100 − q.
constexpr int kPngDefaultQuality = 100 - CResourceStore::kPngCompression;

constexpr int kCmykSpace = 1;

struct PictureKind {
    QByteArray format;
    // Longest width or height in pixels that save lets a picture of this format have.
    int sideLimit;
    bool keepsAlpha;
};

// Compares the suffix as given, so callers pass it in lower case. On an unknown suffix kind stays
// untouched and must not be used.
bool pictureKind(const QString &suffix, PictureKind &kind)
{
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg") || suffix == QLatin1String("jfif"))
        kind = {"jpeg", 65500, false};
    else if (suffix == QLatin1String("png"))
        kind = {"png", 32767, true};
    else if (suffix == QLatin1String("bmp"))
        kind = {"bmp", 32767, false};
    else if (suffix == QLatin1String("tif") || suffix == QLatin1String("tiff"))
        kind = {"tiff", 32767, true};
    else if (suffix == QLatin1String("webp"))
        kind = {"webp", 16383, true};
    else
        return false;
    return true;
}

// Looks at the pixels, not just the format: an image with an alpha channel still counts as opaque
// when no pixel uses it. The conversion gives the scan one 32-bit layout to read, and the first
// alpha below 255 ends it.
bool isOpaque(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return true;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 255)
                return false;
    }
    return true;
}

} // namespace

QImage CDocFileSaver::pagePicture(IVdPage *page, const QSize &size, bool keepsAlpha)
{
    if (!page || size.isEmpty())
        return QImage();
    CPageBgProp *background = page->getBackground();
    const bool backgroundOn = background && background->isFillEnable();
    // White goes under the render only when the format drops alpha and the page has no enabled
    // background of its own.
    const QColor under = keepsAlpha || backgroundOn ? QColor(Qt::transparent) : QColor(Qt::white);
    QImage pixels = CDocRenderer::renderArea(page, page->getPageRect(), size, under, true, true);
    if (pixels.isNull() || keepsAlpha)
        return pixels;
    // Formats without alpha get the page over white.
    QImage flat(pixels.size(), QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so the fill must come before the page is drawn over
    // it.
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, pixels);
    return flat;
}

bool CDocFileSaver::writesPicture(const QString &suffix)
{
    PictureKind kind;
    return pictureKind(suffix, kind);
}

bool CDocFileSaver::keepsEveryPage(const IDocument *document, const QString &path)
{
    return document
        && (CNativeDocWriter::isNativeKind(QFileInfo(path).suffix()) || document->getPageCount() <= 1);
}

// Null document, empty path, missing page, empty page size, failed render and failed write give 0;
// only a suffix outside both groups gives −1.
int CDocFileSaver::save(CDocument *document, const QString &path, int pageIndex, int quality, bool optimize,
                        bool progressive)
{
    if (!document || path.isEmpty())
        return 0;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (CNativeDocWriter::isNativeKind(suffix))
        return CNativeDocWriter::write(document, path, suffix) ? 1 : 0;
    PictureKind kind;
    if (!pictureKind(suffix, kind))
        return -1;
    IVdPage *page = document->getPage(pageIndex);
    if (!page)
        return 0;

    // Scale down to what the format, the pixel budget and a picture in memory allow.
    const QSizeF pageSize = page->getPageSize();
    if (pageSize.isEmpty())
        return 0;
    double scale = 1.0;
    // JPEG's 65500 is cut to 32767 here; the smaller WebP limit stays as it is.
    const double side = qMin(kind.sideLimit, 32767);
    scale = qMin(scale, side / pageSize.width());
    scale = qMin(scale, side / pageSize.height());
    // The budget bounds the area, hence the square root. A 20000 × 20000 PNG page passes the side
    // limit, then gets √(268435456 / 400000000) = 0.8192, about 16384 a side.
    scale = qMin(scale, std::sqrt(kMaxPixels / (pageSize.width() * pageSize.height())));
    const QSize size(qMax(1, int(std::floor(pageSize.width() * scale))),
                     qMax(1, int(std::floor(pageSize.height() * scale))));
    const bool scaledDown = size.width() < qRound(pageSize.width()) || size.height() < qRound(pageSize.height());

    QImage pixels = pagePicture(page, size, kind.keepsAlpha);
    if (pixels.isNull()) {
        qWarning() << "save: the page could not be rendered for" << path;
        return 0;
    }
    if (kind.format == "png" && isOpaque(pixels)) {
        // An opaque page needs no alpha channel in the file: a quarter less to encode and store.
        pixels = pixels.convertToFormat(QImage::Format_RGB32);
    }
    const int dpi = document->getDpi();
    // Qt stores resolution per metre and an inch is 0.0254 m: 300 dpi becomes 11811.
    pixels.setDotsPerMeterX(qRound(dpi / 0.0254));
    pixels.setDotsPerMeterY(qRound(dpi / 0.0254));
    QImageEx out(pixels);
    int q = quality;
    if (kind.format == "png") {
        // Qt's writer reads 0 as the slowest zlib level; unset means the container's fast level.
        q = quality <= 0 ? kPngDefaultQuality : qMin(quality, 100);
    } else if (kind.format == "jpeg") {
        // Zero or less means unset and gives 90; anything above 100 is cut to 100. The formats
        // other than PNG and JPEG pass the caller's quality on unchanged.
        q = quality <= 0 ? 90 : qMin(quality, 100);
        out.setText(QStringLiteral("optimize"), optimize ? QStringLiteral("true") : QStringLiteral("false"));
        out.setText(QStringLiteral("progressive"), progressive ? QStringLiteral("true") : QStringLiteral("false"));
    }
    // A CMYK document is written as CMYK where the format can hold it.
    if (document->getColorSpace() == kCmykSpace && (kind.format == "jpeg" || kind.format == "tiff")) {
        out.setText(QStringLiteral("cmyk"), QStringLiteral("true"));
        out.setIccProfile(document->getIccProfile());
    }
    if (!out.save(path, kind.format.constData(), q))
        return 0;
    return scaledDown ? 2 : 1;
}
