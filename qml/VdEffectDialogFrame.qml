import QtQuick 2.15
import "theme"

// The frame of an adjustment dialog hosted over the whole window: the canvas stays in
// view, the panel sits at the right, OK confirms and Cancel drops the preview.
Item {
    id: frame
    property string title: ""
    property string panelName: ""
    property bool showButtons: true
    property int panelWidth: Theme.px(340)
    // Docked: the panel fills a view of its own (the dialogs placed beside the canvas).
    property bool docked: false
    default property alias content: body.data
    signal accepted()
    signal rejected()

    // Enter confirms and Escape cancels, as the two buttons do; without the buttons Escape
    // still closes, as the close button does.
    focus: true
    Keys.onReturnPressed: {
        event.accepted = frame.showButtons
        if (frame.showButtons)
            frame.accepted()
    }
    Keys.onEnterPressed: {
        event.accepted = frame.showButtons
        if (frame.showButtons)
            frame.accepted()
    }
    Keys.onEscapePressed: frame.rejected()

    // The window below takes no clicks while the dialog is open.
    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; onWheel: wheel.accepted = true }

    Rectangle {
        id: panel
        objectName: frame.panelName
        anchors {
            right: parent.right; top: parent.top
            rightMargin: frame.docked ? 0 : Theme.px(24); topMargin: frame.docked ? 0 : Theme.px(96)
        }
        width: frame.docked ? frame.width : frame.panelWidth
        height: header.height + body.childrenRect.height + buttons.height + Theme.px(48)
        radius: Theme.px(6)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")

        MouseArea { anchors.fill: parent }

        VdLabel {
            id: header
            anchors { left: parent.left; top: parent.top; margins: Theme.px(16) }
            text: frame.title
            sizeKey: "font16"
            colorKey: "dialogTitle"
        }
        VdIconButton {
            anchors { right: parent.right; top: parent.top; margins: Theme.px(6) }
            iconName: "dialog-close"
            onClicked: frame.rejected()
        }
        Item {
            id: body
            anchors { left: parent.left; right: parent.right; top: header.bottom; margins: Theme.px(16) }
            height: childrenRect.height
        }
        Row {
            id: buttons
            visible: frame.showButtons
            height: frame.showButtons ? Theme.px(36) : 0
            anchors { right: parent.right; bottom: parent.bottom; margins: Theme.px(16) }
            spacing: Theme.px(12)
            VdTextButton {
                objectName: frame.panelName + "Cancel"
                text: Theme.tr("IDS_BTN_CANCEL", "Cancel")
                onClicked: frame.rejected()
            }
            VdTextButton {
                objectName: frame.panelName + "Ok"
                primary: true
                text: Theme.tr("IDS_BTN_CONFIRM", "OK")
                onClicked: frame.accepted()
            }
        }
    }
}
