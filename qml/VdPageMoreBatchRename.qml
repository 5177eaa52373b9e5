import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "theme"

// Numbered copies: name, connector and first number; the map goes out on Save.
ColumnLayout {
    id: root
    objectName: "moreBatchRename"

    readonly property string title: Theme.tr("IDS_BATCH_NAME_FILE", "Batch Rename")
    // No blanks and none of \ / : * ? " < > # |
    readonly property var nameRule: /[^\s\\\/:*?"<>#|]*/

    function params() {
        return {
            "cmdType": "BatchRename",
            "destDir": dest.destDir,
            "isSourceDir": dest.isSourceDir,
            "fileName": nameField.text,
            "connector": connectorField.text,
            "serialNum": numberField.text,
            "idKeepOriName": keepBox.checked
        }
    }

    spacing: Theme.px(8)

    Label {
        text: Theme.tr("IDS_EXPORT_NAME_HINT", "File Rename")
        color: Theme.color("dialogTitle")
        font.pixelSize: Theme.font("font14")
        font.bold: true
    }
    CheckBox {
        id: keepBox
        objectName: "renameKeepName"
        text: Theme.tr("IDS_BATCH_KEEP_SOURCE_FILE_NAME", "Keep source file name")
        font.pixelSize: Theme.font("font13")
    }
    GridLayout {
        columns: 2
        columnSpacing: Theme.px(8)
        Label {
            text: Theme.tr("IDS_BATCH_FILENAME_SUFFIX", "Filename suffix")
            color: Theme.color("dialogText")
            font.pixelSize: Theme.font("font13")
        }
        TextField {
            id: nameField
            objectName: "renameFileName"
            Layout.fillWidth: true
            enabled: !keepBox.checked
            placeholderText: Theme.tr("IDS_BATCH_PLEASE_INPUT_FILE_NAME", "Keep source file name")
            validator: RegularExpressionValidator { regularExpression: root.nameRule }
            font.pixelSize: Theme.font("font13")
        }
        Label {
            text: Theme.tr("IDS_BATCH_CONNECTOR", "Connector")
            color: Theme.color("dialogText")
            font.pixelSize: Theme.font("font13")
        }
        TextField {
            id: connectorField
            objectName: "renameConnector"
            Layout.fillWidth: true
            text: "_"
            validator: RegularExpressionValidator { regularExpression: root.nameRule }
            font.pixelSize: Theme.font("font13")
        }
        Label {
            text: Theme.tr("IDS_BATCH_START_NUMBER", "Starting number")
            color: Theme.color("dialogText")
            font.pixelSize: Theme.font("font13")
        }
        TextField {
            id: numberField
            objectName: "renameSerialNum"
            Layout.fillWidth: true
            text: "001"
            maximumLength: 6
            validator: RegularExpressionValidator { regularExpression: /[0-9]{0,6}/ }
            font.pixelSize: Theme.font("font13")
        }
    }
    Label {
        objectName: "renameExample"
        text: Theme.tr("IDS_BATCH_EXAMPLE", "Example") + ": " + Theme.tr("IDS_BATCH_EXAMPLE_TIP", "Example name") + "_001"
        color: Theme.color("lightText")
        font.pixelSize: Theme.font("font12")
    }
    VdPageMoreDestOption {
        id: dest
        Layout.fillWidth: true
    }
}
