import QtQuick 2.15

// Linear blur: a G'MIC filter dialog.
VdGmicDialog {
    objectName: "linearBlurPage"
    dialogKey: "linearBlur"
    pageName: "VdObjectLinearBlur.qml"
}
