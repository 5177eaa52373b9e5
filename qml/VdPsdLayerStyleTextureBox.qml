import QtQuick 2.15
import "theme"

// Textures for the layer styles from the online textures or a file.
VdPsdStylePictureBox {
    objectName: "psdLayerStyleTextureBox"
    pageName: "VdPsdLayerStyleTextureBox.qml"
    title: Theme.tr("IDS_LS_CHOOSE_TEXTURE", "Choose a texture")
    materialKey: "texture"
    listModel: typeof onlineTextureListModel !== "undefined" ? onlineTextureListModel : null
    itemModel: typeof onlineTextureItemModel !== "undefined" ? onlineTextureItemModel : null
}
