import QtQuick 2.15

// Stereographic projection: a G'MIC filter dialog.
VdGmicDialog {
    objectName: "stereographicProjectionPage"
    dialogKey: "stereographicProjection"
    pageName: "VdObjectStereographicProjection.qml"
}
