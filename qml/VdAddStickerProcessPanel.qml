import QtQuick 2.15

// The "sticker" library.
VdMaterialPanel {
    objectName: "materialPanel_sticker"
    materialKey: "sticker"
    listModel: typeof stickerListModel !== "undefined" ? stickerListModel : null
    itemModel: typeof stickerItemModel !== "undefined" ? stickerItemModel : null
}
