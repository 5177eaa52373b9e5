import QtQuick 2.15

// The "frame" library.
VdMaterialPanel {
    objectName: "materialPanel_frame"
    materialKey: "frame"
    listModel: typeof frameListModel !== "undefined" ? frameListModel : null
    itemModel: typeof frameItemModel !== "undefined" ? frameItemModel : null
}
