import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// Numbered copies: name, connector and first number; the map goes out on Save.
ColumnLayout {
    id: root
    objectName: "moreBatchRename"

    readonly property string title: tr("IDS_BATCH_NAME_FILE", "Batch Rename")
    readonly property var colors: appSetting ? appSetting.themeColor : ({})
    readonly property var fonts: appSetting ? appSetting.fontSizes : ({})
    readonly property real ratio: appSetting ? appSetting.widthRatio : 1
    // No blanks and none of \ / : * ? " < > # |
    readonly property var nameRule: /[^\s\\\/:*?"<>#|]*/

    function tr(id, fallback) {
        return appTranslator ? appTranslator.getString(id, fallback) : fallback
    }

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

    spacing: 8 * ratio

    Label {
        text: tr("IDS_EXPORT_NAME_HINT", "File Rename")
        color: colors["dialogTitle"]
        font.pixelSize: fonts["font14"] || 14
        font.bold: true
    }
    CheckBox {
        id: keepBox
        objectName: "renameKeepName"
        text: tr("IDS_BATCH_KEEP_SOURCE_FILE_NAME", "Keep source file name")
        font.pixelSize: fonts["font13"] || 13
    }
    GridLayout {
        columns: 2
        columnSpacing: 8 * ratio
        Label {
            text: tr("IDS_BATCH_FILENAME_SUFFIX", "Filename suffix")
            color: colors["dialogText"]
            font.pixelSize: fonts["font13"] || 13
        }
        TextField {
            id: nameField
            objectName: "renameFileName"
            Layout.fillWidth: true
            enabled: !keepBox.checked
            placeholderText: tr("IDS_BATCH_PLEASE_INPUT_FILE_NAME", "Keep source file name")
            validator: RegularExpressionValidator { regularExpression: root.nameRule }
            font.pixelSize: fonts["font13"] || 13
        }
        Label {
            text: tr("IDS_BATCH_CONNECTOR", "Connector")
            color: colors["dialogText"]
            font.pixelSize: fonts["font13"] || 13
        }
        TextField {
            id: connectorField
            objectName: "renameConnector"
            Layout.fillWidth: true
            text: "_"
            validator: RegularExpressionValidator { regularExpression: root.nameRule }
            font.pixelSize: fonts["font13"] || 13
        }
        Label {
            text: tr("IDS_BATCH_START_NUMBER", "Starting number")
            color: colors["dialogText"]
            font.pixelSize: fonts["font13"] || 13
        }
        TextField {
            id: numberField
            objectName: "renameSerialNum"
            Layout.fillWidth: true
            text: "001"
            maximumLength: 6
            validator: RegularExpressionValidator { regularExpression: /[0-9]{0,6}/ }
            font.pixelSize: fonts["font13"] || 13
        }
    }
    Label {
        objectName: "renameExample"
        text: tr("IDS_BATCH_EXAMPLE", "Example") + ": " + tr("IDS_BATCH_EXAMPLE_TIP", "Example name") + "_001"
        color: colors["lightText"]
        font.pixelSize: fonts["font12"] || 12
    }
    VdPageMoreDestOption {
        id: dest
        Layout.fillWidth: true
    }
}
