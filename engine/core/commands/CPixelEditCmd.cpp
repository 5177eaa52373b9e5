/*
 * Swaps a rectangle of an object's pixels between two compressed copies. The constructor packs
 * both images; undo and redo unpack one, copy it row by row into the live image, then announce the
 * changed area. The format of the before image is used to unpack both, so the two must share it.
 */
#include "CPixelEditCmd.h"

#include "CBaseObject.h"
#include "CNotifyDispatcher.h"
#include "CVDRootObject.h"

#include <QPainter>
#include <cstring>

CPixelEditCmd::CPixelEditCmd(CVDRootObject *obj, const QRect &rect, const QImage &before, const QImage &after,
                             const QString &nameId)
    : m_obj(obj), m_objGuard(dynamic_cast<QObject *>(obj)), m_rect(rect), m_format(before.format()), m_before(pack(before)), m_after(pack(after))
{
    setText(nameId);
}

QByteArray CPixelEditCmd::pack(const QImage &image)
{
    // Leaves out the padding at the end of scan lines: 3 pixels of 24 bits take 9 bytes, though
    // the line occupies 12.
    const int rowBytes = image.bytesPerLine() > 0 ? (image.width() * image.depth() + 7) / 8 : 0;
    QByteArray raw;
    raw.reserve(rowBytes * image.height());
    for (int y = 0; y < image.height(); ++y)
        raw.append(reinterpret_cast<const char *>(image.constScanLine(y)), rowBytes);
    return qCompress(raw, 1);
}

QImage CPixelEditCmd::unpack(const QByteArray &packed, const QSize &size, QImage::Format format)
{
    QImage image(size, format);
    if (image.isNull())
        return image;
    const QByteArray raw = qUncompress(packed);
    const int rowBytes = (size.width() * image.depth() + 7) / 8;
    // Damaged data or a size that does not match gives a null image, which apply ignores.
    if (raw.size() != rowBytes * size.height())
        return QImage();
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(image.scanLine(y), raw.constData() + qsizetype(y) * rowBytes, size_t(rowBytes));
    return image;
}

void CPixelEditCmd::apply(const QByteArray &packed)
{
    QImage *pixels = m_objGuard ? m_obj->editablePixels() : nullptr;
    // The image may have been replaced since the step was made; a rectangle outside it or another
    // format would make the copy below write wrong bytes.
    if (!pixels || !pixels->rect().contains(m_rect) || pixels->format() != m_format)
        return;
    const QImage part = unpack(packed, m_rect.size(), m_format);
    if (part.isNull())
        return;
    const int bytes = (m_rect.width() * part.depth() + 7) / 8;
    // At 32 bits per pixel, x = 10 starts at byte 40.
    const int offset = (m_rect.x() * part.depth()) / 8;
    for (int y = 0; y < m_rect.height(); ++y)
        std::memcpy(pixels->scanLine(m_rect.y() + y) + offset, part.constScanLine(y), size_t(bytes));
    m_obj->pixelsChanged(m_rect);
    if (CBaseObject *base = CBaseObject::fromRoot(m_obj))
        CNotifyDispatcher::objectStateChanged(base, ObjectState::Pixels);
}

void CPixelEditCmd::undo() { apply(m_before); }

void CPixelEditCmd::redo()
{
    if (m_firstRedo) {
        m_firstRedo = false;
        return;
    }
    apply(m_after);
}
