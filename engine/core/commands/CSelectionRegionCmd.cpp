/*
 * Keeps packed copies of the selection under one rectangle and writes one of them back through
 * writeRegion on undo or redo. Does nothing once the selection object is gone.
 */
#include "CSelectionRegionCmd.h"

#include "CPixelEditCmd.h"
#include "CSelectionObject.h"

// Only the format of before is kept, and apply unpacks both copies with it and the size of rect,
// so before and after must match in both.
CSelectionRegionCmd::CSelectionRegionCmd(CSelectionObject *selection, const QRect &rect, const QImage &before,
                                         const QImage &after)
    : m_selection(selection), m_rect(rect), m_format(before.format()), m_before(CPixelEditCmd::pack(before)),
      m_after(CPixelEditCmd::pack(after))
{
    setText(QStringLiteral("IDS_IMAGE_select"));
}

void CSelectionRegionCmd::apply(const QByteArray &packed)
{
    if (!m_selection)
        return;
    const QImage part = CPixelEditCmd::unpack(packed, m_rect.size(), m_format);
    if (!part.isNull())
        m_selection->writeRegion(m_rect, part);
}

void CSelectionRegionCmd::undo() { apply(m_before); }

void CSelectionRegionCmd::redo()
{
    if (m_firstRedo) {
        m_firstRedo = false;
        return;
    }
    apply(m_after);
}
