/*
 * Holds a picture as premultiplied committed pixels and draws it from a cache of masked, framed
 * and halved copies. drawContent works out the device scale of one picture pixel and asks drawable
 * for a copy near that size; drawable first rebuilds whatever m_cacheValid marks as stale. A new
 * picture, preview or mask clears that flag, while a small edit patches the copies in place. Code
 * that writes through editablePixels has to call pixelsChanged afterwards, or the copies keep
 * showing the old pixels. Tool and effect commands arrive in SetSpecialProperty, which picks the
 * handler by code and key.
 */
#include "CImageObject.h"

#include "CRenderGeneration.h"
#include "PageChange.h"
#include "CSelectionObject.h"
#include "EngineCodes.h"
#include "IVdPage.h"
#include "ImageUtil.h"
#include "fx/FxBlend.h"
#include "fx/FxMask.h"
#include "ObjectImageIo.h"
#include "fx/FxTone.h"

#include <QDataStream>
#include <QImageReader>
#include <QJsonObject>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QtDebug>

#include <cmath>

namespace {

// Whether every pixel of a 32-bit picture is opaque.
bool whollyOpaque(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        // ANDing a row leaves alpha 255 only if every pixel has it; a single alpha of 0x80 brings
        // it down to 0x80. The test after each row ends the scan at the first row that is not
        // opaque.
        QRgb all = 0xff000000u;
        for (int x = 0; x < image.width(); ++x)
            all &= line[x];
        if (qAlpha(all) != 255)
            return false;
    }
    return true;
}

QImage premultiplied(const QImage &image)
{
    if (image.format() == QImage::Format_ARGB32_Premultiplied)
        return image;
    // An opaque picture reads the same premultiplied: its pixels are shared, not copied (a
    // layered file's pictures stay with its reader while the page holds them), until written.
    if (image.format() == QImage::Format_RGB32 || (image.format() == QImage::Format_ARGB32 && whollyOpaque(image))) {
        // The heap copy shares the pixel data and keeps it alive until the wrapper's cleanup
        // function deletes it. constBits does not detach that data, and its const pointer makes a
        // QImage that copies itself before the first write, so painting on the result cannot reach
        // the source picture.
        auto *held = new QImage(image);
        return QImage(
            held->constBits(), held->width(), held->height(), held->bytesPerLine(),
            QImage::Format_ARGB32_Premultiplied, [](void *info) { delete static_cast<QImage *>(info); }, held);
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Area-average halving of the part of src under dstRect of the half-size dst,
// premultiplied in and out.
void halveInto(const QImage &src, QImage &dst, const QRect &dstRect)
{
    for (int y = dstRect.top(); y <= dstRect.bottom(); ++y) {
        // Row y averages source rows 2y and 2y + 1. The clamp matters for a source one pixel high,
        // where both reads fall on row 0; the columns below work the same way.
        const QRgb *r0 = reinterpret_cast<const QRgb *>(src.constScanLine(qMin(2 * y, src.height() - 1)));
        const QRgb *r1 = reinterpret_cast<const QRgb *>(src.constScanLine(qMin(2 * y + 1, src.height() - 1)));
        QRgb *d = reinterpret_cast<QRgb *>(dst.scanLine(y));
        for (int x = dstRect.left(); x <= dstRect.right(); ++x) {
            const int a = qMin(2 * x, src.width() - 1), b = qMin(2 * x + 1, src.width() - 1);
            const QRgb p0 = r0[a], p1 = r0[b], p2 = r1[a], p3 = r1[b];
            // Adding 2 rounds to nearest: alphas 255, 255, 0 and 0 give 512 / 4 = 128. Since the
            // values are premultiplied, clear pixels add no colour of their own, and no colour can
            // come out above its alpha.
            d[x] = qRgba((qRed(p0) + qRed(p1) + qRed(p2) + qRed(p3) + 2) / 4,
                         (qGreen(p0) + qGreen(p1) + qGreen(p2) + qGreen(p3) + 2) / 4,
                         (qBlue(p0) + qBlue(p1) + qBlue(p2) + qBlue(p3) + 2) / 4,
                         (qAlpha(p0) + qAlpha(p1) + qAlpha(p2) + qAlpha(p3) + 2) / 4);
        }
    }
}

QImage halve(const QImage &src)
{
    // Sizes round down but stay at least 1: 5 columns give 2, made from columns 0 to 3, and the
    // last column is dropped.
    QImage out(qMax(1, src.width() / 2), qMax(1, src.height() / 2), QImage::Format_ARGB32_Premultiplied);
    halveInto(src, out, out.rect());
    out.setDevicePixelRatio(1.0);
    return out;
}

} // namespace

CImageObject::CImageObject(int subType, bool flag, IVdPage *page) : CBaseObject(kType, flag, nullptr, page)
{
    m_subType = subType;
    setCreateInfo(kType, subType);
}

CImageObject::~CImageObject()
{
    // A preview running on a worker must end before its pixels go away.
    m_stopEffect.store(true);
    // The stop flag is raised first so that a running preview can give up early, then the lock
    // waits for it. The locker lets go at the end of this body, before the mutex itself is
    // destroyed.
    QMutexLocker wait(&m_effectRunMutex);
}

void CImageObject::setPixels(const QImage &image, bool resize)
{
    {
        // Picture and counter change under one lock, so a worker that reads both under it cannot
        // pair the new pixels with the old generation.
        QMutexLocker lock(&m_pixelsMutex);
        m_image = premultiplied(image);
        ++m_pixelGeneration;
    }
    CRenderGeneration::bump(PageChange::of(this));
    // A preview was computed from the old pixels, so it ends with them; its key goes too, so that
    // no later command takes it for a current one.
    m_preview = QImage();
    m_previewKey.clear();
    m_cacheValid = false;
    // With resize the object gets one unit per pixel, 800 x 600 pixels making a size of 800 x 600,
    // and the picture becomes the restore pen's source. Without it, size and m_original stay as
    // they are.
    if (resize) {
        m_original = m_image;
        m_size = QSizeF(m_image.size());
        applyGeometry();
    }
    update();
}

bool CImageObject::loadFromImage(const QImage *image)
{
    // The checks come before any change, so a refused picture leaves the object as it was. This
    // also covers a null image passed on by loadFromFile.
    if (!image || image->isNull() || !QImageEx::sizeAllowed(image->size()))
        return false;
    setPixels(*image, true);
    return !m_image.isNull();
}

bool CImageObject::loadFromFile(const QString &path)
{
    const QImage image = readImageBounded(path);
    return loadFromImage(&image);
}

QImageEx CImageObject::getImage() { return QImageEx(m_image); }

QImageEx CImageObject::getImageByName(const QString &name, void *buffer, int bufSize)
{
    // The name "original_no_property" shares the prefix of the histogram names and must be kept
    // out here. It returns the pixels as stored, while "original" returns them with mirror and
    // flip applied.
    if (name.startsWith(QLatin1String("original_")) && name != QLatin1String("original_no_property"))
        return namedHistogramImage(name, buffer, bufSize);
    if (name == QLatin1String("original_no_property"))
        return QImageEx(m_image);
    if (name == QLatin1String("original"))
        return QImageEx(m_mirror || m_flip ? m_image.mirrored(m_mirror, m_flip) : m_image);
    return CVDRootObject::getImageByName(name, buffer, bufSize);
}

// The pointer gives direct access to the committed pixels, null when there are none. Writing
// through it updates neither the caches nor the generation; pixelsChanged does both.
QImage *CImageObject::editablePixels() { return m_image.isNull() ? nullptr : &m_image; }

void CImageObject::pixelsChanged(const QRect &rect)
{
    // A brush dab changes a small rectangle: the masked copy and the reduced copies follow
    // it there, so the work per dab does not grow with the picture. A preview or a frame
    // is rebuilt whole.
    const QRect changed = rect.intersected(m_image.rect());
    // Patching works only while the copies are current and come from m_image with at most a mask.
    // Preview copies come from other pixels, and framed ones have the frame already mixed in.
    if (m_cacheValid && m_preview.isNull() && m_frame.isNull() && !changed.isEmpty()) {
        if (!m_masked.isNull()) {
            QPainter p(&m_masked);
            // Source overwrites the old masked pixels, alpha included, and DestinationIn then
            // applies the stored mask alpha. Blending the dab over them instead would leave erased
            // parts visible.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(changed.topLeft(), m_image, changed);
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.drawImage(changed.topLeft(), m_maskAlpha, changed);
        }
        QRect part = changed;
        const QImage *from = m_masked.isNull() ? &m_image : &m_masked;
        for (QImage &mip : m_mips) {
            // Both corners are inclusive and round down, so every reduced pixel the change touches
            // is redone: columns 10 to 13 become 5 to 6, then 2 to 3.
            part = QRect(QPoint(part.left() / 2, part.top() / 2), QPoint(part.right() / 2, part.bottom() / 2))
                       .intersected(mip.rect());
            // A change in an odd last column can miss the copy: column 4 of 5 maps to 2, but the
            // copy has only columns 0 and 1. The smaller copies are made from this one, so they
            // need no work either.
            if (part.isEmpty())
                break;
            halveInto(*from, mip, part);
            from = &mip;
        }
    } else {
        m_cacheValid = false;
    }
    ++m_pixelGeneration;
    CRenderGeneration::bump(PageChange::of(this));
    // Pixels are turned into object units: with 2000 pixels across 1000 units, x 100 and width 40
    // become x 50 and width 20. The extra unit on each side then repaints 49 to 71, taking in
    // neighbours that smoothing mixes with the change.
    const QRectF r = m_image.isNull() ? m_clientRect
                                      : QRectF(rect.x() * m_clientRect.width() / m_image.width(),
                                               rect.y() * m_clientRect.height() / m_image.height(),
                                               rect.width() * m_clientRect.width() / m_image.width(),
                                               rect.height() * m_clientRect.height() / m_image.height());
    updatePart(r.adjusted(-1, -1, 1, 1));
}

void CImageObject::setPreviewPixels(const QImage &preview)
{
    // The committed pixels do not change, so m_pixelGeneration is not raised; only the drawn
    // copies go stale.
    m_preview = preview.isNull() ? QImage() : premultiplied(preview);
    m_cacheValid = false;
    CRenderGeneration::bump(PageChange::of(this));
    update();
}

void CImageObject::clearLayerEffectCache(int reason)
{
    CBaseObject::clearLayerEffectCache(reason);
    m_cacheValid = false;
    // The result is not used here: the call works the region out now, so that a worker later finds
    // the current one.
    if (reason == CSelectionObject::kRegionChanged)
        effectRegion();
}

bool CImageObject::addMaskImage(const QImage &grey8, bool enabled, bool inverted, QRectF rect, double rotate,
                                bool linked, bool withUndo)
{
    const bool ok = CBaseObject::addMaskImage(grey8, enabled, inverted, rect, rotate, linked, withUndo);
    m_cacheValid = false;
    CRenderGeneration::bump(PageChange::of(this));
    update();
    return ok;
}

QImage CImageObject::maskAlpha(const QImage &source) const
{
    // A linked mask lies in pixel coordinates and follows the picture; another lies in page
    // coordinates. Outside its rectangle the picture stays visible.
    QImage alpha(source.size(), QImage::Format_Alpha8);
    // Starts fully opaque, so whatever the mask rectangle does not cover stays visible.
    alpha.fill(0xff);
    {
        QImage mask = m_maskImage.convertToFormat(QImage::Format_Grayscale8);
        if (m_maskInverted)
            mask.invertPixels();
        int margin = 0;
        // The size is taken before the feathering below, which may enlarge the mask; the margin is
        // later scaled by this original size.
        const QSize maskSize = mask.size();
        mask = Fx::greyAsAlpha(Fx::maskWithParameters(mask, CMaskItem::densityOf(m_maskParam1),
                                                      CMaskItem::blurOf(m_maskParam1, m_maskParam2), margin));
        QPainter p(&alpha);
        // Source mode replaces the opaque fill by the mask's values. Ordinary blending over full
        // alpha would leave it full, and the mask would hide nothing.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!m_maskLinked)
            p.scale(source.width() / qMax(1.0, m_clientRect.width()),
                    source.height() / qMax(1.0, m_clientRect.height()));
        // An unlinked rectangle is moved from page to object coordinates here, and the scale above
        // takes it to pixels: 1000 units over a 2000 pixel source double every distance.
        QRectF target = m_maskLinked ? m_maskRect : m_maskRect.translated(-m_pos);
        // A feathered mask grew past its rectangle by the margin, in its own pixels.
        const double mx = margin * target.width() / qMax(1, maskSize.width());
        // For a mask 200 pixels high drawn 400 high, a margin of 10 mask pixels becomes 20.
        // Growing equally on both sides keeps the centre, about which the mask is turned.
        const double my = margin * target.height() / qMax(1, maskSize.height());
        target.adjust(-mx, -my, mx, my);
        p.translate(target.center());
        p.rotate(m_maskRotate);
        p.translate(-target.center());
        p.drawImage(target, mask);
    }
    return alpha;
}

QImage CImageObject::maskedPixels(const QImage &alpha) const
{
    const QImage &source = m_preview.isNull() ? m_image : m_preview;
    if (alpha.isNull())
        return source;
    QImage out = source.copy();
    QPainter p(&out);
    // DestinationIn multiplies the picture by the mask's alpha and leaves the mask's colour out:
    // alpha 255 keeps a pixel, 0 clears it.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, alpha);
    return out;
}

// Returns a reference to one of the object's own images, good only until the pixels, mask, frame
// or preview change. The copies are built on demand, so a run of changes between two paints costs
// one rebuild.
const QImage &CImageObject::drawable(double scale)
{
    if (!m_cacheValid) {
        const QImage &source = m_preview.isNull() ? m_image : m_preview;
        const bool masked = !m_maskImage.isNull() && m_maskEnabled && !source.isNull();
        m_maskAlpha = masked ? maskAlpha(source) : QImage();
        m_masked = masked ? maskedPixels(m_maskAlpha) : QImage();
        // The frame goes on after the mask, so the mask does not cut it. The result is kept in
        // m_masked even when no mask is on.
        if (!m_frame.isNull())
            m_masked = framed(m_masked.isNull() ? source : m_masked);
        m_mips.clear();
        m_cacheValid = true;
    }
    const QImage &base = !m_masked.isNull() ? m_masked : (m_preview.isNull() ? m_image : m_preview);
    // Halving starts below scale 0.5, and pictures under 64 pixels on a side are drawn from the
    // full pixels.
    if (scale >= 0.5 || base.width() < 64 || base.height() < 64)
        return base;
    int level = 0;
    double s = scale;
    // Finds how many halvings bring the scale to 0.5 or more: 0.2 becomes 0.4, then 0.8, so level
    // 2, a quarter-size copy, is drawn at 0.8. Eight levels, 1/256 of the size, are the limit.
    while (s < 0.5 && level < 8) {
        s *= 2.0;
        ++level;
    }
    // The reduced copies are made from the whole picture: never while a stroke paints on
    // this page, where one such build would stall a move; the nearest copy made so far (or
    // the picture itself, of which only the exposed part is sampled) serves meanwhile, and
    // the first paint after the stroke makes the rest.
    if (m_mips.size() < level && m_page && m_page->stateQuery())
        return m_mips.isEmpty() ? base : m_mips.last();
    while (m_mips.size() < level) {
        const QImage &from = m_mips.isEmpty() ? base : m_mips.last();
        if (from.width() < 2 || from.height() < 2)
            break;
        m_mips.append(halve(from));
    }
    // A narrow picture may run out of pixels before the wanted level, so the index is held to the
    // copies that exist.
    return m_mips.isEmpty() ? base : m_mips.at(qMin(level, m_mips.size()) - 1);
}

bool CImageObject::isEmpty() const
{
    if (m_image.isNull())
        return true;
    // The scan runs once per state of the pixels: QImage gives a new cache key when its data is
    // written, so an edit makes the stored answer void.
    if (m_emptyCheckedKey == m_image.cacheKey())
        return m_emptyChecked;
    m_emptyCheckedKey = m_image.cacheKey();
    m_emptyChecked = Fx::isClear(m_image);
    return m_emptyChecked;
}

void CImageObject::drawContent(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *widget)
{
    if (m_image.isNull())
        return;
    const QTransform t = painter->worldTransform();
    // The root of the determinant is the painter's mean scale, times object units per pixel: at
    // zoom 2, 4000 pixels across 1000 units give 2 * 1000 / 4000 = 0.5.
    const double scale = std::sqrt(std::abs(t.determinant())) * m_clientRect.width() / qMax(1, m_image.width());
    const QImage &pixels = drawable(scale);
    // When one picture pixel falls on one device pixel, smoothing could only blur, so it is
    // switched off.
    const bool exact = !t.isRotating() && std::abs(scale - 1.0) < 1e-9;
    painter->setRenderHint(QPainter::SmoothPixmapTransform, !exact);
    const QPainter::CompositionMode mode = blendMode();
    // An empty picture is left out under the modes that liftsClearAlpha names; the guides below
    // are still drawn.
    if (!(Fx::liftsClearAlpha(mode) && isEmpty())) {
        painter->setCompositionMode(mode);
        if (!Fx::drawImageInBands(painter, m_clientRect, pixels))
            painter->drawImage(m_clientRect, pixels, QRectF(pixels.rect()));
        // The mode is put back so that the guides are drawn normally, not blended in the layer's
        // mode.
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    drawOverPicture(painter, widget);
}

void CImageObject::drawOverPicture(QPainter *painter, QWidget *widget)
{
    // On a view only: page renders and exports never carry the guides.
    if (m_image.isNull() || !widget)
        return;
    if (m_focusGuideShown)
        drawFocusGuide(painter);
    if (guideShown())
        m_guide.paint(painter, m_clientRect, devicePixel(painter->worldTransform()));
}

bool CImageObject::getPreviewImage(QImageEx &out, int w, int h, bool keepAspect, int flags)
{
    out = QImageEx(getPreviewImage(QSize(w, h), keepAspect, flags));
    return !out.isNull();
}

QImage CImageObject::getPreviewImage(QSize size, bool keepAspect, int flags)
{
    if (m_image.isNull() || size.isEmpty())
        return QImage();
    // Keeping the aspect fits 4000 x 3000 into 200 x 200 as 200 x 150. A very thin picture can
    // round to no height at all, 4000 x 1 into 100 x 100 giving 100 x 0, and returns a null image.
    const QSize target = keepAspect ? m_image.size().scaled(size, Qt::KeepAspectRatio) : size;
    if (target.isEmpty())
        return QImage();
    QImage out(target, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(target.width() / qMax(1.0, m_clientRect.width()), target.height() / qMax(1.0, m_clientRect.height()));
    p.translate(-m_clientRect.topLeft());
    // With flags 1 the preview leaves out the object's opacity.
    if (flags != 1)
        p.setOpacity(m_opacity / 100.0);
    if (m_mirror || m_flip) {
        // Scaling by -1 mirrors about the origin, so the centre is moved there and back; otherwise
        // the picture would land outside the preview.
        p.translate(m_clientRect.center());
        p.scale(m_mirror ? -1 : 1, m_flip ? -1 : 1);
        p.translate(-m_clientRect.center());
    }
    const ShownForPreview shown(this);
    // No widget is passed, and drawOverPicture draws its guides only when it is given one.
    paint(&p, nullptr, nullptr);
    return out;
}

bool CImageObject::getImageCache(QImage &out, QRectF, double zoom, bool, bool, double)
{
    // The rectangle is ignored and the whole copy is returned. Zoom serves directly as the scale,
    // so 0.3 gives the half-size copy, and zero or less gives full size.
    out = drawable(zoom > 0 ? zoom : 1.0);
    return !out.isNull();
}

QImage CImageObject::getImageBySpecialProperty(int w, int h, bool keepAspect, int code, const QByteArray &block)
{
    // Code 0 with no block is the plain picture; effect thumbnails come with the effects.
    if (code == 0 && block.isEmpty())
        return getPreviewImage(QSize(w, h), keepAspect, 1);
    if (code == 202)
        return effectThumbnail(w, h, keepAspect, block);
    return CBaseObject::getImageBySpecialProperty(w, h, keepAspect, code, block);
}

bool CImageObject::save(QDataStream &stream)
{
    // load reads in this same order, base data first and then the picture, so the two have to
    // change together.
    SaveBaseData(stream);
    return ObjectImageIo::saveImage(stream, m_image);
}

bool CImageObject::load(QDataStream &stream)
{
    if (!LoadBaseData(stream))
        return false;
    QImage image;
    if (!ObjectImageIo::loadImage(stream, image))
        return false;
    // No resize: the pixel count must not replace the size the object already has, since a scaled
    // object has more or fewer pixels than units.
    setPixels(image, false);
    return true;
}

bool CImageObject::saveJson(QJsonObject &json)
{
    SaveJsonBaseData(json, this);
    // The frame is written only when there is one; loadJson takes a missing entry to mean no
    // frame.
    if (!m_frame.isNull() && !ObjectImageIo::saveImageJson(json, QStringLiteral("frame"), m_frame))
        return false;
    return ObjectImageIo::saveImageJson(json, QStringLiteral("image"), m_image);
}

bool CImageObject::loadJson(QJsonObject &json)
{
    if (!LoadJsonBaseData(json, this))
        return false;
    QImage image;
    if (!ObjectImageIo::loadImageJson(json, QStringLiteral("image"), image, QImage::Format_ARGB32_Premultiplied))
        return false;
    setPixels(image, false);
    // A frame that does not read leaves the picture without one; it always covers the pixels.
    QImage frame;
    // A frame of another size is stretched to the picture without keeping its aspect. In all other
    // cases the frame is set to null, which also removes one left from before the load.
    if (json.contains(QStringLiteral("frame"))
        && ObjectImageIo::loadImageJson(json, QStringLiteral("frame"), frame, QImage::Format_ARGB32_Premultiplied)
        && !frame.isNull() && !image.isNull())
        setFrameImage(frame.size() == image.size()
                          ? frame
                          : frame.scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    else
        setFrameImage(QImage());
    return true;
}

namespace {
// The image command that bakes the angle into the pixels.
constexpr qint32 ConfirmRotateCommand = 20;
constexpr qint32 MaskCommand = 5;
constexpr qint32 OriginalCommand = 18;
constexpr qint32 FrameCommand = 6;
constexpr qint32 MattingCommand = 106;
} // namespace

bool CImageObject::SetSpecialProperty(int code, QDataStream &stream, bool flag)
{
    switch (code) {
    case SpecialProperty::KeepAspect: {
        qint32 keep = 0;
        stream >> keep;
        m_keepAspect = keep == 1;
        return stream.status() == QDataStream::Ok;
    }
    case SpecialProperty::PainterStarts:
    case SpecialProperty::PainterContinues: {
        // A painter session starts or continues on these pixels; a blank object gets a
        // transparent canvas of its size first.
        if (m_image.isNull()) {
            // Rounding the size can give zero, so each side is held to at least 1: 200.4 x 0.2
            // units become 200 x 1 pixels.
            QImage blank(m_size.toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
            blank.fill(Qt::transparent);
            setPixels(blank, false);
        }
        Q_UNUSED(stream)
        m_painterSession = true;
        return true;
    }
    case 202: {
        if (!stream.device())
            return false;
        // The block is read whole, and head only looks at its start, so each handler below gets it
        // again from the first byte. A block whose code and key match none of the tests, or whose
        // key does not read, goes to applyEffectBlock.
        const QByteArray block = stream.device()->readAll();
        QDataStream head(block);
        qint32 command = 0;
        QString key;
        head >> command;
        // Its key is 8-bit text, not a Qt string.
        if (head.status() == QDataStream::Ok && command == AiFillCode)
            return applyAiFillBlock(block);
        head >> key;
        if (head.status() == QDataStream::Ok && command == ConfirmRotateCommand
            && key == QLatin1String("confirm_rotate"))
            return confirmRotation();
        // A sky segmentation comes back as a mask under the matting code.
        if (head.status() == QDataStream::Ok && (command == MaskCommand || command == MattingCommand)
            && key == QLatin1String("mask"))
            return applyMaskBlock(block);
        if (head.status() == QDataStream::Ok && command == OriginalCommand && key == QLatin1String("original_mask"))
            return removeMaskBlock(block);
        if (head.status() == QDataStream::Ok && command == OriginalCommand
            && (key == QLatin1String("original_frame") || key == QLatin1String("original_")))
            return removeOverlaysBlock(block, key == QLatin1String("original_"));
        if (head.status() == QDataStream::Ok && command == FrameCommand && key == QLatin1String("frame"))
            return applyFrameBlock(block);
        // Code 106 is told apart by its key: "mask" was taken above as a layer mask, and "matting"
        // brings new pixels here.
        if (head.status() == QDataStream::Ok
            && ((command == ReplaceCode && key == QLatin1String("replaceImg"))
                || (command == MattingCommand && key == QLatin1String("matting"))))
            return applyPictureBlock(block);
        return applyEffectBlock(block);
    }
    case 203: {
        QVariantMap record;
        stream >> record;
        if (stream.status() != QDataStream::Ok)
            return false;
        const QString type = record.value(QStringLiteral("type")).toString();
        if (type == QLatin1String("select"))
            return applySelectRecord(record);
        // Moving the content comes without a type and is known by its action alone, so
        // armPixelTool then receives an empty type.
        if (type == QLatin1String("graffito") || type == QLatin1String("erase") || type == QLatin1String("liquefy")
            || (type.isEmpty() && record.value(QStringLiteral("action")).toString() == QLatin1String("move")))
            return armPixelTool(type, record);
        if (type == QLatin1String("auto_separate"))
            return autoSeparate(record);
        // A record of any other type is taken as general parameters and reported as handled.
        setOtherParams(record, false);
        return true;
    }
    case 101:
        // An empty body switches pixel editing on: this image becomes the page's editing object.
        if (stream.device() && stream.device()->bytesAvailable() > 0)
            return CBaseObject::SetSpecialProperty(code, stream, flag);
        if (m_page)
            m_page->setEditingObject(this, false);
        // The snapshot shares its data with m_image, so it takes up no extra pixels until one of
        // the two is written.
        m_editSnapshot = m_image; // what the clean pen goes back to
        return true;
    default:
        return CBaseObject::SetSpecialProperty(code, stream, flag);
    }
}

bool CImageObject::GetSpecialProperty(int code, QDataStream &stream)
{
    if (code == 216) {
        // Automatic contrast, then brightness factor.
        double contrast = 1.0, bright = 0.0;
        // Measures the committed pixels and not a preview being shown, so that an adjustment under
        // trial does not alter its own suggestion.
        Fx::autoBrightContrast(committedPixels(), contrast, bright);
        stream << contrast << bright;
        return stream.status() == QDataStream::Ok;
    }
    return CBaseObject::GetSpecialProperty(code, stream);
}
