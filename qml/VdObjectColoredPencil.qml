import QtQuick 2.15

// Coloured pencil: a G'MIC filter dialog.
VdGmicDialog {
    objectName: "coloredPencilPage"
    dialogKey: "coloredPencil"
    pageName: "VdObjectColoredPencil.qml"
}
