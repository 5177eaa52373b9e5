import QtQuick 2.15
import "theme"

// The header band of the editing page: home, the open documents and the window buttons.
Rectangle {
    id: header
    objectName: "headerBar"
    color: Theme.color("moreDarkBg")

    property int currentDocument: -1

    Connections {
        target: appMainWindow
        function onCurrentDocumentChanged(index) { header.currentDocument = index }
    }

    Row {
        id: leading
        // Clear of the left tool bar's column, which the hosted bar takes from the top.
        x: Theme.px(96)
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.px(6)

        VdIconButton {
            objectName: "headerHome"
            iconName: "go-home"
            onClicked: appMainWindow.switchToHomePage()
        }

        ListView {
            id: documents
            objectName: "headerDocuments"
            anchors.verticalCenter: parent.verticalCenter
            width: header.width - leading.x - windowButtons.width - Theme.px(192)
            height: Theme.px(34)
            orientation: ListView.Horizontal
            spacing: Theme.px(4)
            clip: true
            model: documentListModel
            delegate: Rectangle {
                objectName: "headerDocument" + index
                height: documents.height
                width: caption.implicitWidth + Theme.px(28)
                radius: Theme.px(4)
                color: index === header.currentDocument ? Theme.color("layerselectedBg") : Theme.color("layermainBg")
                VdLabel {
                    id: caption
                    objectName: "headerDocumentCaption" + index
                    anchors.centerIn: parent
                    text: model.name + model.modify
                }
            }
        }
    }

    VdIconButton {
        objectName: "headerSettings"
        anchors.right: messages.left
        anchors.rightMargin: Theme.px(4)
        anchors.verticalCenter: parent.verticalCenter
        iconName: "preferences-system"
        onClicked: {
            var w = Theme.px(720)
            var h = Theme.px(640)
            appMainWindow.showDialog("VdSetup.qml", "", true, Math.floor((appMainWindow.width - w) / 2),
                                     Math.floor((appMainWindow.height - h) / 2), w, h, true)
        }
    }

    VdIconButton {
        id: messages
        objectName: "headerMessages"
        anchors.right: windowButtons.left
        anchors.rightMargin: Theme.px(12)
        anchors.verticalCenter: parent.verticalCenter
        iconName: "dialog-messages"
        onClicked: appMainWindow.showMessageInfo()
    }

    VdWindowButtons {
        id: windowButtons
        anchors.right: parent.right
        anchors.rightMargin: Theme.px(8)
        anchors.verticalCenter: parent.verticalCenter
    }
}
