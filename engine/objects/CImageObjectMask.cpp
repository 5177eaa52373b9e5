// Layer-mask commands of the image object: a grey mask shown as a preview, cancelled or
// confirmed as one undo step, and its removal.
#include "CImageObject.h"

#include "BoundedRead.h"
#include "CEngineCallLog.h"
#include "CNotifyDispatcher.h"
#include "CRenderGeneration.h"
#include "CUndoRedo.h"
#include "ImagePackages.h"
#include "ImageUtil.h"
#include "commands/CMaskCmd.h"
#include "fx/FxMask.h"

#include <QDataStream>

namespace {
}

void CImageObject::setMaskState(const MaskState &state)
{
    CBaseObject::setMaskState(state);
    m_cacheValid = false;
}

void CImageObject::setMaskParameters(int param1, int param2)
{
    m_cacheValid = false;
    CBaseObject::setMaskParameters(param1, param2);
}

// The block holds code, key, action, picture and, optionally, the inverted flag. Both "preview"
// and "confirm" set the mask; they differ in that a preview keeps the earlier state in
// m_maskBeforePreview and adds no undo step.
bool CImageObject::applyMaskBlock(const QByteArray &block)
{
    QDataStream in(block);
    qint32 code = 0;
    QString key, action;
    QImage mask;
    bool negative = false;
    in >> code >> key >> action;
    // The status is tested first, so a head that was cut short never reaches the picture reader.
    const bool pictureRead = in.status() == QDataStream::Ok && BoundedRead::readImage(in, mask);
    // Downloaded masks end after the picture: not inverted.
    if (pictureRead && !in.atEnd())
        in >> negative;
    CEngineCallLog::record("CImageObject", "SetSpecialProperty", 202, code, key, action);
    if (!pictureRead || in.status() != QDataStream::Ok)
        return false;
    if (action == QLatin1String("cancel")) {
        // A cancel with no preview open changes nothing and still counts as handled.
        if (m_maskBeforePreview) {
            setMaskState(*m_maskBeforePreview);
            m_maskBeforePreview.reset();
        }
        return true;
    }
    const bool preview = action == QLatin1String("preview");
    if (!preview && action != QLatin1String("confirm"))
        return false;
    const QImage pixels = committedPixels();
    // The mask is brought to the size of the committed pixels, and its rectangle below uses that
    // same size, so one mask pixel lies over one picture pixel.
    const QImage grey = scaleGreyMask(mask, pixels.size());
    if (grey.isNull())
        return false;
    MaskState next;
    next.image = grey;
    next.rect = QRectF(QPointF(0, 0), QSizeF(pixels.size()));
    next.enabled = true;
    next.inverted = negative;
    next.linked = true;
    if (preview) {
        // The first preview alone saves the state. Later previews replace each other, so
        // cancelling after three of them still returns to the mask from before the first.
        if (!m_maskBeforePreview)
            m_maskBeforePreview = maskState();
        setMaskState(next);
        return true;
    }
    confirmMask(next);
    return true;
}

void CImageObject::confirmMask(const MaskState &next)
{
    // Undo has to skip the previews, so the state saved before them counts as the old one. It is
    // copied out before the reset, which would otherwise destroy it.
    const MaskState before = m_maskBeforePreview ? *m_maskBeforePreview : maskState();
    m_maskBeforePreview.reset();
    setMaskState(next);
    undoStack()->push(new CMaskCmd(this, before, next, QStringLiteral("IDS_IMAGE_MASK")));
    notifyState(ObjectState::Pixels);
}

bool CImageObject::autoSeparate(const QVariantMap &record)
{
    CEngineCallLog::record("CImageObject", "SetSpecialProperty", 203, QStringLiteral("auto_separate"));
    if (!image_enable_ai()) {
        qInfo("auto_separate: refused, the AI package is not present");
        return false;
    }
    qInfo("auto_separate: stand-in cut-out (no model)");
    constexpr int kStarted = 0, kMasked = 50, kDone = 100;
    CNotifyDispatcher::imageProgress(kStarted);
    const QImage pixels = committedPixels();
    const QImage grey = Fx::subjectMask(pixels, record.value(QStringLiteral("blur")).toInt());
    if (grey.isNull())
        return false;
    CNotifyDispatcher::imageProgress(kMasked);
    MaskState next;
    next.image = grey;
    next.rect = QRectF(QPointF(0, 0), QSizeF(pixels.size()));
    next.enabled = true;
    next.linked = true;
    // There is no preview stage here: the mask goes straight to an undo step. A preview that is
    // still open supplies the state undo returns to.
    confirmMask(next);
    CNotifyDispatcher::imageProgress(kDone);
    return true;
}

bool CImageObject::removeMaskBlock(const QByteArray &)
{
    CEngineCallLog::record("CImageObject", "SetSpecialProperty", 202, 18, QStringLiteral("original_mask"));
    // An open preview is rolled back first, so the undo step below records the mask that was in
    // force before it and not the passing preview.
    if (m_maskBeforePreview) {
        setMaskState(*m_maskBeforePreview);
        m_maskBeforePreview.reset();
    }
    const MaskState before = maskState();
    // With no mask to remove, the command succeeds without an empty undo step.
    if (before.image.isNull())
        return true;
    setMaskState(MaskState());
    undoStack()->push(new CMaskCmd(this, before, MaskState(), QStringLiteral("IDS_IMAGE_ORIGINAL_MASK")));
    notifyState(ObjectState::Pixels);
    return true;
}
