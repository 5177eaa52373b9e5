import QtQuick 2.15

// Radial blur, its centre dragged on the canvas: a G'MIC filter dialog.
VdGmicDialog {
    objectName: "radialBlurPage"
    dialogKey: "radialBlur"
    pageName: "VdObjectRadialBlur.qml"
}
