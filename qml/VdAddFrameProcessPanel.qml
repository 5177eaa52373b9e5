import QtQuick 2.15

// The "frame" library.
VdMaterialPanel {
    objectName: "materialPanel_frame"
    materialKey: "frame"
    listModel: typeof frameListModel !== "undefined" ? frameListModel : null
    // Frames the selected picture instead of adding a frame object.
    itemActions: [{"op": "objectframe", "icon": "view-restore"}]
    itemModel: typeof frameItemModel !== "undefined" ? frameItemModel : null
}
