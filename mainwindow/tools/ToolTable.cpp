/*
 * Holds the fixed table of left-bar tools and the lookups over it. The table is built once, on the
 * first call of rows(), and stays unchanged afterwards, so both lookups can hand out pointers into
 * it. A caller finds a row by action or by check name and reads its fields in C++, or passes the
 * pointer to toVariant() to get a map for QML. A lookup that finds nothing gives null, which
 * toVariant() turns into an empty map.
 */
#include "ToolTable.h"

#include "CVDMainWindow.h"
#include "EngineCodes.h"

namespace ToolTable {

using W = CVDMainWindow;

// Action and check name are each unique in the table, so either one identifies a row. The engine
// code does not: BUCKETPEN, SELECTION, LASSO and POLYGON share ToolCode::Selection, and SELECT,
// ARTTEXT and DEFORM share ToolCode::Select. A new row must keep the first two unique, because the
// lookups stop at the first match.
const QVector<Row> &rows()
{
    // clang-format off
    static const QVector<Row> table = {
        // action          engine code            check name     check            options bar  cursor               icon                     tip id                    tip                  shortcut
        {W::SELECT,        ToolCode::Select,      "SELECT",      Check::None,     "",          "select",            "tool-pointer",          "IDS_TOOL_SELECT",        "Select",            "V"},
        {W::MOVE,          ToolCode::Hand,        "MOVE",        Check::None,     "",          "move",              "transform-browse",      "IDS_TOOL_HAND",          "Hand",              "Space"},
        {W::NEWGRAFFITI,   ToolCode::Brush,       "NEWGRAFFITI", Check::Painting, "painter",   "",                  "draw-brush",            "IDS_TOOL_BRUSH",         "Brush",             "B"},
        {W::ERASEBRUSH,    ToolCode::Eraser,      "ERASEBRUSH",  Check::Painting, "painter",   "",                  "draw-eraser",           "IDS_TOOL_ERASER",        "Eraser",            "E"},
        {W::GRAFFITI,      ToolCode::Pen,         "GRAFFITI",    Check::None,     "pen",       "",                  "draw-freehand",         "IDS_TOOL_PEN",           "Pen",               ""},
        {W::BUCKETPEN,     ToolCode::Selection,   "BUCKETPEN",   Check::Painting, "bucket",    "paintbucket",       "fill-color",            "IDS_TOOL_BUCKET",        "Paint bucket",      "G"},
        {W::SIGN,          ToolCode::Sign,        "SIGN",        Check::None,     "sign",      "",                  "draw-rectangle",        "IDS_TOOL_SIGN",          "Shapes",            ""},
        {W::SELECTION,     ToolCode::Selection,   "SELECTION",   Check::Region,   "",          "",                  "select-rectangular",    "IDS_TOOL_SELECTION",     "Selection",         ""},
        {W::LASSO,         ToolCode::Selection,   "LASSO",       Check::Region,   "",          "",                  "color-picker",          "IDS_SELECT_SHAPE_MAGIC", "Magic wand",        ""},
        {W::POLYGON,       ToolCode::Selection,   "POLYGON",     Check::Region,   "",          "",                  "edit-select-lasso",     "IDS_TOOL_LASSO",         "Lasso selection",   ""},
        {W::SHAPE,         ToolCode::Shape,       "SHAPE",       Check::None,     "shape",     "",                  "shapes",                "IDS_TOOL_VECTOR_SHAPES", "Vector shapes",     ""},
        {W::BEZIER_PEN,    ToolCode::BezierPen,   "BEZIER_PEN",  Check::None,     "sign",      "bezier_pen_create", "draw-bezier-curves",    "IDS_TOOL_BEZIER_PEN",    "Bezier pen",        ""},
        {W::TEXT,          ToolCode::Text,        "TEXT",        Check::None,     "text",      "",                  "draw-text",             "IDS_TOOL_TEXT",          "Text",              "T"},
        {W::ARTTEXT,       ToolCode::Select,      "ARTTEXT",     Check::None,     "",          "",                  "artistictext-tool",     "IDS_TOOL_ART_TEXT",      "Art text",          ""},
        {W::DEFORM,        ToolCode::Select,      "DEFORMTOOL",  Check::Region,   "",          "",                  "node-transform",        "IDS_TOOL_DEFORM",        "Transform",         ""},
        {W::ADJUSTPEN,     ToolCode::AdjustPen,   "ADJUSTPEN",   Check::Painting, "adjustPen", "",                  "edit-clone",            "IDS_TOOL_ADJUST_PEN",    "Retouch pens",      ""},
        {W::AIMAGICPEN,    ToolCode::AiMagicPen,  "aiMagicPen",  Check::None,     "",          "",                  "tools-wizard",          "IDS_TOOL_AI_MAGIC_PEN",  "AI magic pen",      "W"},
        {W::LOUPE,         0,                     "LOUPE",       Check::None,     "",          "zoomin",            "zoom-in",               "IDS_TOOL_ZOOM",          "Zoom",              "Z"},
    };
    // clang-format on
    return table;
}

// Scans from the top; W::LOUPE, the last row, is reached after 18 comparisons. The pointer belongs
// to the table and must not be deleted.
const Row *byAction(int action)
{
    for (const Row &row : rows()) {
        if (row.action == action)
            return &row;
    }
    return nullptr;
}

// The match is exact and case-sensitive: "DEFORMTOOL" finds the W::DEFORM row while "DEFORM" finds
// none, and "aiMagicPen" must keep its lower-case start. An empty name gives null, since no row
// has an empty check name.
const Row *byCheckName(const QString &name)
{
    for (const Row &row : rows()) {
        if (name == QLatin1String(row.checkName))
            return &row;
    }
    return nullptr;
}

// The check field is left out of the map, so code that needs it has to read the Row itself. The
// strings are copied as Latin-1, which the table's plain ASCII text fits.
QVariantMap toVariant(const Row *row)
{
    // Lets a lookup be passed straight in, as in toVariant(byAction(action)), without a test in
    // between.
    if (!row)
        return {};
    return {
        {QStringLiteral("action"), row->action},
        {QStringLiteral("engineCode"), row->engineCode},
        {QStringLiteral("checkName"), QLatin1String(row->checkName)},
        {QStringLiteral("optionBar"), QLatin1String(row->optionBar)},
        {QStringLiteral("cursor"), QLatin1String(row->cursor)},
        {QStringLiteral("icon"), QLatin1String(row->icon)},
        {QStringLiteral("tipId"), QLatin1String(row->tipId)},
        {QStringLiteral("tip"), QLatin1String(row->tip)},
        {QStringLiteral("shortcut"), QLatin1String(row->shortcut)},
    };
}

} // namespace ToolTable
