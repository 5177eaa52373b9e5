// File-based commands of the image object: a frame laid over the pixels, a replacement
// picture, a matting result, and taking frame and mask off again.
#include "CImageObject.h"

#include "BoundedRead.h"
#include "CEngineCallLog.h"
#include "CImageOverlayCmd.h"
#include "CUndoRedo.h"
#include "ImageUtil.h"

#include <QDataStream>
#include <QPainter>

namespace {

// The head of a block: code, key, action; false when it is cut short.
bool readHead(QDataStream &in, qint32 &code, QString &key, QString &action)
{
    in >> code >> key >> action;
    // QDataStream keeps its first error until it is reset, so this one check covers all three
    // reads.
    return in.status() == QDataStream::Ok;
}

// A picture covering `size`, scaled to fill it and cut to its middle.
QImage coverCentred(const QImage &picture, const QSize &size)
{
    // Expanding makes the shorter side fit and lets the other overhang. A 400x200 picture for
    // 100x100 becomes 200x100, and the cut starts at x = 50, dropping 50 columns on each side.
    const QImage scaled = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                              .scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled.copy(QRect(QPoint((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2), size));
}

} // namespace

// Swaps the frame without an undo step; pushOverlays() adds that around it.
void CImageObject::setFrameImage(const QImage &frame)
{
    m_frame = frame;
    m_cacheValid = false;
    update();
}

QImage CImageObject::framed(const QImage &pixels) const
{
    if (m_frame.isNull() || pixels.isNull())
        return pixels;
    // Drawing happens on a copy, which QImage detaches on the first paint, so the caller's pixels
    // stay without the frame. The frame is stretched to the whole picture.
    QImage out = pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(out.rect(), m_frame);
    return out;
}

void CImageObject::pushOverlays(const QImage &frame, const MaskState &mask, const QString &nameId)
{
    // Frame and mask travel together in one command, so a caller changing one passes the other as
    // it stands. The old pair must be captured before the two setters below overwrite it.
    const CImageOverlayCmd::Overlays before{m_frame, maskState()};
    setFrameImage(frame);
    setMaskState(mask);
    undoStack()->push(new CImageOverlayCmd(this, before, {frame, mask}, nameId));
    notifyState(ObjectState::Pixels);
}

bool CImageObject::applyFrameBlock(const QByteArray &block)
{
    QDataStream in(block);
    qint32 code = 0;
    QString key, action, path;
    const bool head = readHead(in, code, key, action);
    in >> path;
    CEngineCallLog::record("CImageObject", "SetSpecialProperty", 202, code, key, action);
    // The path is read before this test, but a failed head leaves the stream in error, so a short
    // block is still refused here, after being logged.
    if (!head || in.status() != QDataStream::Ok || m_image.isNull())
        return false;
    const QImage picture = readImageBounded(path);
    if (picture.isNull())
        return false;
    // The frame is fitted to the picture's exact size without keeping its proportions, so its
    // borders meet the picture's edges.
    const QImage frame = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                             .scaled(m_image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    pushOverlays(frame, maskState(), QStringLiteral("IDS_IMAGE_FRAME"));
    return true;
}

bool CImageObject::removeOverlaysBlock(const QByteArray &block, bool maskToo)
{
    QDataStream in(block);
    qint32 code = 0;
    QString key, action;
    const bool head = readHead(in, code, key, action);
    CEngineCallLog::record("CImageObject", "SetSpecialProperty", 202, code, key, action);
    if (!head)
        return false;
    // Ending an open preview first means that the mask read below is the one to keep or to record
    // for undo.
    if (m_maskBeforePreview) {
        setMaskState(*m_maskBeforePreview);
        m_maskBeforePreview.reset();
    }
    const MaskState mask = maskToo ? MaskState() : maskState();
    // If there is no frame, and no mask that was asked to go, there is nothing to undo and the
    // command simply succeeds.
    if (m_frame.isNull() && (!maskToo || maskState().image.isNull()))
        return true;
    pushOverlays(QImage(), mask, maskToo ? QStringLiteral("IDS_IMAGE_ORIGINAL") : QStringLiteral("IDS_IMAGE_ORIGINAL_FRAME"));
    return true;
}

bool CImageObject::applyPictureBlock(const QByteArray &block)
{
    QDataStream in(block);
    qint32 code = 0;
    QString key, action;
    const bool head = readHead(in, code, key, action);
    QImage picture;
    bool read = false;
    // ReplaceCode is followed by a file path; with other codes the picture itself is embedded in
    // the block.
    if (head && code == ReplaceCode) {
        QString path;
        in >> path;
        read = in.status() == QDataStream::Ok;
        if (read)
            picture = readImageBounded(path);
    } else if (head) {
        read = BoundedRead::readImage(in, picture);
    }
    CEngineCallLog::record("CImageObject", "SetSpecialProperty", 202, code, key, action);
    if (!read || picture.isNull() || m_image.isNull())
        return false;
    // The page keeps its size: the picture fills the object's pixels.
    const QImage next = code == ReplaceCode ? coverCentred(picture, m_image.size())
                                            : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                                  .scaled(m_image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return commitPixels(next, code == ReplaceCode ? QStringLiteral("IDS_IMAGE_replaceImg") : QStringLiteral("IDS_IMAGE_MATTING"));
}
