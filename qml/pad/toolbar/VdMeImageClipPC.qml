import QtQuick 2.15
import "../../theme"

// The image clip bar: the picture is cropped to the frame drawn on it (Confirm) or left
// as it was (Cancel).
Rectangle {
    id: bar
    objectName: "imageClipBar"
    readonly property string pageName: "./pad/toolbar/VdMeImageClipPC.qml"
    implicitWidth: row.implicitWidth + Theme.px(24)
    radius: Theme.px(8)
    color: Theme.color("topToolBarBackgroundColor")
    border.color: Theme.color("topToolBarBorderColor")

    function finish(action) {
        appMainWindow.doImageClip(action)
        appMainWindow.closeDialog(bar.pageName)
    }

    Row {
        id: row
        anchors.left: parent.left
        anchors.leftMargin: Theme.px(12)
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.px(8)

        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: Theme.px(20)
            height: Theme.px(20)
            sourceSize: Qt.size(width, height)
            source: "image://icon/transform-crop"
        }
        VdLabel {
            anchors.verticalCenter: parent.verticalCenter
            sizeKey: "font12"
            text: Theme.tr("IDS_IMAGE_CLIP", "Clip")
        }
        VdTextButton {
            objectName: "imageClipCancel"
            anchors.verticalCenter: parent.verticalCenter
            text: Theme.tr("IDS_BTN_CANCEL", "Cancel")
            onClicked: bar.finish("cancel")
        }
        VdTextButton {
            objectName: "imageClipConfirm"
            anchors.verticalCenter: parent.verticalCenter
            primary: true
            text: Theme.tr("IDS_BTN_CONFIRM", "Confirm")
            onClicked: bar.finish("confirm")
        }
    }
}
