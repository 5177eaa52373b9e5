import QtQuick 2.15

// The "magic" library.
VdMaterialPanel {
    objectName: "materialPanel_magic"
    materialKey: "magic"
    listModel: typeof magicListModel !== "undefined" ? magicListModel : null
    itemModel: typeof magicItemModel !== "undefined" ? magicItemModel : null
}
