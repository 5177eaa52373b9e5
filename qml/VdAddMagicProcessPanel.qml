import QtQuick 2.15

// The "magic" library.
VdMaterialPanel {
    objectName: "materialPanel_magic"
    materialKey: "magic"
    listModel: typeof magicListModel !== "undefined" ? magicListModel : null
    // Takes the pen's picture as the stamp brush.
    itemActions: [{"op": "stamp", "icon": "draw-brush"}]
    itemModel: typeof magicItemModel !== "undefined" ? magicItemModel : null
}
