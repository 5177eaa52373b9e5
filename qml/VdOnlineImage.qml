import QtQuick 2.15

// The online pictures; the picture type opens here while it was the last one used.
VdMaterialPanel {
    objectName: "materialPanel_background"
    materialKey: "background"
    listModel: typeof onlineImageListModel !== "undefined" ? onlineImageListModel : null
    clickOperation: "add"
    itemActions: [{"op": "canvasfill", "icon": "insert-image"}, {"op": "bucketfill", "icon": "color-fill"}]
    itemModel: typeof onlineImageItemModel !== "undefined" ? onlineImageItemModel : null
    Component.onCompleted: appMainWindow.userOperRecord = {"addpicture": {"funname": "online image"}}
}
