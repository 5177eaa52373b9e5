import QtQuick 2.15
import "theme"
import "theme/PageString.js" as PageString

// The picker the layer-style dialog opens for a pattern: one material library and the
// user's own picture files. The pick goes to the style that asked (the window's texture
// operation type), which then closes the picker.
Item {
    id: box
    property string pageName: ""
    property string title: ""
    property string materialKey: ""
    property var listModel: null
    property var itemModel: null
    property string opType: appMainWindow.getTextureOpType()

    function close() { appMainWindow.closeDialog(box.pageName) }

    focus: true
    Keys.onEscapePressed: box.close()

    Connections {
        target: appMainWindow
        function onSettingPageChanged(pageData) {
            if (PageString.isFor(pageData, box.pageName))
                box.opType = appMainWindow.getTextureOpType()
        }
        function onNotifyPsdStyleTextureChanged(opType, path) {
            if (opType === box.opType)
                box.close()
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: Theme.px(6)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")

        MouseArea { anchors.fill: parent }

        VdLabel {
            id: header
            anchors { left: parent.left; top: parent.top; margins: Theme.px(16) }
            text: box.title
            sizeKey: "font16"
            colorKey: "dialogTitle"
        }
        VdIconButton {
            objectName: "psdStylePictureClose"
            anchors { right: parent.right; top: parent.top; margins: Theme.px(6) }
            iconName: "dialog-close"
            onClicked: box.close()
        }
        // The library in the colours of the Materials column, where its texts are made to be read.
        Rectangle {
            id: libraryBack
            anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: fileButton.top
                      margins: Theme.px(10) }
            radius: Theme.px(4)
            color: Theme.color("rightToolBarItemBgColor")
        }
        VdMaterialPanel {
            objectName: "psdStylePictures_" + box.materialKey
            anchors.fill: libraryBack
            materialKey: box.materialKey
            listModel: box.listModel
            itemModel: box.itemModel
            clickOperation: box.opType
        }
        VdTextButton {
            id: fileButton
            objectName: "psdStylePictureFile"
            anchors { right: parent.right; bottom: parent.bottom; margins: Theme.px(16) }
            text: Theme.tr("IDS_LS_PICTURE_FROM_FILE", "From a file…")
            onClicked: appMainWindow.openPhotoAlbum(box.opType)
        }
    }
}
