import QtQuick 2.15

// Textures for the layer styles from the online textures or a file.
VdPsdStylePictureBox {
    objectName: "psdLayerStyleTextureBox"
    pageName: "VdPsdLayerStyleTextureBox.qml"
    title: appTranslator.getString("IDS_LS_CHOOSE_TEXTURE", "Choose a texture")
    materialKey: "texture"
    listModel: typeof onlineTextureListModel !== "undefined" ? onlineTextureListModel : null
    itemModel: typeof onlineTextureItemModel !== "undefined" ? onlineTextureItemModel : null
}
