import QtQuick 2.15

// The "mask" library.
VdMaterialPanel {
    objectName: "materialPanel_mask"
    materialKey: "mask"
    listModel: typeof maskListModel !== "undefined" ? maskListModel : null
    itemModel: typeof maskItemModel !== "undefined" ? maskItemModel : null
}
