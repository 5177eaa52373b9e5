import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Qt.labs.platform 1.1 as Platform

// The destination block shared by the batch function pages: folder, source-folder choice
// and, where the function allows it, overwriting the sources.
ColumnLayout {
    id: root

    property bool offerOverwrite: false
    property alias destDir: destField.text
    property alias isSourceDir: sourceBox.checked
    readonly property bool isOverwrite: offerOverwrite && sourceBox.checked && overwriteBox.checked

    readonly property var colors: appSetting ? appSetting.themeColor : ({})
    readonly property var fonts: appSetting ? appSetting.fontSizes : ({})
    readonly property real ratio: appSetting ? appSetting.widthRatio : 1

    function tr(id, fallback) {
        return appTranslator ? appTranslator.getString(id, fallback) : fallback
    }

    spacing: 8 * ratio

    Label {
        text: tr("IDS_DEST_OPTION", "Dest Option")
        color: colors["dialogTitle"]
        font.pixelSize: fonts["font14"] || 14
        font.bold: true
    }
    RowLayout {
        spacing: 6 * ratio
        enabled: !sourceBox.checked
        Label {
            text: tr("IDS_DEST_DIR", "Dest Dir")
            color: colors["dialogText"]
            font.pixelSize: fonts["font13"] || 13
        }
        TextField {
            id: destField
            objectName: "moreDestDir"
            Layout.fillWidth: true
            selectByMouse: true
            font.pixelSize: fonts["font13"] || 13
        }
        Button {
            objectName: "moreDestSelect"
            text: tr("IDS_EDIT_SELECT", "Select")
            font.pixelSize: fonts["font13"] || 13
            onClicked: folderDialog.open()
        }
    }
    CheckBox {
        id: sourceBox
        objectName: "moreSourceDir"
        text: tr("IDS_LABEL_SAVE_SOURCE_DIRECTORY", "Save to the source file directory")
        font.pixelSize: fonts["font13"] || 13
    }
    CheckBox {
        id: overwriteBox
        objectName: "moreOverwrite"
        visible: root.offerOverwrite && sourceBox.checked
        text: tr("IDS_LABEL_OVERWRITE_SOURCE_FILE", "Overwrite source file")
        font.pixelSize: fonts["font13"] || 13
    }

    Platform.FolderDialog {
        id: folderDialog
        onAccepted: destField.text = decodeURIComponent(folder.toString().replace(/^file:\/\//, ""))
    }
}
