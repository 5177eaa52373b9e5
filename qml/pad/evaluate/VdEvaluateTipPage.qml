import QtQuick 2.15
import "../../theme"

// A yes-or-no question over the evaluation pages; the answer goes to whichever page asked,
// through the controller.
Rectangle {
    id: tip
    objectName: "evaluateTipPage"
    property string question: ""
    readonly property var controller: typeof evaluateController !== "undefined" ? evaluateController : null

    color: Theme.color("primaryDialogMaskBgColor")

    function answer(text) {
        if (tip.controller)
            tip.controller.doNotifyConfirmDialogAction(text)
    }

    MouseArea { anchors.fill: parent }

    Rectangle {
        anchors.centerIn: parent
        width: Theme.px(440)
        height: content.implicitHeight + Theme.px(48)
        radius: Theme.px(8)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")

        Column {
            id: content
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(24) }
            spacing: Theme.px(24)

            VdLabel {
                objectName: "evaluateTipQuestion"
                width: parent.width
                text: tip.question
                sizeKey: "font16"
                colorKey: "dialogText"
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: Theme.px(16)
                VdTextButton {
                    objectName: "evaluateTipNo"
                    text: Theme.tr("IDS_BTN_NO", "No")
                    onClicked: tip.answer("No")
                }
                VdTextButton {
                    objectName: "evaluateTipYes"
                    primary: true
                    text: Theme.tr("IDS_BTN_YES", "Yes")
                    onClicked: tip.answer("Yes")
                }
            }
        }
    }
}
