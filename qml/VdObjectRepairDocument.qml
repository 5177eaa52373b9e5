import QtQuick 2.15

// Repair document: a G'MIC filter dialog.
VdGmicDialog {
    objectName: "repairDocumentPage"
    dialogKey: "repairDocument"
    pageName: "VdObjectRepairDocument.qml"
}
