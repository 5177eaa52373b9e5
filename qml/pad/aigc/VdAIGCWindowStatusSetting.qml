import QtQuick 2.15

// Switches the state of the right-hand AI generation window.
Rectangle {
    color: "#262626"
    radius: width / 2

    MouseArea {
        anchors.fill: parent
        onClicked: appMainWindow.changeAigcStatus("switch")
    }
}
