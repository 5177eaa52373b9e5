import QtQuick 2.15
import "theme"

// The selected animated portrait's frames: the animation type, the frame list with
// thumbnails (drag a frame to move it), New, New from file and Export. While a frame is
// open as its own document, Done writes it back and returns to the portrait.
Item {
    id: portraitPanel
    objectName: "animatedPortraitPanel"

    property int currentDocument: -1
    readonly property var frames: appMainWindow.animatedPortraitList

    Connections {
        target: appMainWindow
        function onCurrentDocumentChanged(index) { portraitPanel.currentDocument = index }
    }

    VdAnimatedTypePanel {
        id: typePanel
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
    }

    Row {
        id: commands
        anchors.left: parent.left
        anchors.top: typePanel.bottom
        anchors.topMargin: Theme.px(10)
        spacing: Theme.px(6)
        VdIconButton {
            objectName: "portraitNew"
            iconName: "list-add"
            text: Theme.tr("IDS_VP_NEW", "New")
            onClicked: appMainWindow.newAnimatedPortrait()
        }
        VdIconButton {
            objectName: "portraitNewFromFile"
            iconName: "document-open"
            text: Theme.tr("IDS_VP_NEW_FROM_FILE", "From file…")
            onClicked: appMainWindow.newAnimatedPortraitFromFile()
        }
        VdIconButton {
            objectName: "portraitExport"
            iconName: "document-export"
            text: Theme.tr("IDS_VP_EXPORT", "Export GIF…")
            onClicked: appMainWindow.exportAnimatedPortrait()
        }
    }

    VdLabel {
        id: title
        anchors.left: parent.left
        anchors.top: commands.bottom
        anchors.topMargin: Theme.px(10)
        colorKey: "rightToolBarTitleColor"
        sizeKey: "font13"
        text: Theme.tr("IDS_VP_FRAMES", "Frames") + " (" + portraitPanel.frames.length + ")"
    }

    ListView {
        id: frameList
        objectName: "portraitFrameList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: title.bottom
        anchors.topMargin: Theme.px(6)
        anchors.bottom: doneButton.visible ? doneButton.top : parent.bottom
        anchors.bottomMargin: Theme.px(8)
        clip: true
        spacing: Theme.px(4)
        model: portraitPanel.frames
        delegate: VdAnimatedPortraitItem {
            width: frameList.width
            itemIndex: index
            entry: modelData
            list: frameList
            count: portraitPanel.frames.length
        }
    }

    VdTextButton {
        id: doneButton
        objectName: "portraitDone"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        primary: true
        visible: appMainWindow.isVPEditing
        text: Theme.tr("IDS_VP_DONE", "Done")
        onClicked: {
            // Saving writes the frame back; closing its document ends the editing and
            // returns to the portrait's document.
            appMainWindow.doSaveDocument()
            if (portraitPanel.currentDocument >= 0)
                appMainWindow.closeDocument(portraitPanel.currentDocument, false)
            appMainWindow.isVPEditing = false
        }
    }
}
