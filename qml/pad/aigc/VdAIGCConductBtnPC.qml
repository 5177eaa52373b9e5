import QtQuick 2.15

// Starts AI generation from the editing page.
Rectangle {
    color: "#4a90e2"
    radius: width / 2

    MouseArea {
        anchors.fill: parent
        onClicked: appMainWindow.notifyClickAiPaintingBtn("aigc")
    }
}
