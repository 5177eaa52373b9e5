import QtQuick 2.15
import "theme"

// A word class of the AI picture panel: a rounded caption that can be clicked.
Rectangle {
    id: chip
    property string text: ""
    signal clicked()

    width: caption.implicitWidth + Theme.px(16)
    height: Theme.px(24)
    radius: height / 2
    color: mouse.containsMouse ? Theme.color("btnDefaultHover") : Theme.color("rightToolBarHeadBgColor")
    border.color: Theme.color("objListBorderColor")

    VdLabel {
        id: caption
        anchors.centerIn: parent
        sizeKey: "font12"
        colorKey: "rightToolBarTitleColor"
        text: chip.text
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: chip.clicked()
    }
}
