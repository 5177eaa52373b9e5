import QtQuick 2.15

// Brush smudge: a G'MIC filter dialog.
VdGmicDialog {
    objectName: "brushSmudgePage"
    dialogKey: "brushSmudge"
    pageName: "VdObjectBrushSmudge.qml"
}
