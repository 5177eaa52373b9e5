import QtQuick 2.15

// The online pictures; the picture type opens here while it was the last one used.
VdMaterialPanel {
    objectName: "materialPanel_background"
    materialKey: "background"
    listModel: typeof onlineImageListModel !== "undefined" ? onlineImageListModel : null
    itemModel: typeof onlineImageItemModel !== "undefined" ? onlineImageItemModel : null
    Component.onCompleted: appMainWindow.userOperRecord = {"addpicture": {"funname": "online image"}}
}
