import QtQuick 2.15
import "theme"

// The message centre: the user's messages from the service, newest first as the model
// holds them, or a note that there are none.
Item {
    id: page
    // Escape closes, as the close button does.
    focus: true
    Keys.onEscapePressed: appMainWindow.closeDialog(page.pageName)
    objectName: "messageCentre"
    readonly property string pageName: "VdMessage.qml"
    // The host lifts the page by the header band's height.
    readonly property int lift: Theme.px(48)

    // The service's "yyyy-MM-dd hh:mm:ss" as a date of the user's locale; other text as it came.
    function dateText(stamp) {
        if (!stamp)
            return ""
        var when = Date.fromLocaleString(Qt.locale("C"), String(stamp), "yyyy-MM-dd hh:mm:ss")
        return isNaN(when.getTime()) ? String(stamp) : when.toLocaleDateString(Qt.locale(), Locale.ShortFormat)
    }

    // The page below takes no clicks while the centre is open.
    MouseArea { anchors.fill: parent }

    Rectangle {
        objectName: "messageCentrePanel"
        anchors { right: parent.right; top: parent.top; bottom: parent.bottom; topMargin: page.lift * 2 }
        width: Theme.px(400)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")

        MouseArea { anchors.fill: parent }

        VdLabel {
            id: title
            anchors { left: parent.left; top: parent.top; margins: Theme.px(16) }
            text: Theme.tr("IDS_MESSAGE_CENTER", "Messages")
            sizeKey: "font16"
            colorKey: "dialogTitle"
        }

        VdIconButton {
            objectName: "messageCentreClose"
            anchors { right: parent.right; top: parent.top; margins: Theme.px(8) }
            iconName: "dialog-close"
            onClicked: appMainWindow.closeDialog(page.pageName)
        }

        ListView {
            id: list
            objectName: "messageCentreList"
            anchors { left: parent.left; right: parent.right; top: title.bottom; bottom: parent.bottom; margins: Theme.px(16) }
            clip: true
            spacing: Theme.px(8)
            model: typeof userMessageModel !== "undefined" ? userMessageModel : null
            // A row is the service's text: never read as markup. A click marks it read.
            delegate: Item {
                objectName: "messageCentreRow" + index
                width: list.width
                height: texts.implicitHeight
                Column {
                    id: texts
                    width: parent.width
                    VdLabel {
                        objectName: "messageCentreTitle" + index
                        width: parent.width
                        text: model.title || ""
                        textFormat: Text.PlainText
                        colorKey: "dialogText"
                        // Unread ones stand out until they are opened.
                        font.bold: model.status === 0
                    }
                    VdLabel {
                        width: parent.width
                        text: model.describtion || ""
                        textFormat: Text.PlainText
                        colorKey: "dialogTitle"
                        wrapMode: Text.Wrap
                        elide: Text.ElideNone
                    }
                    VdLabel {
                        objectName: "messageCentreDate" + index
                        width: parent.width
                        text: page.dateText(model.createtime)
                        textFormat: Text.PlainText
                        colorKey: "dialogTitle"
                        sizeKey: "font12"
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        appInstance.viewUserMessage(model.id)
                        userMessageModel.setItemValue(index, "status", 1)
                    }
                }
            }
        }

        VdLabel {
            objectName: "messageCentreEmpty"
            anchors.centerIn: parent
            visible: list.count === 0
            text: Theme.tr("IDS_NO_MESSAGE", "No messages yet")
            colorKey: "lightText"
        }
    }
}
