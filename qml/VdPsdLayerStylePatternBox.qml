import QtQuick 2.15
import "theme"

// Patterns for the layer styles from the online pictures or a file.
VdPsdStylePictureBox {
    objectName: "psdLayerStylePatternBox"
    pageName: "VdPsdLayerStylePatternBox.qml"
    title: Theme.tr("IDS_LS_CHOOSE_PATTERN", "Choose a pattern")
    materialKey: "background"
    listModel: typeof onlineImageListModel !== "undefined" ? onlineImageListModel : null
    itemModel: typeof onlineImageItemModel !== "undefined" ? onlineImageItemModel : null
}
