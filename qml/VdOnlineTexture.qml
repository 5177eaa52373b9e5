import QtQuick 2.15

// The "texture" library.
VdMaterialPanel {
    objectName: "materialPanel_texture"
    materialKey: "texture"
    listModel: typeof onlineTextureListModel !== "undefined" ? onlineTextureListModel : null
    itemModel: typeof onlineTextureItemModel !== "undefined" ? onlineTextureItemModel : null
}
