/*
 * Turns a handle number into a cursor name and an angle, so that resize arrows can follow the
 * object's rotation. The resize handles carry the angle, while the move and rotate cursors keep 0.
 * An unlisted handle, or the body outside editing, gives an empty name.
 */
#include "CanvasCursor.h"
#include "WindowNames.h"

namespace {

enum Handle {
    HandleBody = 0,
    HandleMove = 1,
    HandleRotate = 2,
    HandleTopLeft = 20,
    HandleBottomRight = 21,
    HandleTop = 22,
    HandleTopRight = 23,
    HandleLeft = 24,
    HandleRight = 25,
    HandleBottomLeft = 26,
    HandleBottom = 27,
    HandleMoveSelection = 40,
    HandleMoveSelectedImage = 41
};


} // namespace

CanvasCursor canvasCursorForHandle(int handle, double rotation, bool stretch, bool editing)
{
    // The fraction is cut before the remainder is taken, and the remainder keeps the sign, so a
    // negative rotation never becomes a positive angle.
    const int angle = int(rotation) % FullTurn;
    const QString horizontal = QStringLiteral("SizeHorCursor");
    const QString vertical = QStringLiteral("SizeVerCursor");
    switch (handle) {
    case HandleMove:
        return {QStringLiteral("moveshape"), 0};
    case HandleRotate:
        return {QStringLiteral("rotate"), 0};
    case HandleTopLeft:
    case HandleBottomRight:
        return {QStringLiteral("SizeFDiagCursor"), angle};
    case HandleTopRight:
    case HandleBottomLeft:
        return {QStringLiteral("SizeBDiagCursor"), angle};
    case HandleTop:
    case HandleBottom:
        // Stretch mode swaps the axes on the edges alone: top and bottom get SizeHorCursor, left
        // and right SizeVerCursor.
        return {stretch ? horizontal : vertical, angle};
    case HandleLeft:
    case HandleRight:
        return {stretch ? vertical : horizontal, angle};
    case HandleMoveSelection:
        return {QStringLiteral("move_selection"), 0};
    case HandleMoveSelectedImage:
        return {QStringLiteral("move_selected_image"), 0};
    case HandleBody:
        if (editing)
            return {QStringLiteral("moveshape"), 0};
        break;
    default:
        break;
    }
    return {};
}
