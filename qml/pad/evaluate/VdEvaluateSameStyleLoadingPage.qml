import QtQuick 2.15
import QtQuick.Controls 2.15
import "../../theme"

// Covers the evaluation pages while the service works on their request.
Rectangle {
    id: loading
    objectName: "evaluateSameStyleLoading"
    property string text: ""
    color: Theme.color("primaryDialogMaskBgColor")

    MouseArea { anchors.fill: parent }

    Column {
        anchors.centerIn: parent
        spacing: Theme.px(16)
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: loading.visible
        }
        VdLabel {
            anchors.horizontalCenter: parent.horizontalCenter
            text: loading.text
            colorKey: "whiteText"
            sizeKey: "font16"
        }
    }
}
