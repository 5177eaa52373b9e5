import QtQuick 2.15
import "theme"

// A large entry of the home page: an icon over its caption.
Rectangle {
    id: tile
    property string iconName: ""
    property string text: ""
    signal clicked()

    width: Theme.px(200)
    height: Theme.px(140)
    radius: Theme.px(10)
    color: mouse.pressed ? Theme.color("homePageNewBtnPressedColor")
                         : (mouse.containsMouse ? Theme.color("btnDefaultHover") : Theme.color("homePageNewBtnColor"))
    // Reached by Tab too: the focused tile is framed and Return or Space opens it.
    activeFocusOnTab: true
    border.color: activeFocus ? Theme.color("btnPrimaryNormal") : Theme.color("mainBd")
    border.width: activeFocus ? Theme.px(3) : 1
    Keys.onReturnPressed: tile.clicked()
    Keys.onEnterPressed: tile.clicked()
    Keys.onSpacePressed: tile.clicked()

    Column {
        anchors.centerIn: parent
        spacing: Theme.px(12)
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: Theme.icon(tile.iconName)
            sourceSize: Qt.size(Theme.px(48), Theme.px(48))
            width: Theme.px(48)
            height: Theme.px(48)
        }
        VdLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            sizeKey: "font16"
            colorKey: "homePageFontColor"
            text: tile.text
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: tile.clicked()
    }
}
