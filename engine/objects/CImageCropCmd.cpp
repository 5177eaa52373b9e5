/*
 * Switches an image object between two packed states, so that one undo step restores pixels,
 * place, size and angle together.
 */
#include "CImageCropCmd.h"

#include "CImageObject.h"
#include "commands/CPixelEditCmd.h"

CImageCropCmd::CImageCropCmd(CImageObject *obj, const State &before, const State &after, const QString &nameId)
    : m_obj(obj), m_format(before.pixels.format()), m_before(pack(before)), m_after(pack(after))
{
    setText(nameId);
}

CImageCropCmd::Packed CImageCropCmd::pack(const State &state)
{
    return {CPixelEditCmd::pack(state.pixels), state.pixels.size(), state.pos, state.size, state.rotate};
}

void CImageCropCmd::apply(const Packed &state)
{
    // The object can be deleted while the command is still on the stack; the QPointer is null
    // then.
    if (!m_obj)
        return;
    const QImage pixels = CPixelEditCmd::unpack(state.rows, state.pixelSize, m_format);
    // Rows that do not unpack leave the object untouched.
    if (!pixels.isNull())
        m_obj->replacePixels(pixels, state.pos, state.size, state.rotate);
}

void CImageCropCmd::undo() { apply(m_before); }

void CImageCropCmd::redo()
{
    if (m_firstRedo) {
        m_firstRedo = false;
        return;
    }
    apply(m_after);
}
