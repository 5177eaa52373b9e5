import QtQuick 2.15
import "theme"

// A strip of material-type buttons: each shows an icon and a caption and picks its type.
// Entries: {"type", "id", "text", "icon", "shown"}; an entry with "shown" false is left out.
Flow {
    id: bar
    property var types: []
    property string current: ""
    property bool vertical: false
    property int buttonWidth: vertical ? Theme.px(45) : 0
    signal picked(string type)

    flow: vertical ? Flow.TopToBottom : Flow.LeftToRight
    spacing: vertical ? Theme.px(10) : Theme.px(4)

    Repeater {
        model: bar.types
        delegate: Rectangle {
            objectName: "materialType_" + modelData.type
            visible: modelData.shown !== false
            width: bar.vertical ? bar.buttonWidth : label.implicitWidth + Theme.px(14) + (icon.visible ? icon.width + Theme.px(4) : 0)
            height: bar.vertical ? Theme.px(64) : Theme.px(26)
            radius: bar.vertical ? Theme.px(6) : Theme.px(13)
            color: bar.current === modelData.type ? Theme.color("primarySelectedColor")
                                                  : Theme.color("rightToolBarHeadBgColor")
            Image {
                id: icon
                visible: !!modelData.icon
                source: visible ? Theme.icon(modelData.icon) : ""
                sourceSize: Qt.size(Theme.px(bar.vertical ? 24 : 14), Theme.px(bar.vertical ? 24 : 14))
                x: bar.vertical ? (parent.width - width) / 2 : Theme.px(7)
                y: bar.vertical ? Theme.px(8) : (parent.height - height) / 2
            }
            VdLabel {
                id: label
                sizeKey: bar.vertical ? "font10" : "font12"
                colorKey: "rightToolBarTitleColor"
                text: Theme.tr(modelData.id, modelData.text)
                width: bar.vertical ? parent.width : implicitWidth
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                x: bar.vertical ? 0 : (icon.visible ? icon.x + icon.width + Theme.px(4) : Theme.px(7))
                y: bar.vertical ? parent.height - height - Theme.px(6) : (parent.height - height) / 2
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    bar.current = modelData.type
                    bar.picked(modelData.type)
                }
            }
        }
    }
}
