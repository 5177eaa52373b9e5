#pragma once

#include "CWbUndoCmd.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QPointF>
#include <QSizeF>

class CImageObject;

// An image cut down to a part of itself, or turned into new pixels: pixels, size,
// position and angle change together
// (id 1101, like every pixel edit). Both pictures are kept as compressed raw rows.
class CImageCropCmd : public CWbUndoCmd
{
public:
    struct State
    {
        QImage pixels;
        QPointF pos;
        QSizeF size;
        double rotate = 0.0;
    };

    // The object already shows `after`; the first redo does nothing.
    CImageCropCmd(CImageObject *obj, const State &before, const State &after, const QString &nameId);

    void undo() override;
    void redo() override;
    int id() const override { return UndoId::Pixels; }

private:
    struct Packed
    {
        QByteArray rows;
        QSize pixelSize;
        QPointF pos;
        QSizeF size;
        double rotate;
    };
    static Packed pack(const State &state);
    void apply(const Packed &state);

    QPointer<CImageObject> m_obj;
    QImage::Format m_format;
    Packed m_before;
    Packed m_after;
    bool m_firstRedo = true;
};
