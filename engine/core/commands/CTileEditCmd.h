#pragma once

#include "CWbUndoCmd.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QVector>

class CVDRootObject;

// A change of an object's pixels in scattered tiles (a brush stroke): only the tiles
// touched are kept, before and after, so undo and redo give back the exact bytes
// whatever the picture's size.
class CTileEditCmd : public CWbUndoCmd {
public:
    struct Block {
        QRect rect;
        QByteArray before;
        QByteArray after;
    };

    // The object already shows the after state; the first redo does nothing.
    CTileEditCmd(CVDRootObject *obj, QImage::Format format, QVector<Block> blocks, const QString &nameId);

    void undo() override;
    void redo() override;
    int id() const override { return UndoId::Pixels; }
    int blockCount() const { return m_blocks.size(); }

private:
    void apply(bool after);

    CVDRootObject *m_obj;
    QPointer<QObject> m_objGuard;
    QImage::Format m_format;
    QVector<Block> m_blocks;
    bool m_firstRedo = true;
};
