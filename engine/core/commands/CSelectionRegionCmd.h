#pragma once

#include "CWbUndoCmd.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QRect>

class CSelectionObject;

// A selection-pen stroke: the page's selection region inside one rectangle (id 1101, as
// the other brush drags). The first redo does nothing: the region already shows `after`.
class CSelectionRegionCmd : public CWbUndoCmd
{
public:
    CSelectionRegionCmd(CSelectionObject *selection, const QRect &rect, const QImage &before, const QImage &after);

    void undo() override;
    void redo() override;
    int id() const override { return UndoId::Pixels; }

private:
    void apply(const QByteArray &packed);

    QPointer<CSelectionObject> m_selection;
    QRect m_rect;
    QImage::Format m_format;
    QByteArray m_before;
    QByteArray m_after;
    bool m_firstRedo = true;
};
