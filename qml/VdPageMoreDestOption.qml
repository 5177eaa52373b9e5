import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Qt.labs.platform 1.1 as Platform
import "theme"

// The destination block shared by the batch function pages: folder, source-folder choice
// and, where the function allows it, overwriting the sources.
ColumnLayout {
    id: root

    property bool offerOverwrite: false
    property alias destDir: destField.text
    property alias isSourceDir: sourceBox.checked
    readonly property bool isOverwrite: offerOverwrite && sourceBox.checked && overwriteBox.checked


    spacing: Theme.px(8)

    Label {
        text: Theme.tr("IDS_DEST_OPTION", "Dest Option")
        color: Theme.color("dialogTitle")
        font.pixelSize: Theme.font("font14")
        font.bold: true
    }
    RowLayout {
        spacing: Theme.px(6)
        enabled: !sourceBox.checked
        Label {
            text: Theme.tr("IDS_DEST_DIR", "Dest Dir")
            color: Theme.color("dialogText")
            font.pixelSize: Theme.font("font13")
        }
        TextField {
            id: destField
            objectName: "moreDestDir"
            Layout.fillWidth: true
            selectByMouse: true
            font.pixelSize: Theme.font("font13")
        }
        Button {
            objectName: "moreDestSelect"
            text: Theme.tr("IDS_EDIT_SELECT", "Select")
            font.pixelSize: Theme.font("font13")
            onClicked: folderDialog.open()
        }
    }
    CheckBox {
        id: sourceBox
        objectName: "moreSourceDir"
        text: Theme.tr("IDS_LABEL_SAVE_SOURCE_DIRECTORY", "Save to the source file directory")
        font.pixelSize: Theme.font("font13")
    }
    CheckBox {
        id: overwriteBox
        objectName: "moreOverwrite"
        visible: root.offerOverwrite && sourceBox.checked
        text: Theme.tr("IDS_LABEL_OVERWRITE_SOURCE_FILE", "Overwrite source file")
        font.pixelSize: Theme.font("font13")
    }

    Platform.FolderDialog {
        id: folderDialog
        onAccepted: destField.text = decodeURIComponent(folder.toString().replace(/^file:\/\//, ""))
    }
}
