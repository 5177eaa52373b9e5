import QtQuick 2.15
import "../theme"

// The question about the files a sender who never scanned this computer's code offers,
// in a corner beside the work: painting goes on while it waits. One answer is for all
// the sender's waiting offers; the transfer list answers them one by one.
Rectangle {
    id: question
    objectName: "offerQuestion"
    readonly property string pageName: "transfer/VdOfferQuestion.qml"

    color: Theme.color("dialogBg")
    border.color: Theme.color("dialogBd")
    radius: Theme.px(6)

    VdLabel {
        id: title
        objectName: "offerQuestionTitle"
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(16) }
        text: Theme.tr("IDS_TRANSFER_ASK_TITLE", "Receive a file?")
        sizeKey: "font16"
        colorKey: "dialogTitle"
        font.bold: true
    }

    VdLabel {
        objectName: "offerQuestionText"
        anchors { left: parent.left; right: parent.right; top: title.bottom; bottom: buttons.top; margins: Theme.px(16) }
        // Names from outside: never taken as markup.
        text: appInstance ? appInstance.offerQuestion : ""
        textFormat: Text.PlainText
        colorKey: "dialogText"
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        verticalAlignment: Text.AlignTop
    }

    // The refusals above the answer, so that every label shows whole in the corner's width.
    Column {
        id: buttons
        anchors { right: parent.right; bottom: parent.bottom; margins: Theme.px(16) }
        spacing: Theme.px(8)

        Row {
            anchors.right: parent.right
            spacing: Theme.px(10)

            VdTextButton {
                objectName: "offerQuestionRefuseUnpaired"
                text: Theme.tr("IDS_TRANSFER_REFUSE_UNPAIRED", "Refuse all unknown senders")
                onClicked: appInstance.refuseUnpairedOffers()
            }
            VdTextButton {
                objectName: "offerQuestionRefuseSender"
                text: Theme.tr("IDS_TRANSFER_REFUSE_SENDER", "Refuse this sender")
                onClicked: appInstance.refuseSender()
            }
        }
        Row {
            anchors.right: parent.right
            spacing: Theme.px(10)

            VdTextButton {
                objectName: "offerQuestionNo"
                text: Theme.tr("IDS_BTN_NO", "No")
                onClicked: appInstance.answerQuestion(false)
            }
            VdTextButton {
                objectName: "offerQuestionYes"
                primary: true
                text: Theme.tr("IDS_BTN_YES", "Yes")
                onClicked: appInstance.answerQuestion(true)
            }
        }
    }
}
