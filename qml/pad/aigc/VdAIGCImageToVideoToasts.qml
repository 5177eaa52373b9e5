import QtQuick 2.15
import "../../theme"

// Announces a finished video over the window and closes itself.
Rectangle {
    id: toast
    objectName: "aigcVideoToast"
    readonly property string pageName: "./pad/aigc/VdAIGCImageToVideoToasts.qml"
    readonly property int shownMs: 3000

    color: Theme.color("dialogBg")
    border.color: Theme.color("dialogBd")
    radius: Theme.px(6)

    Row {
        anchors.centerIn: parent
        spacing: Theme.px(8)
        Image {
            anchors.verticalCenter: parent.verticalCenter
            source: Theme.icon("dialog-ok-apply")
            sourceSize: Qt.size(Theme.px(20), Theme.px(20))
            width: Theme.px(20)
            height: Theme.px(20)
        }
        VdLabel {
            objectName: "aigcVideoToastText"
            anchors.verticalCenter: parent.verticalCenter
            colorKey: "dialogText"
            text: Theme.tr("IDS_AIGC_VIDEO_READY", "Video ready")
        }
    }

    Timer {
        interval: toast.shownMs
        running: true
        onTriggered: appMainWindow.closeDialog(toast.pageName)
    }
}
