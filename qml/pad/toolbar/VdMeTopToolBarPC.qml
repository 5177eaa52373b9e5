import QtQuick 2.15

// The top tool bar of the editing page.
Rectangle {
    color: "#262626"
    radius: 8

    Text {
        anchors.centerIn: parent
        color: "#d0d0d0"
        text: appMainWindow ? appMainWindow.docInfo.docWidth + " x " + appMainWindow.docInfo.docHeight : ""
    }
}
