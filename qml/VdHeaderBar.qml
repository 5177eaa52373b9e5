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
            width: header.width - leading.x - windowButtons.width - fileCommands.width - Theme.px(192)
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

    // The file commands: save, save under a new name or kind, export the page as a picture.
    Row {
        id: fileCommands
        objectName: "headerFileMenu"
        anchors.right: messages.left
        anchors.rightMargin: Theme.px(12)
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.px(2)
        visible: header.currentDocument >= 0

        VdIconButton {
            objectName: "headerFileSave"
            iconName: "document-save"
            tip: appTranslator.getString("IDS_FILE_SAVE", "Save")
            onClicked: appMainWindow.doSaveDocument()
        }
        VdIconButton {
            objectName: "headerFileSaveAs"
            iconName: "document-save-as"
            tip: appTranslator.getString("IDS_FILE_SAVE_AS", "Save as")
            onClicked: appMainWindow.doSaveAsDocument()
        }
        VdIconButton {
            objectName: "headerFileExportPage"
            iconName: "document-export"
            tip: appTranslator.getString("IDS_EXPORT_PAGE_AS_PICTURE", "Export page as picture…")
            onClicked: appMainWindow.doMenuSaveCanvasAsImageFile()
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
