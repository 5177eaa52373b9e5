#pragma once

// Handle ids, capability ops and per-object code-list ids shared by the page and the objects.
namespace CObjAction {

enum ACT_Def {
    ACT_NONE = 0,
    ACT_MOVE = 1,
    ACT_ROTATE = 2,
    ACT_POINT_EDIT = 10,
    ACT_RESIZE_TOPLEFT = 20,
    ACT_RESIZE_BOTTOMRIGHT = 21,
    ACT_RESIZE_TOP = 22,
    ACT_RESIZE_TOPRIGHT = 23,
    ACT_RESIZE_LEFT = 24,
    ACT_RESIZE_RIGHT = 25,
    ACT_RESIZE_BOTTOMLEFT = 26,
    ACT_RESIZE_BOTTOM = 27,
    ACT_MOVE_SELECTION = 40,
    ACT_MOVE_SELECTED_IMAGE = 41,
};

// Operations asked through canDo().
enum CanDoOp {
    OP_RESIZE = 20,
    OP_RESIZE_WIDTH = 21,
    OP_RESIZE_HEIGHT = 22,
    OP_FILL = 33,
    OP_TEXT_EDIT = 37,
    OP_COPY = 38,
    OP_DELETE = 39,
    OP_LOCK = 40,
    OP_PLAYBACK_RECORD = 50,
    OP_CONVERT_TO_IMAGE = 51,
    OP_POINT_EDIT = 60,
};

// Entries of the per-object code list.
enum Code {
    CODE_MOVE = 2001,
    CODE_RESIZE = 2002,
    CODE_ROTATE = 2003,
    CODE_MIRROR = 2050,
    CODE_FLIP = 2051,
    CODE_POINT_EDIT = 2100,
};

} // namespace CObjAction
