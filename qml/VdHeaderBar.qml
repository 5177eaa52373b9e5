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
        // Ctrl+O, the command line and a second instance's files arrive here.
        function onMenuFileOpenDocumet(filePath) { appMainWindow.openDocument(filePath) }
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

        VdIconButton {
            objectName: "headerOpen"
            iconName: "document-open"
            text: appTranslator.getString("IDS_HEADER_OPEN", "Open…")
            onClicked: appMainWindow.openDocument("")
        }

        ListView {
            id: documents
            objectName: "headerDocuments"
            anchors.verticalCenter: parent.verticalCenter
            width: header.width - leading.x - x - windowButtons.width - fileCommands.width - showCommands.width - Theme.px(248)
            height: Theme.px(34)
            orientation: ListView.Horizontal
            spacing: Theme.px(4)
            clip: true
            model: documentListModel
            delegate: Rectangle {
                id: row
                objectName: "headerDocument" + index
                height: documents.height
                width: caption.implicitWidth + closeButton.width + Theme.px(24)
                radius: Theme.px(4)
                color: index === header.currentDocument ? Theme.color("layerselectedBg") : Theme.color("layermainBg")
                MouseArea {
                    anchors.fill: parent
                    onClicked: appMainWindow.switchDocument(index)
                }
                VdLabel {
                    id: caption
                    objectName: "headerDocumentCaption" + index
                    anchors.left: parent.left
                    anchors.leftMargin: Theme.px(12)
                    anchors.verticalCenter: parent.verticalCenter
                    text: model.name + model.modify
                }
                VdIconButton {
                    id: closeButton
                    objectName: "headerDocumentClose" + index
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.px(4)
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: Theme.px(24)
                    implicitHeight: Theme.px(24)
                    iconSize: Theme.px(14)
                    iconName: "window-close"
                    onClicked: appMainWindow.closeDocument(index)
                }
            }
        }
    }

    // The file commands: save, save under a new name or kind, export the page as a picture.
    Row {
        id: fileCommands
        objectName: "headerFileMenu"
        anchors.right: settingsButton.left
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
        VdIconButton {
            objectName: "headerFilePrint"
            iconName: "document-print"
            tip: appTranslator.getString("IDS_FILE_PRINT", "Print…")
            onClicked: appMainWindow.doMenuprintFile()
        }
        VdIconButton {
            objectName: "headerShare"
            visible: appSetting ? appSetting.isOnlineMode() : false
            iconName: "document-share"
            tip: appTranslator.getString("IDS_SHARE_TITLE", "Share")
            onClicked: appMainWindow.share()
        }
        VdIconButton {
            objectName: "headerCloudPrint"
            visible: appSetting ? appSetting.isOnlineMode() : false
            iconName: "document-print-direct"
            tip: appTranslator.getString("IDS_SHORTCUTS_CLOUD_PRINT", "Cloud print")
            onClicked: appMainWindow.showCloudPrintingDialog()
        }
        VdIconButton {
            objectName: "headerCloudSpace"
            visible: appSetting ? appSetting.isOnlineMode() : false
            iconName: "folder-cloud"
            tip: appTranslator.getString("IDS_HOME_CLOUD_SPACE", "Cloud space")
            onClicked: appMainWindow.showCloudSpaceDialog(true, 0)
        }
        VdIconButton {
            objectName: "headerUpload"
            visible: appSetting ? appSetting.isOnlineMode() : false
            iconName: "cloud-upload"
            tip: appTranslator.getString("IDS_UPLOAD_TITLE", "Upload to album")
            onClicked: appMainWindow.upload()
        }
    }

    // The show of the document's pages, and its recording as a video.
    Row {
        id: showCommands
        anchors.right: fileCommands.left
        anchors.rightMargin: Theme.px(8)
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.px(2)
        visible: header.currentDocument >= 0

        VdIconButton {
            objectName: "headerPresent"
            iconName: "media-playback-start"
            tip: appTranslator.getString("IDS_PRESENTATION", "Present")
            onClicked: appMainWindow.setupPresentation()
        }
        VdIconButton {
            objectName: "headerExportVideo"
            iconName: "media-record"
            tip: appTranslator.getString("IDS_EXPORT_VIDEO_ENTRY", "Export video")
            visible: appMainWindow.supportVideoExport
            onClicked: appMainWindow.setupVideoExport()
        }
    }

    VdIconButton {
        id: settingsButton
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
