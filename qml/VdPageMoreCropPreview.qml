import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "theme"

// The current batch picture at the window's size, with the crop frame on it.
Rectangle {
    id: root
    objectName: "cropLargePreviewPage"

    property int serial: 0
    // The kept rectangle in the picture's pixels.
    property rect area: Qt.rect(0, 0, 0, 0)

    color: Theme.color("primaryDialogMaskBgColor")

    Connections {
        target: appMainWindow
        function onCallQmlRefeshImg() {
            root.serial++
        }
        function onNotifyCropPreviewParas(x, y, w, h, type) {
            root.area = Qt.rect(x, y, w, h)
        }
    }

    MouseArea {
        anchors.fill: parent
    }
    Image {
        id: picture
        objectName: "cropLargeImage"
        anchors.fill: parent
        anchors.margins: Theme.px(40)
        fillMode: Image.PreserveAspectFit
        cache: false
        source: root.serial > 0 ? "image://CropPreviewImage/" + root.serial : ""
    }
    Rectangle {
        objectName: "cropLargeFrame"
        readonly property real scale: picture.implicitWidth > 0 ? picture.paintedWidth / picture.implicitWidth : 0
        visible: scale > 0
        x: picture.x + (picture.width - picture.paintedWidth) / 2 + root.area.x * scale
        y: picture.y + (picture.height - picture.paintedHeight) / 2 + root.area.y * scale
        width: root.area.width * scale
        height: root.area.height * scale
        // Light over dark, so the frame shows on any picture.
        color: "transparent"
        border.color: Theme.color("whiteText")
        border.width: 2
        Rectangle {
            anchors.fill: parent
            anchors.margins: 2
            color: "transparent"
            border.color: Theme.color("blackText")
            border.width: 1
        }
    }
    ToolButton {
        objectName: "cropLargeClose"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: Theme.px(8)
        icon.source: "image://icon/window-close"
        onClicked: appMainWindow.closeDialog("VdPageMoreCropPreview.qml")
    }
}
