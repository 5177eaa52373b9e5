import QtQuick 2.15
import QtQuick.Controls 2.15
import "../theme"
import "../theme/PageString.js" as PageString

// Typing a new text at the bottom of the window: every change previews on the page, the
// button confirms, a tap outside the edit area cancels; the page closes itself after both.
Rectangle {
    id: page
    objectName: "textInputDialog"
    readonly property string pageName: "./pad/VdMeTextInputDialog.qml"
    property int objType: 7
    property bool loading: false
    color: "transparent"

    function finish(action) {
        padController.inputDialogResultSignal(page.objType, field.text, action)
        appMainWindow.closeDialog(page.pageName)
    }

    Connections {
        target: appMainWindow
        function onSettingPageChanged(pageData) {
            if (!PageString.isFor(pageData, page.pageName))
                return
            page.loading = true
            page.objType = parseInt(PageString.value(pageData, "objType")) || 7
            field.text = PageString.value(pageData, "defaultText")
            page.loading = false
            field.forceActiveFocus()
        }
    }

    MouseArea {
        objectName: "textInputOutside"
        anchors.fill: parent
        onClicked: page.finish("cancel")
    }

    Rectangle {
        objectName: "textInputBar"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: Theme.px(64)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")

        // Taps on the bar stay out of the cancelling area behind it.
        MouseArea { anchors.fill: parent }

        Rectangle {
            anchors { left: parent.left; right: confirm.left; verticalCenter: parent.verticalCenter; margins: Theme.px(12) }
            height: Theme.px(40)
            radius: Theme.px(4)
            color: Theme.color("inputDlgInputBgColor")
            border.width: 1
            border.color: Theme.color("inputBorderColor")
            TextInput {
                id: field
                objectName: "textInputField"
                anchors.fill: parent
                anchors.leftMargin: Theme.px(8)
                anchors.rightMargin: Theme.px(8)
                verticalAlignment: TextInput.AlignVCenter
                selectByMouse: true
                clip: true
                color: Theme.color("mainText")
                font.pixelSize: Theme.font("font14")
                onTextChanged: if (!page.loading) padController.inputDialogResultSignal(page.objType, text, "preview")
                onAccepted: page.finish("confirm")
            }
        }

        VdTextButton {
            id: confirm
            objectName: "textInputConfirm"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter; rightMargin: Theme.px(12) }
            primary: true
            text: Theme.tr("IDS_BTN_CONFIRM", "confirm")
            onClicked: page.finish("confirm")
        }
    }
}
