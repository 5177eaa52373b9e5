// Effect commands of the image object: preview, confirm, cancel and one-shot blocks,
// thumbnails and the named histogram pictures.
#include "CImageObject.h"

#include "CEngineCallLog.h"
#include "CImageEffect.h"
#include "CStagedFeature.h"
#include "CRenderGeneration.h"
#include "PageChange.h"
#include "CUndoRedo.h"
#include "IVdPage.h"
#include "IDocument.h"
#include "ImageUtil.h"
#include "fx/FxCmyk.h"
#include "commands/CPixelEditCmd.h"
#include "fx/FxBlend.h"
#include "fx/FxMask.h"
#include "fx/GmicRunner.h"
#include "CNotifyDispatcher.h"

#include <QColor>
#include <QCoreApplication>
#include <QMetaObject>
#include <QPainter>
#include <QThread>

namespace {

const QString kPreview = QStringLiteral("preview");
const QString kConfirm = QStringLiteral("confirm");
const QString kCancel = QStringLiteral("cancel");
constexpr int kFocusBlurCode = 20;

constexpr int kHistogramBytes = 256 * 4;
// Room for 256 counters and one more int: 257 * 4 = 1028 bytes. The extra int, at index 256,
// receives the threshold.
constexpr int kDivideValueBytes = 257 * 4;
// For the colour space request the size argument counts tables, not bytes; 1 to 4 pick the plain
// histograms and 5 picks CMYK.
constexpr int kColorspaceTables = 4;
constexpr int kCmykTables = 5;
const QSize kHistogramPictureSize(256, 100);

QString stagedKind(const CImageEffect &effect)
{
    return QStringLiteral("effect %1 %2").arg(effect.code).arg(effect.key);
}

// The smallest rectangle holding every differing pixel (empty when none differ).
QRect changedRect(const QImage &a, const QImage &b)
{
    // Pictures that can't be compared pixel by pixel count as changed all over. The rows below are
    // read as 32-bit pixels, so both pictures need such a format.
    if (a.size() != b.size() || a.format() != b.format())
        return b.rect();
    // The left edge starts one past the last column, so the first differing row always lowers it;
    // top stays -1 until a row differs. If row 3 differs at x 5 to 9 and row 6 at x 2 to 4, the
    // result spans x 2 to 9 and y 3 to 6.
    int top = -1, bottom = -1, left = a.width(), right = -1;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const QRgb *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        int first = -1, last = -1;
        for (int x = 0; x < a.width(); ++x)
            if (ra[x] != rb[x]) {
                if (first < 0)
                    first = x;
                last = x;
            }
        if (first < 0)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        left = qMin(left, first);
        right = qMax(right, last);
    }
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QImage histogramPicture(int *table)
{
    QImage out;
    int *tables[1] = {table};
    const QColor grey(96, 96, 96);
    const QColor colors[1] = {QColor(Qt::black)};
    drawHistoGramToImage(out, grey, kHistogramPictureSize, 0, 1, tables, nullptr, colors);
    return out;
}

} // namespace

QImage CImageObject::committedPixels() const
{
    // Workers read the picture while the GUI thread may replace it, so the handle is taken under
    // the lock. The returned QImage shares the data and stays valid after a later commit.
    QMutexLocker lock(&m_pixelsMutex);
    return m_image;
}

// The selection as a grey mask in this object's pixels, or a null image when the effect covers the
// whole picture. The page and the scene are touched on the object's own thread only; a worker gets
// the mask stored by the last call there, which may be older than the current selection.
QImage CImageObject::effectRegion()
{
    if (QThread::currentThread() != thread()) {
        QMutexLocker lock(&m_pixelsMutex);
        return m_effectRegion;
    }
    QImage region;
    CVDRootObject *selection = m_page ? m_page->getSelectionObject() : nullptr;
    QImage pageMask;
    QRect pageRect;
    // This object can be the page's selection itself; only another object that has a region limits
    // the effect. When one of these conditions fails, the null region is stored too, so workers
    // don't keep using an old mask.
    if (selection && selection != this && selection->hasSelectionRegion()
        && selection->getObjectSelectionBouding(pageMask, pageRect) && !pageMask.isNull() && !m_image.isNull()) {
        // Page pixels → this object's pixels, sampled bilinearly so soft edges stay soft.
        const QTransform pixelToItem = QTransform::fromTranslate(m_clientRect.x(), m_clientRect.y())
                                           .scale(m_clientRect.width() / m_image.width(),
                                                  m_clientRect.height() / m_image.height());
        bool invertible = false;
        // Pixel to item to scene, then inverted. With a client rect 400 wide and a picture 800
        // wide, one pixel is 0.5 item units, so a mask point 100 units from the left edge lands on
        // pixel column 200. A transform flattened to zero width has no inverse and leaves the
        // region null.
        const QTransform pageToPixel = (pixelToItem * sceneTransform()).inverted(&invertible);
        if (invertible) {
            const QImage alpha = Fx::greyAsAlpha(pageMask.convertToFormat(QImage::Format_Grayscale8));
            QImage target(m_image.size(), QImage::Format_Alpha8);
            target.fill(0);
            QPainter p(&target);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.setTransform(pageToPixel);
            p.drawImage(pageRect.topLeft(), alpha);
            p.end();
            region = Fx::alphaAsGrey(target);
        }
    }
    QMutexLocker lock(&m_pixelsMutex);
    m_effectRegion = region;
    return region;
}

// The document's ICC profile, with the same division of threads as effectRegion(): the object's
// thread refreshes the stored copy, a worker reads what was stored last. It is empty without a
// page or document.
QByteArray CImageObject::effectProfile()
{
    QMutexLocker lock(&m_pixelsMutex);
    if (QThread::currentThread() == thread()) {
        IDocument *document = m_page ? m_page->getDocument() : nullptr;
        m_effectProfile = document ? document->getIccProfile() : QByteArray();
    }
    return m_effectProfile;
}

// Runs one effect on a copy of the source and writes the result to out in premultiplied format. It
// changes no pixels of the object, so previews, commits and thumbnails share it, from either
// thread. A non-null region must match the source in size; a null one means the effect applies
// everywhere. On false nothing may be taken from out.
bool CImageObject::computeEffect(const CImageEffect &effect, const QImage &source, QImage &out, const QImage &region,
                                 const std::atomic<bool> *stop) const
{
    if (source.isNull())
        return false;
    // The focus blur knows the committed pixels by their key, so it can keep its levels.
    effect.focusCache->sourceKey = source.cacheKey();
    // The key above is taken from the source and not from this conversion, because a converted
    // image has a key of its own and would look new on each run.
    QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    // The effect overwrites argb in place, so the pixels outside the region have to be kept
    // beforehand.
    const QImage original = region.isNull() ? QImage() : argb.copy();
    // The slow filters report how far they are; the window hears it on its own thread.
    const GmicRunner::ProgressScope progress([](int percent) {
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(
                app, [percent] { CNotifyDispatcher::imageProgress(percent); }, Qt::QueuedConnection);
    });
    if (!effect.run(argb, stop))
        return false;
    if (!region.isNull() && !Fx::mixByMask(argb, original, region))
        return false;
    out = argb.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return !out.isNull();
}

// Entry for effect commands. The block is parsed, then the action decides: cancel drops the
// preview, preview shows a result without touching the committed pixels, and confirm or an empty
// action commits with an undo step. A confirm returns true even when the effect changed no pixel.
bool CImageObject::applyEffectBlock(const QByteArray &block)
{
    const CImageEffect effect = CImageEffect::fromCommand(block);
    if (effect.cmyk)
        *effect.cmykProfile = effectProfile();
    const bool known = effect.status == CImageEffect::Status::Ok;
    CEngineCallLog::record("CImageObject", "SetSpecialProperty", 202, effect.code, effect.key, effect.action, known);
    if (effect.status == CImageEffect::Status::Staged)
        return CStagedFeature::warnOnce(stagedKind(effect));
    if (!known)
        return false;
    const bool focusBlur = effect.code == kFocusBlurCode && effect.key == QLatin1String("focus_blur");
    if (focusBlur) {
        QMutexLocker lock(&m_pixelsMutex); // previews come from workers too
        if (!m_focusLevels)
            m_focusLevels = std::make_shared<Fx::FocusLevels>();
        // The effect takes its share of the levels before focusGuideEnded() below resets the
        // member, so a confirm can still use what the previews built.
        effect.focusCache->levels = m_focusLevels;
    }
    if (focusBlur && effect.action != kPreview)
        focusGuideEnded();
    // Cancel comes before the size limit, so a picture that is too large can still be cancelled
    // normally.
    if (effect.action == kCancel) {
        endPreview();
        return true;
    }
    // The product is taken in 64 bits: 50000 x 50000 is 2.5 billion and would overflow an int.
    if (focusBlur && qint64(m_image.width()) * m_image.height() > Fx::kFocusBlurMaxPixels) {
        endPreview();
        return false;
    }
    // Code, key and parameters identify a preview; the action is left out so that a confirm
    // matches the preview made with the same settings.
    const QByteArray previewKey = QByteArray::number(effect.code) + '\n' + effect.key.toUtf8() + '\n' + effect.parameters;
    if (effect.action == kPreview) {
        const bool shown = previewEffect(effect, previewKey);
        if (shown && focusBlur && QThread::currentThread() == thread())
            focusGuideShown(effect.focus);
        return shown;
    }
    // An empty action is a one-shot command and commits like a confirm; other words are refused.
    if (!effect.action.isEmpty() && effect.action != kConfirm)
        return false;
    // A confirm of the parameters on show takes the preview as it is.
    QImage after = (!m_preview.isNull() && m_previewKey == previewKey && effect.exactPreview) ? m_preview : QImage();
    if (after.isNull() && !computeEffect(effect, m_image, after, effectRegion(), nullptr))
        return false;
    commitPixels(after, effect.historyNameId());
    return true;
}

// On the object's thread the preview is computed and shown at once. On a worker it is computed
// from a snapshot, parked in m_pendingPreview and shown later by adoptPendingPreview() on the
// object's thread. True from a worker means that the result was handed over, not that it is
// visible.
bool CImageObject::previewEffect(const CImageEffect &effect, const QByteArray &previewKey)
{
    if (QThread::currentThread() == thread()) {
        // The stop request is for a worker's preview; this one runs to the end.
        QImage out;
        if (!computeEffect(effect, m_image, out, effectRegion(), nullptr))
            return false;
        {
            QMutexLocker lock(&m_pixelsMutex);
            ++m_pixelGeneration; // a worker's older preview must not replace this one
        }
        setPreviewPixels(out);
        m_previewKey = previewKey;
        return true;
    }
    if (m_stopEffect.load())
        return false;
    // One worker at a time computes. The snapshot is taken after this wait, so a worker that
    // queued behind another starts from the current pixels.
    QMutexLocker running(&m_effectRunMutex);
    ++m_effectsRunning;
    QImage source;
    quint64 generation = 0;
    {
        QMutexLocker lock(&m_pixelsMutex);
        // Pixels and generation are read under one lock so that they belong together. If the
        // generation is 7 here and a commit makes it 8 during the computation, the check below
        // throws the result away.
        source = m_image;
        generation = m_pixelGeneration.load();
    }
    QImage out;
    const bool done = computeEffect(effect, source, out, effectRegion(), &m_stopEffect) && !m_stopEffect.load();
    --m_effectsRunning;
    if (!done)
        return false;
    {
        QMutexLocker lock(&m_pixelsMutex);
        if (generation != m_pixelGeneration.load())
            return false; // committed, cancelled, painted or previewed meanwhile
        m_pendingPreview = out;
        m_pendingPreviewKey = previewKey;
    }
    // Setting the shown preview belongs to the object's thread, so the worker only queues the
    // call.
    QMetaObject::invokeMethod(this, [this] { adoptPendingPreview(); }, Qt::QueuedConnection);
    return true;
}

void CImageObject::adoptPendingPreview()
{
    QImage preview;
    QByteArray key;
    {
        QMutexLocker lock(&m_pixelsMutex);
        // Swapping empties the slot. When two workers' results arrive before the first queued call
        // runs, that call takes the newer one and the second finds a null image and leaves.
        preview.swap(m_pendingPreview);
        key.swap(m_pendingPreviewKey);
    }
    if (preview.isNull())
        return;
    setPreviewPixels(preview);
    m_previewKey = key;
}

// Drops the shown preview and a parked one. Raising the generation makes a worker that is still
// computing discard its result, so no preview returns after a cancel or commit.
void CImageObject::endPreview()
{
    {
        QMutexLocker lock(&m_pixelsMutex);
        m_pendingPreview = QImage();
        m_pendingPreviewKey.clear();
        ++m_pixelGeneration;
    }
    m_previewKey.clear();
    setPreviewPixels(QImage());
}

// Replaces the committed pixels and pushes an undo step holding only the changed rectangle, before
// and after. The preview ends in every case; false means that nothing changed or that the size
// differs, and then no undo step is made.
bool CImageObject::commitPixels(const QImage &after, const QString &nameId)
{
    const QImage next = after.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage before = m_image;
    // The comparison needs the premultiplied form on both sides; if the old picture has another
    // format, the whole picture counts as changed.
    const QRect rect = changedRect(before, next);
    endPreview();
    if (rect.isEmpty() || before.size() != next.size())
        return false;
    {
        QMutexLocker lock(&m_pixelsMutex);
        m_image = next;
        ++m_pixelGeneration;
    }
    m_cacheValid = false;
    CRenderGeneration::bump(PageChange::of(this));
    update();
    undoStack()->push(new CPixelEditCmd(this, rect, before.copy(rect), next.copy(rect), nameId));
    notifyState(ObjectState::Pixels);
    return true;
}

QVariant CImageObject::execCommand(const QString &cmd, const QVariantList &args)
{
    if (cmd == QLatin1String("stopimgprocess")) {
        // Called from the GUI thread while a worker may compute a preview here.
        m_stopEffect.store(!args.isEmpty() && args.first().toBool());
        return true;
    }
    return CBaseObject::execCommand(cmd, args);
}

QImage CImageObject::effectThumbnail(int w, int h, bool keepAspect, const QByteArray &block)
{
    if (w <= 0 || h <= 0 || m_image.isNull())
        return QImage();
    // Thumbnails show the committed picture, also while an effect is previewed.
    QImage shown;
    // The preview is taken out while the plain thumbnail is drawn and put back right after. If
    // there was one, the render cache is marked invalid on both sides: before, because it may show
    // the preview, and after, because it now shows the committed picture.
    shown.swap(m_preview);
    m_cacheValid = m_cacheValid && shown.isNull();
    const QImage plain = getPreviewImage(QSize(w, h), keepAspect, 1);
    shown.swap(m_preview);
    m_cacheValid = m_cacheValid && m_preview.isNull();
    // Tells the effect how much smaller the thumbnail is, so a picture 2000 wide drawn 100 wide
    // gives 0.05.
    const double scale = plain.isNull() ? 1.0 : double(plain.width()) / m_image.width();
    const CImageEffect effect = CImageEffect::fromThumbnail(block, scale);
    if (effect.cmyk)
        *effect.cmykProfile = effectProfile();
    if (effect.status == CImageEffect::Status::Staged)
        CStagedFeature::warnOnce(QStringLiteral("effect thumbnail %1").arg(effect.code));
    if (effect.status != CImageEffect::Status::Ok)
        return QImage();
    QImage out;
    return computeEffect(effect, plain, out, QImage(), nullptr) ? out : QImage();
}

// Fills the caller's buffer with histogram data. For the two luma names the size is in bytes and a
// picture is returned as well; for the colour space name the buffer is an array of table pointers
// and the size is their number. A null image therefore doesn't tell failure from success there.
QImageEx CImageObject::namedHistogramImage(const QString &name, void *buffer, int bufSize)
{
    const QImage pixels = committedPixels();
    if (pixels.isNull() || !buffer)
        return QImageEx();
    if (name == QLatin1String("original_histogram") || name == QLatin1String("original_calDivideValue")) {
        const bool divide = name == QLatin1String("original_calDivideValue");
        if (bufSize < (divide ? kDivideValueBytes : kHistogramBytes))
            return QImageEx();
        int *table = static_cast<int *>(buffer);
        Fx::lumaHistogram(pixels, table);
        const QImage picture = histogramPicture(table);
        if (divide)
            table[256] = Fx::otsuThreshold(table);
        return QImageEx(picture);
    }
    if (name == QLatin1String("original_histogram_by_colorspace")) {
        if (bufSize == kCmykTables) {
            int *const *tables = static_cast<int **>(buffer);
            Fx::cmykHistogram(pixels, tables, effectProfile());
            return QImageEx();
        }
        if (bufSize < 1 || bufSize > kColorspaceTables)
            return QImageEx();
        int **tables = static_cast<int **>(buffer);
        // Tables the caller didn't supply stay null, so with a size of 2 the third and fourth are
        // passed as null pointers.
        int *use[kColorspaceTables] = {};
        for (int i = 0; i < bufSize; ++i)
            use[i] = tables[i];
        getHistoGramValue(QImageEx(pixels), use[0], use[1], use[2], use[3]);
        // The tables are the answer; the picture stays null.
        return QImageEx();
    }
    return QImageEx();
}
