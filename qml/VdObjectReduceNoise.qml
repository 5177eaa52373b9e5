import QtQuick 2.15

// Reduce noise: a G'MIC filter dialog.
VdGmicDialog {
    objectName: "reduceNoisePage"
    dialogKey: "reduceNoise"
    pageName: "VdObjectReduceNoise.qml"
}
