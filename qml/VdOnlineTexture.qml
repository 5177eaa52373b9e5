import QtQuick 2.15

// The "texture" library.
VdMaterialPanel {
    objectName: "materialPanel_texture"
    materialKey: "texture"
    listModel: typeof onlineTextureListModel !== "undefined" ? onlineTextureListModel : null
    clickOperation: "add"
    itemActions: [{"op": "canvasfill", "icon": "insert-image"}, {"op": "bucketfill", "icon": "color-fill"}]
    itemModel: typeof onlineTextureItemModel !== "undefined" ? onlineTextureItemModel : null
}
