import QtQuick 2.15
import "../theme"
import "../theme/PageString.js" as PageString
import ".."

// The sheet that rises over the window's foot to take a picture for the selected picture
// object: the pictures of the local folder, or any file through its first cell. The pick replaces the picture in
// its place and size, and the window closes the sheet.
Item {
    id: sheet
    objectName: "addPhotoSheet"
    readonly property string pageName: "./pad/VdMeAddPhotoImageBtoomSheetPC.qml"
    property string opType: "replace"

    function close() { appMainWindow.closeDialog(sheet.pageName) }
    function use(path) {
        if (path !== "")
            appMainWindow.replaceObjectImage(path)
    }

    // Escape is the sheet's wherever it was opened from (the canvas menu hands the keyboard
    // over as it closes): its items take the keys once it shows.
    focus: true
    Component.onCompleted: forceActiveFocus()
    Keys.onEscapePressed: sheet.close()

    Connections {
        target: appMainWindow
        function onSettingPageChanged(pageData) {
            if (PageString.isFor(pageData, sheet.pageName))
                sheet.opType = PageString.value(pageData, "opType") || "replace"
        }
    }

    // A click beside the sheet puts it away.
    Rectangle {
        objectName: "addPhotoSheetShade"
        anchors.fill: parent
        color: Theme.color("primaryDialogMaskBgColor")
        MouseArea { anchors.fill: parent; onClicked: sheet.close() }
    }

    Rectangle {
        id: panel
        objectName: "addPhotoSheetPanel"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: Math.min(parent.height - Theme.px(80), Theme.px(420))
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")

        // Clicks on the sheet stay on it.
        MouseArea { anchors.fill: parent }

        VdLabel {
            id: title
            anchors { left: parent.left; top: parent.top; margins: Theme.px(16) }
            text: Theme.tr("IDS_IMAGE_replaceImg", "Replace picture")
            sizeKey: "font16"
            colorKey: "dialogTitle"
        }
        VdIconButton {
            id: closeButton
            objectName: "addPhotoSheetClose"
            anchors { right: parent.right; top: parent.top; margins: Theme.px(8) }
            iconName: "dialog-close"
            tip: Theme.tr("IDS_BTN_CLOSE", "Close")
            onClicked: sheet.close()
        }
        VdLocalPicPage {
            objectName: "addPhotoSheetPictures"
            anchors { left: parent.left; right: parent.right; top: closeButton.bottom; bottom: parent.bottom
                      margins: Theme.px(8) }
            role: "pick"
            cellName: "addPhotoSheetPic_"
            columns: Math.max(3, Math.floor(width / Theme.px(150)))
            onPicked: sheet.use(path)
        }
    }
}
