import QtQuick 2.15
import "../../theme"

// Switches the AI generation workspace between the canvas beside the pictures (split),
// the pictures alone (list) and the canvas alone.
Rectangle {
    id: button
    objectName: "aigcWindowStatus"
    readonly property var statuses: ["split", "list", "canvas"]
    property int current: 2

    color: mouse.containsMouse ? Theme.color("btnDefaultHover") : Theme.color("bottomToolBarBackgroundColor")
    radius: width / 2

    Image {
        anchors.centerIn: parent
        source: Theme.icon(button.statuses[button.current] === "split" ? "view-split-left-right"
                           : (button.statuses[button.current] === "list" ? "view-list-icons" : "view-preview"))
        sourceSize: Qt.size(Theme.px(26), Theme.px(26))
        width: Theme.px(26)
        height: Theme.px(26)
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            button.current = (button.current + 1) % button.statuses.length
            appMainWindow.changeAigcStatus(button.statuses[button.current])
        }
    }
}
