import QtQuick 2.15

// Add noise: a G'MIC filter dialog.
VdGmicDialog {
    objectName: "addNoisePage"
    dialogKey: "addNoise"
    pageName: "VdObjectAddNoise.qml"
}
