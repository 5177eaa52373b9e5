import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// Covers the canvas while the local service loads its model; hands over to the
// completion note once it answers.
Rectangle {
    id: page
    objectName: "localModelLoadingPage"
    readonly property string pageName: "VdAIGCLocalModelLoading.qml"
    readonly property int pollMs: 200
    readonly property int noteWidth: 203
    readonly property int noteHeight: 56
    readonly property int noteBottomGap: 126

    color: Theme.color("primaryDialogMaskBgColor")

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
    }

    Timer {
        interval: page.pollMs
        repeat: true
        running: page.visible
        onTriggered: {
            if (!localModelController || !localModelController.modelIsReady())
                return
            var w = Theme.px(page.noteWidth)
            var h = Theme.px(page.noteHeight)
            appMainWindow.showDialog("VdAIGCLocalModelSuccess.qml", "", false,
                                     Math.floor((appMainWindow.width - w) / 2),
                                     appMainWindow.height - Theme.px(page.noteBottomGap) - h, w, h, true)
            appMainWindow.closeDialog(page.pageName)
        }
    }

    Rectangle {
        anchors.centerIn: parent
        width: Theme.px(320)
        height: Theme.px(180)
        radius: Theme.px(8)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")

        VdIconButton {
            objectName: "localModelLoadingClose"
            anchors { right: parent.right; top: parent.top; margins: Theme.px(6) }
            iconName: "window-close"
            onClicked: page.visible = false
        }
        BusyIndicator {
            anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: Theme.px(36) }
            width: Theme.px(56)
            height: Theme.px(56)
            running: page.visible
        }
        VdLabel {
            objectName: "localModelLoadingText"
            anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: Theme.px(32) }
            text: Theme.tr("IDS_AIGC_LOCAL_MODEL_LOADING_LAB", "Model loading")
            sizeKey: "font16"
            colorKey: "dialogText"
        }
    }
}
