import QtQuick 2.15
import "theme"

// A short note that the local model has loaded.
Rectangle {
    id: note
    objectName: "localModelSuccessPage"
    readonly property string pageName: "VdAIGCLocalModelSuccess.qml"
    readonly property int showMs: 2000

    radius: Theme.px(8)
    color: Theme.color("dialogBg")
    border.color: Theme.color("dialogBd")

    VdLabel {
        objectName: "localModelSuccessText"
        anchors.centerIn: parent
        text: Theme.tr("IDS_AIGC_LOCAL_MODEL_INIT_SUCCESS", "Model Loading Completed")
        colorKey: "dialogText"
    }

    Timer {
        running: true
        interval: note.showMs
        onTriggered: appMainWindow.closeDialog(note.pageName)
    }
}
