import QtQuick 2.15
import QtQuick.Controls 2.15
import "../../theme"

// The saved works as a grid of tiles: marked ones are deleted, copied beside themselves or
// renamed. Documents, templates, layered, PDF and RAW files show a rendered thumbnail.
Item {
    id: files
    objectName: "settingScratchFilePage"
    property int selectedCount: 0
    readonly property bool ready: typeof padController !== "undefined" && padController !== null
                                  && typeof scratchFilesModel !== "undefined" && scratchFilesModel !== null
    readonly property int tileSize: Theme.px(150)

    function countSelected() {
        var n = 0
        for (var i = 0; ready && i < scratchFilesModel.length(); ++i) {
            if (scratchFilesModel.get(i, "bSelected"))
                ++n
        }
        selectedCount = n
    }

    function apply(type, newName) {
        padController.menuTypeFileRecords(type, newName || "")
        renameField.text = ""
        countSelected()
    }

    function thumbnail(path, thumbFile) {
        if (!padController.isSpecifiedFormatThumbnail(path))
            return appMainWindow.toFileUrl(path)
        if (thumbFile)
            return appMainWindow.toFileUrl(thumbFile)
        return "image://CodeImg/vdtstamp?url=" + appMainWindow.toFileUrl(path) + "&width=" + files.tileSize
            + "&height=" + files.tileSize + "&autoThumbnail=1"
    }

    Component.onCompleted: {
        if (ready)
            padController.readingFileRecords()
        countSelected()
    }

    GridView {
        id: grid
        objectName: "scratchFileGrid"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: actions.top
                  bottomMargin: Theme.px(12) }
        clip: true
        cellWidth: files.tileSize + Theme.px(12)
        cellHeight: files.tileSize + Theme.px(44)
        model: files.ready ? scratchFilesModel : null
        ScrollBar.vertical: ScrollBar {}

        delegate: Rectangle {
            objectName: "scratchFileTile_" + index
            width: files.tileSize
            height: files.tileSize + Theme.px(32)
            radius: Theme.px(4)
            color: model.bSelected ? Theme.color("primarySelectedColor")
                                   : (tileMouse.containsMouse ? Theme.color("dialogHoverBg") : "transparent")
            border.color: Theme.color("inputBorderColor")

            MouseArea {
                id: tileMouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: {
                    scratchFilesModel.setProperty(index, "bSelected", !model.bSelected)
                    files.countSelected()
                }
            }
            Image {
                objectName: "scratchFileThumb_" + index
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(6) }
                height: files.tileSize - Theme.px(12)
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                cache: false
                source: model.path ? files.thumbnail(model.path, model.thumbFileName) : ""
                sourceSize: Qt.size(files.tileSize, files.tileSize)
            }
            CheckBox {
                objectName: "scratchFileCheck_" + index
                anchors { right: parent.right; top: parent.top }
                checked: model.bSelected === true
                onToggled: {
                    scratchFilesModel.setProperty(index, "bSelected", checked)
                    files.countSelected()
                }
            }
            VdLabel {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: Theme.px(6) }
                horizontalAlignment: Text.AlignHCenter
                sizeKey: "font12"
                colorKey: "dialogText"
                text: model.file || ""
            }
        }
    }

    VdLabel {
        anchors.centerIn: grid
        visible: grid.count === 0
        text: Theme.tr("IDS_SETTING_NO_FILES", "No saved works yet.")
        colorKey: "lightText"
    }

    Row {
        id: actions
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        spacing: Theme.px(10)

        VdTextButton {
            objectName: "scratchFileDelete"
            enabled: files.selectedCount > 0
            opacity: enabled ? 1.0 : 0.4
            text: Theme.tr("IDS_DELETE", "Delete")
            onClicked: files.apply("delete")
        }
        VdTextButton {
            objectName: "scratchFileCopy"
            enabled: files.selectedCount > 0
            opacity: enabled ? 1.0 : 0.4
            text: Theme.tr("IDS_COPY", "Copy")
            onClicked: files.apply("copy")
        }
        TextField {
            id: renameField
            objectName: "scratchFileRenameField"
            width: Theme.px(200)
            height: Theme.px(36)
            selectByMouse: true
            placeholderText: Theme.tr("IDS_RENAME_PLACEHOLDER", "New name")
            color: Theme.color("dialogText")
            font.pixelSize: Theme.font("font14")
        }
        VdTextButton {
            objectName: "scratchFileRename"
            primary: true
            enabled: files.selectedCount === 1 && renameField.text.trim().length > 0
            opacity: enabled ? 1.0 : 0.4
            text: Theme.tr("IDS_RENAME", "Rename")
            onClicked: files.apply("reName", renameField.text.trim())
        }
    }
}
