import QtQuick 2.15
import "theme"

// The QML message box: title, text, "No" for a yes/no question and the confirm button;
// a toast closes itself. The answer goes to this box's asker alone through messageboxDoModal;
// each box gets a page of its own.
Rectangle {
    id: dialog
    objectName: "messageDialog"
    readonly property string pageName: "VdMessageDialog.qml"
    readonly property int toastMs: 2000
    property var param: appMainWindow.getMessageboxParam()

    color: Theme.color("dialogBg")
    border.color: Theme.color("dialogBd")
    radius: Theme.px(6)

    // The answer first: closed before it, the box counts as closed without one.
    function answer(result, modalResult) {
        appMainWindow.messageboxDoModal(result)
        appMainWindow.closeDialog(pageName, {"modal_result": modalResult})
    }

    // Escape answers as the button that dismisses: No for a question, else the only button.
    focus: true
    Keys.onEscapePressed: {
        if (dialog.param.type === "yes_no")
            dialog.answer("no", "cancel")
        else if (dialog.param.type === "toast")
            appMainWindow.closeDialog(dialog.pageName)
        else
            dialog.answer("yes", "confirm")
    }

    VdLabel {
        id: title
        objectName: "messageDialogTitle"
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(20) }
        text: dialog.param.title || ""
        sizeKey: "font16"
        colorKey: "dialogTitle"
        font.bold: true
    }

    VdLabel {
        objectName: "messageDialogText"
        anchors { left: parent.left; right: parent.right; top: title.bottom; bottom: buttons.top; margins: Theme.px(20) }
        text: dialog.param.text || ""
        textFormat: dialog.param.plain ? Text.PlainText : Text.AutoText
        colorKey: "dialogText"
        wrapMode: Text.Wrap
        elide: Text.ElideNone
        verticalAlignment: Text.AlignTop
    }

    Row {
        id: buttons
        anchors { right: parent.right; bottom: parent.bottom; margins: Theme.px(20) }
        spacing: Theme.px(12)
        visible: dialog.param.type !== "toast"

        VdTextButton {
            objectName: "messageDialogNo"
            visible: dialog.param.type === "yes_no"
            text: Theme.tr("IDS_BTN_NO", "No")
            onClicked: dialog.answer("no", "cancel")
        }
        VdTextButton {
            objectName: "messageDialogConfirm"
            primary: true
            text: dialog.param.confirm || ""
            onClicked: dialog.answer("yes", "confirm")
        }
    }

    Timer {
        running: dialog.param.type === "toast"
        interval: dialog.toastMs
        onTriggered: appMainWindow.closeDialog(dialog.pageName)
    }
}
