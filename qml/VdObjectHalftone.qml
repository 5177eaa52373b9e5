import QtQuick 2.15

// Halftone: a G'MIC filter dialog.
VdGmicDialog {
    objectName: "halftonePage"
    dialogKey: "halftone"
    pageName: "VdObjectHalftone.qml"
}
