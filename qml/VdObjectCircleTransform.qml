import QtQuick 2.15

// Circle transform, its centre and rim dragged on the canvas: a G'MIC filter dialog.
VdGmicDialog {
    objectName: "circleTransformPage"
    dialogKey: "circleTransform"
    pageName: "VdObjectCircleTransform.qml"
}
