#include "CTileEditCmd.h"

#include "CBaseObject.h"
#include "CNotifyDispatcher.h"
#include "CPixelEditCmd.h"
#include "CVDRootObject.h"

#include <cstring>

CTileEditCmd::CTileEditCmd(CVDRootObject* obj, QImage::Format format, QVector<Piece> pieces, const QString& nameId)
    : m_obj(obj)
    , m_objGuard(dynamic_cast<QObject*>(obj))
    , m_format(format)
    , m_pieces(std::move(pieces))
{
    setText(nameId);
}

void CTileEditCmd::apply(bool after)
{
    QImage* pixels = m_objGuard ? m_obj->editablePixels() : nullptr;
    if (!pixels || pixels->format() != m_format)
        return;
    QRect changed;
    for (const Piece& piece : qAsConst(m_pieces)) {
        if (!pixels->rect().contains(piece.rect))
            continue;
        const QImage part = CPixelEditCmd::unpack(after ? piece.after : piece.before, piece.rect.size(), m_format);
        if (part.isNull())
            continue;
        const int bytes = (piece.rect.width() * part.depth() + 7) / 8;
        const int offset = (piece.rect.x() * part.depth()) / 8;
        for (int y = 0; y < piece.rect.height(); ++y)
            std::memcpy(pixels->scanLine(piece.rect.y() + y) + offset, part.constScanLine(y), size_t(bytes));
        changed = changed.united(piece.rect);
    }
    if (changed.isEmpty())
        return;
    m_obj->pixelsChanged(changed);
    if (CBaseObject* base = CBaseObject::fromRoot(m_obj))
        CNotifyDispatcher::objectStateChanged(base, 1002);
}

void CTileEditCmd::undo() { apply(false); }

void CTileEditCmd::redo()
{
    if (m_firstRedo) {
        m_firstRedo = false;
        return;
    }
    apply(true);
}
