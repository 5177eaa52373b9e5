import QtQuick 2.15
import "../../theme"

// Shown while the speech button is held: the microphone listens, and the text says what
// letting go does, stop and keep the words or cancel.
Rectangle {
    id: page
    objectName: "aigcSpeechDialog"
    readonly property string pageName: "./pad/aigc/VdAIGCSpeechRecognitionDialog.qml"
    property bool cancelMode: false
    color: Theme.color("primaryDialogMaskBgColor")

    Connections {
        target: typeof appMainWindow !== "undefined" ? appMainWindow : null
        function onUpdateSpeechStatus(isCancel) { page.cancelMode = isCancel }
    }

    Rectangle {
        id: panel
        anchors.centerIn: parent
        width: Theme.px(280)
        height: Theme.px(200)
        radius: Theme.px(12)
        color: Theme.color("dialogBg")
        border.color: page.cancelMode ? Theme.color("btnWarningNormal") : Theme.color("dialogBd")

        Rectangle {
            id: badge
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: Theme.px(28)
            width: Theme.px(88)
            height: width
            radius: width / 2
            color: page.cancelMode ? Theme.color("btnWarningNormal") : Theme.color("btnPrimaryNormal")
            Image {
                anchors.centerIn: parent
                source: Theme.icon(page.cancelMode ? "edit-delete" : "audio-input-microphone")
                sourceSize: Qt.size(Theme.px(44), Theme.px(44))
                width: Theme.px(44)
                height: Theme.px(44)
            }
        }

        VdLabel {
            objectName: "aigcSpeechStatus"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: badge.bottom
            anchors.topMargin: Theme.px(22)
            width: parent.width - Theme.px(24)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            sizeKey: "font14"
            colorKey: "dialogText"
            text: page.cancelMode ? Theme.tr("IDS_SPEECH_STATUS_CANCEL", "Release to cancel recording")
                                  : Theme.tr("IDS_SPEECH_STATUS_STOP", "Release to stop recording")
        }
    }
}
