/*
 * Swaps stored tiles into an object's pixels, row by row, for undo and redo. Both go through
 * apply, which skips tiles it cannot use and then reports one rectangle around all the tiles
 * written.
 */
#include "CTileEditCmd.h"

#include "CBaseObject.h"
#include "CNotifyDispatcher.h"
#include "CPixelEditCmd.h"
#include "CVDRootObject.h"

#include <cstring>

// m_obj is a plain pointer; m_objGuard turns null when the object is destroyed, and apply tests it
// before touching m_obj.
CTileEditCmd::CTileEditCmd(CVDRootObject *obj, QImage::Format format, QVector<Block> blocks, const QString &nameId) :
    m_obj(obj), m_objGuard(dynamic_cast<QObject *>(obj)), m_format(format), m_blocks(std::move(blocks))
{
    setText(nameId);
}

void CTileEditCmd::apply(bool after)
{
    QImage *pixels = m_objGuard ? m_obj->editablePixels() : nullptr;
    if (!pixels || pixels->format() != m_format)
        return;
    QRect changed;
    for (const Block &block : qAsConst(m_blocks)) {
        if (!pixels->rect().contains(block.rect))
            continue;
        const QImage part = CPixelEditCmd::unpack(after ? block.after : block.before, block.rect.size(), m_format);
        if (part.isNull())
            continue;
        // Bytes in one tile row, rounded up: 10 pixels take 40 bytes at 32 bits and 2 bytes at 1
        // bit. Rows are copied singly because the tile and the picture can have different line
        // lengths.
        const int bytes = (block.rect.width() * part.depth() + 7) / 8;
        const int offset = (block.rect.x() * part.depth()) / 8;
        for (int y = 0; y < block.rect.height(); ++y)
            std::memcpy(pixels->scanLine(block.rect.y() + y) + offset, part.constScanLine(y), size_t(bytes));
        changed = changed.united(block.rect);
    }
    if (changed.isEmpty())
        return;
    m_obj->pixelsChanged(changed);
    if (CBaseObject *base = CBaseObject::fromRoot(m_obj))
        CNotifyDispatcher::objectStateChanged(base, ObjectState::Pixels);
}

void CTileEditCmd::undo()
{
    apply(false);
}

void CTileEditCmd::redo()
{
    if (m_firstRedo) {
        m_firstRedo = false;
        return;
    }
    apply(true);
}
