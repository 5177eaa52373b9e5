import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "theme"

// The watermark preview at the window's size; the batch page keeps drawing into it while
// it is open.
Rectangle {
    id: root
    objectName: "waterMarkLargePreview"

    property int serial: 0

    color: Theme.color("primaryDialogMaskBgColor")

    Connections {
        target: appMainWindow
        function onCallQmlRefeshImg() {
            root.serial++
        }
    }

    MouseArea {
        anchors.fill: parent
    }
    Image {
        objectName: "waterMarkLargeImage"
        anchors.fill: parent
        anchors.margins: Theme.px(40)
        fillMode: Image.PreserveAspectFit
        cache: false
        source: root.serial > 0 ? "image://WatermarkPreviewImage/" + root.serial : ""
    }
    ToolButton {
        objectName: "waterMarkLargeClose"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: Theme.px(8)
        icon.source: "image://icon/window-close"
        onClicked: appMainWindow.closeDialog("VdPageMoreWaterMarkPreview.qml")
    }
}
