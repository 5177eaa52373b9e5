import QtQuick 2.15
import "../../theme"

// Opens and closes the AI generation bar over the bottom of the canvas.
Rectangle {
    id: button
    objectName: "aigcConductButton"
    property bool barShown: false

    color: mouse.containsMouse || barShown ? Theme.color("btnPrimaryHover") : Theme.color("btnPrimaryNormal")
    radius: width / 2

    function toggle() {
        if (padController.isAiDialogShown()) {
            padController.closeAiDialog()
        } else {
            padController.setAIInkVaneAvailable(true)
            padController.showAiDialog()
        }
        button.barShown = padController.isAiDialogShown()
    }

    Image {
        anchors.centerIn: parent
        source: Theme.icon("tools-wizard")
        sourceSize: Qt.size(Theme.px(28), Theme.px(28))
        width: Theme.px(28)
        height: Theme.px(28)
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.toggle()
    }
}
