import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// Asks for the name a preset is saved under. A name that could leave the preset folder
// (a path separator, "..") or is empty or holds control characters is not accepted.
Popup {
    id: root
    objectName: "savePresets"

    signal accepted(string name)

    readonly property var colors: appSetting ? appSetting.themeColor : ({})
    readonly property var fonts: appSetting ? appSetting.fontSizes : ({})
    readonly property real ratio: appSetting ? appSetting.widthRatio : 1
    readonly property bool nameValid: isValidName(nameField.text)

    function tr(id, fallback) {
        return appTranslator ? appTranslator.getString(id, fallback) : fallback
    }

    function isValidName(name) {
        return name.length > 0 && name.indexOf("/") < 0 && name.indexOf("\\") < 0 && name.indexOf("..") < 0
                && !/[\x00-\x1f\x7f]/.test(name)
    }

    function accept() {
        if (!nameValid)
            return
        accepted(nameField.text)
        close()
    }

    modal: true
    focus: true
    padding: 16 * ratio
    onOpened: {
        nameField.text = ""
        nameField.forceActiveFocus()
    }
    background: Rectangle {
        color: colors["dialogBg"]
        border.color: colors["dialogBd"]
        radius: 4 * ratio
    }

    ColumnLayout {
        spacing: 10 * ratio
        Label {
            text: root.tr("IDS_SAVE_PRESET", "Save Preset")
            color: colors["dialogTitle"]
            font.pixelSize: fonts["font14"] || 14
            font.bold: true
        }
        TextField {
            id: nameField
            objectName: "presetNameField"
            Layout.preferredWidth: 240 * ratio
            placeholderText: root.tr("IDS_PRESET_NAME", "Preset name")
            selectByMouse: true
            maximumLength: 64
            font.pixelSize: fonts["font13"] || 13
            onAccepted: root.accept()
        }
        Label {
            objectName: "presetNameInvalid"
            visible: nameField.text.length > 0 && !root.nameValid
            text: root.tr("IDS_PRESET_NAME_INVALID", "The name cannot contain / \\ or ..")
            color: colors["warningText"] || "#E04040"
            font.pixelSize: fonts["font12"] || 12
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8 * ratio
            Button {
                objectName: "presetCancel"
                text: root.tr("IDS_BTN_CANCEL", "Cancel")
                font.pixelSize: fonts["font13"] || 13
                onClicked: root.close()
            }
            Button {
                objectName: "presetOk"
                enabled: root.nameValid
                highlighted: true
                text: root.tr("IDS_OK", "OK")
                font.pixelSize: fonts["font13"] || 13
                onClicked: root.accept()
            }
        }
    }
}
