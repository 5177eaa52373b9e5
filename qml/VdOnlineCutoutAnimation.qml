import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// Covers the window while an online image job runs: it closes when the window reports
// the job's end, or after 45 seconds when no answer came.
Rectangle {
    id: page
    objectName: "onlineCutoutAnimation"
    readonly property string pageName: "VdOnlineCutoutAnimation.qml"
    readonly property int jobEnded: 100
    readonly property int giveUpMs: 45000
    color: Qt.rgba(0, 0, 0, 0.35)

    function close() { appMainWindow.closeDialog(page.pageName, {"modal_result": "cancel"}) }

    // The window below takes no clicks while the job runs.
    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; onWheel: wheel.accepted = true }

    Connections {
        target: appMainWindow
        function onImageRecChanged(progress) { if (progress === page.jobEnded) page.close() }
        function onSettingPageChanged(pageString) {
            if (pageString.indexOf("pageName=" + page.pageName) === 0)
                giveUp.restart()
        }
    }
    Timer {
        id: giveUp
        interval: page.giveUpMs
        running: true
        onTriggered: page.close()
    }

    Rectangle {
        anchors.centerIn: parent
        width: Theme.px(220)
        height: Theme.px(140)
        radius: Theme.px(8)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")
        Column {
            anchors.centerIn: parent
            spacing: Theme.px(12)
            BusyIndicator {
                objectName: "onlineBusy"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Theme.px(48)
                height: Theme.px(48)
                running: page.visible
            }
            VdLabel {
                anchors.horizontalCenter: parent.horizontalCenter
                colorKey: "dialogTitle"
                text: Theme.tr("IDS_ONLINE_PROCESSING", "Processing online…")
            }
        }
    }
}
