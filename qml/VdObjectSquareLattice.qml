import QtQuick 2.15

// Square lattice: a G'MIC filter dialog.
VdGmicDialog {
    objectName: "squareLatticePage"
    dialogKey: "squareLattice"
    pageName: "VdObjectSquareLattice.qml"
}
