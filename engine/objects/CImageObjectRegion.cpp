// Selection actions the selected image takes through the page's region: delete, fill,
// crop and duplicate.
#include "CImageObject.h"

#include "CNotifyDispatcher.h"
#include "IVdPage.h"
#include "fx/FxMask.h"

#include <QPainter>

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
        return commitPixels(composed(m_image, alpha, QPainter::CompositionMode_DestinationIn), nameId);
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
    const double sx = m_clientRect.width() / m_image.width(), sy = m_clientRect.height() / m_image.height();
    const QRectF frame(m_clientRect.x() + bounds.x() * sx, m_clientRect.y() + bounds.y() * sy, bounds.width() * sx,
                       bounds.height() * sy);
    copy->setCenterPos(sceneTransform().map(frame.center()), frame.size());
    copy->setMirror(m_mirror, false);
    copy->setFlip(m_flip, false);
    copy->setRotateByCenter(m_rotate);
    CVDRootObject *container = m_parentObject && m_parentObject->isGroup() ? m_parentObject : nullptr;
    if (!m_page->insertObject(container, this, copy, false, false, false)) {
        delete copy;
        return false;
    }
    // The window records the new object itself.
    CNotifyDispatcher::eventNotify(copy, QStringLiteral("selectionToImage"), {});
    return true;
}
