import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// A WeChat account that has no phone number yet binds one before its login completes. Bind
// sends the number; the service's answer logs the account in and closes the page with
// "confirm", or its reason shows under the field. Cancel or Escape closes with "cancel".
Rectangle {
    id: page
    objectName: "bindPhonePage"
    readonly property string pageName: "VdLoginBindTelDlg.qml"
    property bool waiting: false
    property string failure: ""
    // Digits, with an optional leading "+", as a phone number is written.
    readonly property bool numberValid: /^\+?[0-9]{5,20}$/.test(phone.text)

    color: Theme.color("primaryDialogMaskBgColor")

    function bind() {
        if (!page.numberValid || page.waiting)
            return
        page.failure = ""
        page.waiting = true
        appMainWindow.bindWeChatPhone(phone.text)
    }
    function finish(confirmed) {
        appMainWindow.closeDialog(page.pageName, {"modal_result": confirmed ? "confirm" : "cancel"})
    }

    Connections {
        target: appMainWindow
        function onHttpPostEnd(apiType, strReply) {
            if (apiType !== "bindPhone" || !page.waiting)
                return
            page.waiting = false
            var reply = {}
            try {
                reply = JSON.parse(strReply)
            } catch (e) {
                reply = {}
            }
            if (reply.code === 0) {
                page.finish(true)
                return
            }
            page.failure = reply.result ? reply.result
                                        : Theme.tr("IDS_BIND_PHONE_FAILED", "The number could not be bound. Try again.")
        }
    }

    Component.onCompleted: phone.forceActiveFocus()

    focus: true
    Keys.onEscapePressed: page.finish(false)
    MouseArea { anchors.fill: parent }

    Rectangle {
        objectName: "bindPhonePanel"
        anchors.centerIn: parent
        width: Theme.px(420)
        height: content.implicitHeight + Theme.px(48)
        radius: Theme.px(6)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")

        VdIconButton {
            objectName: "bindPhoneClose"
            anchors { right: parent.right; top: parent.top; margins: Theme.px(8) }
            iconName: "dialog-close"
            tip: Theme.tr("IDS_BTN_CLOSE", "Close")
            onClicked: page.finish(false)
        }

        Column {
            id: content
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(24) }
            spacing: Theme.px(14)

            VdLabel {
                text: Theme.tr("IDS_BIND_PHONE_TITLE", "Bind a phone number")
                sizeKey: "font16"
                colorKey: "dialogTitle"
                font.bold: true
            }
            VdLabel {
                width: content.width
                wrapMode: Text.WordWrap
                text: Theme.tr("IDS_BIND_PHONE_TEXT",
                               "This WeChat account has no phone number yet. Bind one to finish logging in.")
                sizeKey: "font12"
                colorKey: "dialogText"
            }
            TextField {
                id: phone
                objectName: "bindPhoneNumber"
                width: content.width
                placeholderText: Theme.tr("IDS_BIND_PHONE_NUMBER", "Phone number")
                inputMethodHints: Qt.ImhDialableCharactersOnly
                selectByMouse: true
                enabled: !page.waiting
                font.pixelSize: Theme.font("font14")
                color: Theme.color("dialogText")
                background: Rectangle {
                    color: Theme.color("textInputDialogBgColor")
                    border.color: Theme.color("dialogBd")
                    radius: Theme.px(4)
                }
                onAccepted: page.bind()
            }
            VdLabel {
                objectName: "bindPhoneFailure"
                width: content.width
                visible: page.failure !== ""
                wrapMode: Text.WordWrap
                // The service's words, never markup of its.
                textFormat: Text.PlainText
                text: page.failure
                sizeKey: "font12"
                colorKey: "dialogText"
            }
            Row {
                anchors.right: parent.right
                spacing: Theme.px(12)
                VdTextButton {
                    objectName: "bindPhoneCancel"
                    text: Theme.tr("IDS_BTN_CANCEL", "Cancel")
                    onClicked: page.finish(false)
                }
                VdTextButton {
                    objectName: "bindPhoneConfirm"
                    primary: true
                    enabled: page.numberValid && !page.waiting
                    text: Theme.tr("IDS_BIND_PHONE_CONFIRM", "Bind")
                    onClicked: page.bind()
                }
            }
        }
    }
}
