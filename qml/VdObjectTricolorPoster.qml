import QtQuick 2.15

// Tricolour poster: a G'MIC filter dialog.
VdGmicDialog {
    objectName: "tricolorPosterPage"
    dialogKey: "tricolorPoster"
    pageName: "VdObjectTricolorPoster.qml"
}
