import QtQuick 2.15
import "theme"

// One picture of the batch grid at the window's size.
Rectangle {
    id: root
    // Escape closes, as the close button does.
    focus: true
    Keys.onEscapePressed: appMainWindow.closeDialog("VdPageMoreShowOnePic.qml")
    objectName: "pageMoreShowOnePic"
    property int serial: 0

    color: Theme.color("primaryDialogMaskBgColor")

    Connections {
        target: appMainWindow
        function onCallQmlRefeshImg() { root.serial++ }
    }

    MouseArea {
        anchors.fill: parent
        onDoubleClicked: appMainWindow.closeDialog("VdPageMoreShowOnePic.qml")
    }
    Image {
        objectName: "pageMoreBigPicture"
        anchors.fill: parent
        anchors.margins: Theme.px(40)
        fillMode: Image.PreserveAspectFit
        cache: false
        source: root.serial > 0 ? "image://ShowBigPic/" + root.serial : ""
    }
    VdIconButton {
        objectName: "pageMoreBigPictureClose"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: Theme.px(8)
        iconName: "window-close"
        onClicked: appMainWindow.closeDialog("VdPageMoreShowOnePic.qml")
    }
}
