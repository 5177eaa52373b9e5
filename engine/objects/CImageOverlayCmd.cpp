/*
 * Swaps an image's frame picture and layer mask between two stored states, so undo and redo share
 * one path, show().
 */
#include "CImageOverlayCmd.h"

#include "CImageObject.h"
#include "CNotifyDispatcher.h"

CImageOverlayCmd::CImageOverlayCmd(CImageObject *obj, const Overlays &before, const Overlays &after,
                                   const QString &nameId)
    : m_obj(obj), m_before(before), m_after(after)
{
    setText(nameId);
}

void CImageOverlayCmd::show(const Overlays &overlays)
{
    // The QPointer turns null once the image is deleted, so a step that outlives it does nothing.
    if (!m_obj)
        return;
    m_obj->setFrameImage(overlays.frame);
    m_obj->setMaskState(overlays.mask);
    CNotifyDispatcher::objectStateChanged(m_obj, ObjectState::Pixels);
}

void CImageOverlayCmd::undo() { show(m_before); }

void CImageOverlayCmd::redo()
{
    if (m_firstRedo) {
        m_firstRedo = false;
        return;
    }
    show(m_after);
}
