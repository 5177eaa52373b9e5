import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// The recent projects as a list to manage: marked projects are deleted, copied into the
// user's works folder or renamed.
Rectangle {
    id: page
    // Escape closes, as the close button does.
    focus: true
    Keys.onEscapePressed: appMainWindow.closeDialog(page.pageName)
    objectName: "fileManagePage"
    readonly property string pageName: "VdMeFileManage.qml"
    property int selectedCount: 0

    color: Theme.color("dialogBg")
    border.color: Theme.color("dialogBd")
    radius: Theme.px(6)

    function countSelected() {
        var n = 0
        for (var i = 1; i < fileRecordsModel.length(); ++i) {
            if (fileRecordsModel.get(i, "bSelected"))
                ++n
        }
        selectedCount = n
    }

    function apply(type, newName) {
        appMainWindow.menuTypeFileRecords(type, newName || "")
        renameField.text = ""
        countSelected()
    }

    Component.onCompleted: {
        if (fileRecordsModel.length() <= 1)
            appMainWindow.insertDefFileRecords()
        if (!appSetting.getReplaceDefFileRecord())
            appMainWindow.replaceDefFileRecords()
        countSelected()
    }

    // The page below takes no clicks while this one is open.
    MouseArea { anchors.fill: parent }

    VdLabel {
        id: title
        objectName: "fileManageTitle"
        anchors { left: parent.left; top: parent.top; margins: Theme.px(20) }
        text: Theme.tr("IDS_FILE_MANAGE_TITLE", "Manage recent projects")
        sizeKey: "font18"
        colorKey: "dialogTitle"
        font.bold: true
    }

    VdIconButton {
        objectName: "fileManageClose"
        anchors { right: parent.right; top: parent.top; margins: Theme.px(10) }
        iconName: "dialog-close"
        onClicked: appMainWindow.closeDialog(page.pageName)
    }

    ListView {
        id: list
        objectName: "fileManageList"
        anchors { left: parent.left; right: parent.right; top: title.bottom; bottom: actions.top
                  margins: Theme.px(20) }
        clip: true
        spacing: Theme.px(4)
        model: fileRecordsModel
        ScrollBar.vertical: ScrollBar {}
        delegate: Rectangle {
            width: list.width
            // Row 0 is the home page's new-canvas tile.
            height: index === 0 ? 0 : Theme.px(64)
            visible: index !== 0
            radius: Theme.px(4)
            color: model.bSelected ? Theme.color("primarySelectedColor")
                                   : (rowMouse.containsMouse ? Theme.color("dialogHoverBg") : "transparent")

            MouseArea {
                id: rowMouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: {
                    fileRecordsModel.setProperty(index, "bSelected", !model.bSelected)
                    page.countSelected()
                }
            }
            CheckBox {
                id: check
                objectName: "fileManageCheck_" + index
                anchors { left: parent.left; leftMargin: Theme.px(8); verticalCenter: parent.verticalCenter }
                checked: model.bSelected === true
                onToggled: {
                    fileRecordsModel.setProperty(index, "bSelected", checked)
                    page.countSelected()
                }
            }
            Image {
                id: thumb
                anchors { left: check.right; leftMargin: Theme.px(8); verticalCenter: parent.verticalCenter }
                width: Theme.px(56)
                height: Theme.px(56)
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                source: index !== 0 && model.thumbFileName ? appMainWindow.toFileUrl(model.thumbFileName)
                                                           : Theme.icon("image-x-generic")
                sourceSize: Qt.size(Theme.px(112), Theme.px(112))
            }
            Column {
                anchors { left: thumb.right; leftMargin: Theme.px(12); right: parent.right; rightMargin: Theme.px(12)
                          verticalCenter: parent.verticalCenter }
                spacing: Theme.px(2)
                VdLabel {
                    width: parent.width
                    colorKey: "dialogText"
                    text: model.file ? model.file : ""
                }
                VdLabel {
                    width: parent.width
                    sizeKey: "font12"
                    colorKey: "lightText"
                    text: (model.size ? model.size : "") + "   " + (model.path ? model.path : "")
                }
            }
        }
    }

    Row {
        id: actions
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: Theme.px(20) }
        spacing: Theme.px(10)

        VdTextButton {
            objectName: "fileManageDelete"
            enabled: page.selectedCount > 0
            opacity: enabled ? 1.0 : 0.4
            text: Theme.tr("IDS_DELETE", "Delete")
            onClicked: page.apply("delete")
        }
        VdTextButton {
            objectName: "fileManageCopy"
            enabled: page.selectedCount > 0
            opacity: enabled ? 1.0 : 0.4
            text: Theme.tr("IDS_COPY", "Copy")
            onClicked: page.apply("copy")
        }
        TextField {
            id: renameField
            objectName: "fileManageRenameField"
            width: Theme.px(220)
            height: Theme.px(36)
            selectByMouse: true
            placeholderText: Theme.tr("IDS_RENAME_PLACEHOLDER", "New name")
            color: Theme.color("dialogText")
            font.pixelSize: Theme.font("font14")
        }
        VdTextButton {
            objectName: "fileManageRename"
            primary: true
            enabled: page.selectedCount === 1 && renameField.text.trim().length > 0
            opacity: enabled ? 1.0 : 0.4
            text: Theme.tr("IDS_RENAME", "Rename")
            onClicked: page.apply("reName", renameField.text.trim())
        }
    }
}
