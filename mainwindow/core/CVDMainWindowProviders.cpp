// The "image://CodeImg/" provider: in-memory pictures by id (layer previews, masks,
// portraits, a window snapshot), the same ids, thumbnails and files for native code, and
// the drag preview.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"

#include "CAdvanceRawReader.h"
#include "CBaseObject.h"
#include "CDragthumb.h"
#include "CVDAppInstance.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ImageUtil.h"
#include "PlatformPaths.h"
#include "QImageEx.h"
#include "ShellImageUtil.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QRegularExpression>

namespace {

constexpr int LayerPreviewSide = 100;
constexpr int BrushPreviewCap = 256;
constexpr int MaskPreviewCap = 1000;
constexpr int MaskPreviewFlags = 1;
constexpr int SelectedImageSide = 200;
constexpr int CodePlainPicture = 0;
constexpr int CodeThumbnailBlock = 202;
constexpr qint32 EffectGrey = 0;
constexpr qint32 EffectThumb = 19;

// The RAW dialog's histogram when it names no size.
constexpr int RawHistogramWidth = 256;
constexpr int RawHistogramHeight = 120;

const QString CodeImgScheme = QStringLiteral("image://CodeImg/");
const QString OriginalThumbnailScheme = QStringLiteral("image://OriginalThumbnail");

QSize cappedSize(const QSizeF &size, int cap)
{
    return QSize(qMin(int(size.width()), cap), qMin(int(size.height()), cap));
}

// A file's picture, upright; a declared size the image class refuses is not decoded.
QImage readImageFile(const QString &path)
{
    return readImageBounded(path);
}

QImage selectedImageRender(CVDRootObject *image, int code, qint32 effect)
{
    QByteArray block;
    if (code == CodeThumbnailBlock) {
        QDataStream stream(&block, QIODevice::WriteOnly);
        stream << effect;
    }
    return image->getImageBySpecialProperty(SelectedImageSide, SelectedImageSide, true, code, block);
}

// Whether obj shows through a layer mask of its own; its transparent parts are no mask.
bool hasOwnMask(CVDRootObject *obj)
{
    const CBaseObject *base = CBaseObject::fromRoot(obj);
    if (!base)
        return false;
    const CBaseObject::MaskState mask = base->maskState();
    return mask.enabled && !mask.image.isNull();
}

// The layer's alpha as its preview draws it with its mask switched off for the moment.
QImage alphaWithoutMask(CVDRootObject *obj, QSize size)
{
    CBaseObject *base = CBaseObject::fromRoot(obj);
    if (!base)
        return QImage();
    const CBaseObject::MaskState kept = base->maskState();
    CBaseObject::MaskState off = kept;
    off.enabled = false;
    base->setMaskState(off);
    const QImage bare = obj->getPreviewImage(size, false, MaskPreviewFlags);
    base->setMaskState(kept);
    return bare.isNull() ? bare : alphaToGray8Image(bare);
}

QImage emptyTile()
{
    QImage tile(1, 1, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    return tile;
}

} // namespace

QImage CVDMainWindow::requestImage(const QString &id, QSize *, const QSize &)
{
    // The camera RAW kinds come on Qt's image-loading thread: the reader hands out copies
    // taken under its own lock, and nothing else of the window is touched.
    if (id.startsWith(QLatin1String("rawreadpreview")) || id.startsWith(QLatin1String("rawreadhistogram"))) {
        QImage picture;
        if (!d->m_rawReader)
            return picture;
        if (id.startsWith(QLatin1String("rawreadpreview"))) {
            d->m_rawReader->getImage(picture);
        } else {
            const QVariantMap query = parseImageProviderQuery(id);
            d->m_rawReader->getHistogramImage(
                picture, {{QStringLiteral("width"), query.value(QStringLiteral("width"), RawHistogramWidth)},
                          {QStringLiteral("height"), query.value(QStringLiteral("height"), RawHistogramHeight)}});
        }
        return picture;
    }

    if (id.startsWith(QLatin1String("objectList"))) {
        // A row may ask before its object's first notice or after its document closed: it
        // then gets an empty tile, as the effect rows do, not a null picture the page reports.
        QImage preview;
        if (CVDRootObject *obj = getObjectById(parseImageProviderQuery(id).value(QStringLiteral("objId")).toString())) {
            if (obj->GetType() == ObjectType::BrushStroke) {
                preview = obj->getPreviewImage(cappedSize(obj->getSize(), BrushPreviewCap), false, 0);
                if (!preview.isNull())
                    preview = preview.scaled(LayerPreviewSide, LayerPreviewSide, Qt::KeepAspectRatio,
                                             Qt::SmoothTransformation);
            } else {
                preview = obj->getPreviewImage(QSize(LayerPreviewSide, LayerPreviewSide), false, 0);
            }
        }
        return preview.isNull() ? emptyTile() : preview;
    }
    if (id.startsWith(QLatin1String("BinaryColorImage")))
        return processBinaryColorImage();
    if (id.startsWith(QLatin1String("base64"))) {
        const QByteArray data = parseImageProviderQuery(id).value(QStringLiteral("data")).toString().toUtf8();
        return decodeImageBounded(QByteArray::fromBase64(data), "PNG");
    }
    if (id.startsWith(QLatin1String("effect"))) {
        // An empty tile rather than a null picture, which the page would report: the list
        // may ask before it learns that the selection is gone.
        const QImage thumb = processThumbImage(id);
        return thumb.isNull() ? emptyTile() : thumb;
    }
    if (id.startsWith(QLatin1String("biestamp")))
        return processBiestampImage(id);
    if (id.startsWith(QLatin1String("vdtstamp")))
        return processFileThumbnail(id);
    if (id.startsWith(QLatin1String("layeredpicture")))
        return processLayeredPicture(id);
    if (id.startsWith(QLatin1String("masksetup"))) {
        CVDRootObject *selected = getSelectedObject();
        if (!selected)
            return QImage();
        const QImage preview =
            selected->getPreviewImage(cappedSize(selected->getSize(), MaskPreviewCap), false, MaskPreviewFlags);
        if (preview.isNull())
            return preview;
        d->m_maskSetupImage = alphaToGray8Image(preview);
        d->m_maskSetupOwnAlpha = hasOwnMask(selected) ? alphaWithoutMask(selected, preview.size()) : d->m_maskSetupImage;
        // A layer without a mask of its own is offered the newest custom mask, which OK
        // then applies: a blank frame would have nothing to place.
        if (!hasOwnMask(selected)) {
            const QString folder = getCustomMaskObjectPath();
            const QStringList made = folder.isEmpty() ? QStringList()
                : QDir(folder).entryList({QStringLiteral("*_l.png")}, QDir::Files, QDir::Name);
            const QImage custom = made.isEmpty() ? QImage() : readImageBounded(folder + made.last());
            if (!custom.isNull()) {
                d->m_maskSetupImage = custom.convertToFormat(QImage::Format_Grayscale8)
                                          .scaled(preview.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                d->m_maskSetupOwnAlpha = QImage();
            }
        }
        // Negative shows the mask as OK will apply it: inverted.
        if (parseImageProviderQuery(id).value(QStringLiteral("negative")).toInt() == 1) {
            QImage inverted = d->m_maskSetupImage.copy();
            inverted.invertPixels();
            return inverted;
        }
        return d->m_maskSetupImage;
    }
    if (id.startsWith(QLatin1String("maskcustom")))
        return processMaskCustomImage(id);
    if (id.startsWith(QLatin1String("preview")))
        return processPreviewImage();
    if (id.startsWith(QLatin1String("videoexport"))) {
        IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
        IVdPage *page = document ? document->getPage(d->m_playRangeFrom - 1) : nullptr;
        return page ? page->renderPageImage(true, false) : QImage();
    }
    if (id.startsWith(QLatin1String("portraitexport"))) {
        static const QRegularExpression indexPattern(QStringLiteral("index=(-?\\d+)"));
        const QRegularExpressionMatch match = indexPattern.match(id);
        const int index = match.hasMatch() ? match.captured(1).toInt() : -1;
        if (index >= 0 && index < d->m_portraitExportFrames.size())
            return d->m_portraitExportFrames.at(index);
    } else if (id.startsWith(QLatin1String("SmartBeauty"))) {
        QString url = PlatformPaths::toLocalPath(parseImageProviderQuery(id).value(QStringLiteral("url")).toString());
        if (url.isEmpty()) {
            IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
            url = document ? PlatformPaths::toLocalPath(
                                 document->getValue(QStringLiteral("BeautyOriginalFile")).toString())
                           : QString();
            if (url.isEmpty())
                return QImage();
        }
        const QFileInfo file(url);
        if (!file.exists())
            return QImage();
        if (d->m_runCache.value(QStringLiteral("bMask")).toBool())
            return readImageFile(file.path() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral(".png"));
        return readImageFile(url);
    } else if (id.startsWith(QLatin1String("animatedportrait"))) {
        const QVariant portraitId = parseImageProviderQuery(id).value(QStringLiteral("portraitId"));
        const int index = portraitId.toString().toInt();
        if (index < 0 || index >= d->m_animatedPortraitList.size())
            return QImage();
        return d->m_animatedPortraitList.at(index).toMap().value(QStringLiteral("thumbnail")).value<QImage>();
    } else if (id.startsWith(QLatin1String("cavnasShot"))) {
        return getMainWindowShot();
    }

    CVDRootObject *selected = getSelectedObject();
    if (!selected || selected->GetType() != ObjectType::Image)
        return d->m_providerImage;
    if (id.startsWith(QLatin1String("original")))
        return selectedImageRender(selected, CodePlainPicture, 0);
    if (id == QLatin1String("grey"))
        return selectedImageRender(selected, CodeThumbnailBlock, EffectGrey);
    if (id == QLatin1String("thumb"))
        return selectedImageRender(selected, CodeThumbnailBlock, EffectThumb);
    return d->m_providerImage;
}

QPixmap CVDMainWindow::requestPixmap(const QString &, QSize *, const QSize &)
{
    return QPixmap::fromImage(d->m_providerImage);
}

QImage CVDMainWindow::requestAnyImage(const QString &source)
{
    if (source.startsWith(CodeImgScheme))
        return requestImage(source.mid(CodeImgScheme.size()), nullptr, QSize());
    if (source.startsWith(OriginalThumbnailScheme)) {
        IDocument *document = d->m_framework ? d->m_framework->getCurrentDocument() : nullptr;
        return document ? document->getValue(QStringLiteral("OriginalThumbnail")).value<QImage>() : QImage();
    }
    return readImageFile(PlatformPaths::toLocalPath(source));
}

CMultiPageController *CVDMainWindow::multiPageController() const
{
    return CVDAppInstance::GetInstance()->getMultiPageController();
}

void CVDMainWindow::doDragthumb(const QString &source)
{
    // An existing preview is shown again with its first picture.
    if (!d->m_dragThumb)
        d->m_dragThumb = new CDragthumb(requestAnyImage(source), this);
    connect(d->m_dragThumb, &CDragthumb::closeDrag, this, &CVDMainWindow::closeDragthumb, Qt::UniqueConnection);
    d->m_dragThumb->show();
}

void CVDMainWindow::closeDragthumb()
{
    if (!d->m_dragThumb)
        return;
    disconnect(d->m_dragThumb, &CDragthumb::closeDrag, this, &CVDMainWindow::closeDragthumb);
    d->m_dragThumb->close();
    // The click that ends the preview is still being delivered to it.
    d->m_dragThumb->deleteLater();
    d->m_dragThumb = nullptr;
}

void CVDMainWindow::exitDragthumb()
{
    closeDragthumb();
}
