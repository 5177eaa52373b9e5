// Selection actions the selected image takes through the page's region: delete, fill,
// crop and duplicate.
#include "CImageObject.h"

#include "CImageCropCmd.h"
#include "CNotifyDispatcher.h"
#include "CUndoRedo.h"
#include "IVdPage.h"
#include "fx/FxMask.h"

#include <QPainter>
#include <QtMath>

namespace {

QImage composed(const QImage &base, const QImage &layer, QPainter::CompositionMode mode)
{
    QImage out = base.copy();
    QPainter p(&out);
    p.setCompositionMode(mode);
    p.drawImage(0, 0, layer);
    return out;
}

} // namespace

QRectF CImageObject::pixelFrame(const QRect &pixels) const
{
    const double sx = m_clientRect.width() / m_image.width(), sy = m_clientRect.height() / m_image.height();
    return QRectF(m_clientRect.x() + pixels.x() * sx, m_clientRect.y() + pixels.y() * sy, pixels.width() * sx,
                  pixels.height() * sy);
}

bool CImageObject::cropTo(const QImage &masked, const QRect &bounds, const QString &nameId)
{
    // The kept part stays where it was on the page; rotation turns about the new centre.
    const QRectF frame = pixelFrame(bounds);
    const QSizeF size = frame.size();
    const QPointF pos = sceneTransform().map(frame.center()) - QPointF(size.width() / 2, size.height() / 2);
    const CImageCropCmd::State before{m_image, m_pos, m_size, m_rotate};
    const CImageCropCmd::State after{masked.copy(bounds), pos, size, m_rotate};
    replacePixels(after.pixels, pos, size, m_rotate);
    undoStack()->push(new CImageCropCmd(this, before, after, nameId));
    return true;
}

void CImageObject::replacePixels(const QImage &pixels, QPointF pos, QSizeF size, double rotate)
{
    endPreview();
    setPixels(pixels, false);
    m_pos = pos;
    m_size = size;
    m_rotate = rotate;
    applyGeometry();
    // The Properties panel shows the new frame at once, after a crop and after its undo.
    notifyState(ObjectState::Moved);
    notifyState(ObjectState::Pixels);
}

bool CImageObject::confirmRotation()
{
    const double angle = std::fmod(m_rotate, 360.0);
    if (m_image.isNull() || qFuzzyIsNull(angle) || m_size.isEmpty())
        return false;
    // The pixels turn so that the picture looks as before; a single mirror or flip turns
    // the frame the other way round.
    const double turn = (m_mirror != m_flip) ? -angle : angle;
    const double radians = qDegreesToRadians(angle);
    const double s = std::abs(std::sin(radians));
    const double c = std::abs(std::cos(radians));
    const QSizeF size(m_size.width() * c + m_size.height() * s, m_size.width() * s + m_size.height() * c);
    const double sx = m_image.width() / m_size.width();
    const double sy = m_image.height() / m_size.height();
    // A hair over a whole number is rounding, not a pixel more.
    constexpr double Slack = 1e-6;
    QImage turned(qMax(1, qCeil(size.width() * sx - Slack)), qMax(1, qCeil(size.height() * sy - Slack)),
                  QImage::Format_ARGB32_Premultiplied);
    turned.fill(Qt::transparent);
    {
        QPainter p(&turned);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.scale(sx, sy);
        p.translate(size.width() / 2.0, size.height() / 2.0);
        p.rotate(turn);
        p.translate(-m_size.width() / 2.0, -m_size.height() / 2.0);
        p.drawImage(QRectF(QPointF(0, 0), m_size), m_image);
    }
    const QPointF centre = m_pos + QPointF(m_size.width() / 2.0, m_size.height() / 2.0);
    const QPointF pos = centre - QPointF(size.width() / 2.0, size.height() / 2.0);
    const CImageCropCmd::State before{m_image, m_pos, m_size, m_rotate};
    const CImageCropCmd::State after{turned, pos, size, 0.0};
    replacePixels(turned, pos, size, 0.0);
    undoStack()->push(new CImageCropCmd(this, before, after, QStringLiteral("IDS_IMAGE_ROTATE")));
    return true;
}

bool CImageObject::applySelectRecord(const QVariantMap &record)
{
    const QString action = record.value(QStringLiteral("action")).toString();
    const bool known = action == QLatin1String("delete") || action == QLatin1String("fill")
                       || action == QLatin1String("crop") || action == QLatin1String("duplicate");
    if (!known || m_image.isNull())
        return false; // "move" and "canvs_crop" among them, for now
    const QImage region = effectRegion();
    const QRect bounds = region.isNull() ? QRect() : Fx::nonZeroBounds(region);
    if (bounds.isEmpty())
        return false;
    const QImage alpha = Fx::greyAsAlpha(region);
    const QString nameId = QStringLiteral("IDS_IMAGE_") + action;
    if (action == QLatin1String("delete"))
        return commitPixels(composed(m_image, alpha, QPainter::CompositionMode_DestinationOut), nameId);
    if (action == QLatin1String("crop"))
        return cropTo(composed(m_image, alpha, QPainter::CompositionMode_DestinationIn), bounds, nameId);
    if (action == QLatin1String("fill")) {
        const QColor color(record.value(QStringLiteral("color"), QStringLiteral("#ff000000")).toString());
        if (!color.isValid())
            return false;
        QImage paint(m_image.size(), QImage::Format_ARGB32_Premultiplied);
        paint.fill(color);
        paint = composed(paint, alpha, QPainter::CompositionMode_DestinationIn);
        return commitPixels(composed(m_image, paint, QPainter::CompositionMode_SourceOver), nameId);
    }
    // Duplicate: the region's pixels as a new image object just above this one.
    const QImage pixels = composed(m_image, alpha, QPainter::CompositionMode_DestinationIn).copy(bounds);
    if (!m_page)
        return false;
    auto *copy = new CImageObject(0, true, m_page);
    if (!copy->loadFromImage(&pixels)) {
        delete copy;
        return false;
    }
    const QRectF frame = pixelFrame(bounds);
    copy->setCenterPos(sceneTransform().map(frame.center()), frame.size());
    copy->setMirror(m_mirror, false);
    copy->setFlip(m_flip, false);
    copy->setRotateByCenter(m_rotate);
    CVDRootObject *container = m_parentObject && m_parentObject->isGroup() ? m_parentObject : nullptr;
    // Its own step: Ctrl+Z takes the copy away again.
    if (!m_page->insertObject(container, this, copy, false, true, false)) {
        delete copy;
        return false;
    }
    // The window lists the new layer itself.
    CNotifyDispatcher::selectionCopiedToImage(copy);
    return true;
}
