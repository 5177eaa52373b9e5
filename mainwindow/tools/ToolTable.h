#pragma once

#include <QString>
#include <QVariantMap>
#include <QVector>

// One row per tool of the left bar: everything the bars, the cursors and the tool checks
// know about it. Adding a tool is one row here plus its own files.
namespace ToolTable {

// What a tool asks of the selected layer before it starts.
enum class Check {
    None,
    Region, // refuses adjustment and fill layers
    Painting, // refuses adjustment layers, offers to turn a fill layer into an image
};

struct Row {
    int action; // CVDMainWindow::Action
    int engineCode; // ToolCode the tool sets; 0 when it sets none of its own
    const char *checkName; // the name QML passes to the tool checks
    Check check;
    const char *optionBar; // the top bar's options bar while the tool is chosen
    const char *cursor; // canvas cursor name; empty when the engine's own state picks it
    const char *icon; // icon-theme name
    const char *tipId;
    const char *tip; // English text when the language files lack tipId
    const char *shortcut; // shown in the tooltip
};

const QVector<Row> &rows();
const Row *byAction(int action);
const Row *byCheckName(const QString &name);
// The row as QML reads it; empty for an action without a row.
QVariantMap toVariant(const Row *row);

} // namespace ToolTable
