import QtQuick 2.15
import "theme"
import "SmartBeautyTools.js" as Tools

// Smart beauty in the right column: the eighteen face tools; each opens the dialog on
// the selected picture.
Flickable {
    id: panel
    objectName: "smartBeautyPanel"
    contentHeight: content.height
    clip: true
    signal back()

    Column {
        id: content
        width: panel.width
        spacing: Theme.px(8)
        Row {
            spacing: Theme.px(6)
            VdIconButton {
                objectName: "smartBeautyBack"
                iconName: "go-previous"
                iconSize: Theme.px(18)
                tip: Theme.tr("IDS_BTN_BACK", "Back")
                onClicked: panel.back()
            }
            VdLabel {
                anchors.verticalCenter: parent.verticalCenter
                colorKey: "rightToolBarTitleColor"
                text: Theme.tr("IDS_ONLINE_SMART_BEAUTY", "Smart beauty")
            }
        }
        // One a row: the longer names need the column's width.
        Column {
            width: panel.width
            Repeater {
                model: Tools.tools
                delegate: VdIconButton {
                    objectName: "smartBeautyTool_" + modelData.id
                    width: panel.width
                    iconName: modelData.icon
                    iconSize: Theme.px(18)
                    text: Theme.tr(modelData.textId, modelData.text)
                    onClicked: appMainWindow.doOpenSmartBeautyWindow(modelData.id)
                }
            }
        }
    }
}
