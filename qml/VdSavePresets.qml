import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "theme"

// Asks for the name a preset is saved under. A name that could leave the preset folder
// (a path separator, "..") or is empty or holds control characters is not accepted.
Popup {
    id: root
    objectName: "savePresets"

    signal accepted(string name)

    readonly property bool nameValid: isValidName(nameField.text)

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
    padding: Theme.px(16)
    onOpened: {
        nameField.text = ""
        nameField.forceActiveFocus()
    }
    background: Rectangle {
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")
        radius: Theme.px(4)
    }

    ColumnLayout {
        spacing: Theme.px(10)
        Label {
            text: Theme.tr("IDS_SAVE_PRESET", "Save Preset")
            color: Theme.color("dialogTitle")
            font.pixelSize: Theme.font("font14")
            font.bold: true
        }
        TextField {
            id: nameField
            objectName: "presetNameField"
            Layout.preferredWidth: Theme.px(240)
            placeholderText: Theme.tr("IDS_PRESET_NAME", "Preset name")
            selectByMouse: true
            maximumLength: 64
            font.pixelSize: Theme.font("font13")
            onAccepted: root.accept()
        }
        Label {
            objectName: "presetNameInvalid"
            visible: nameField.text.length > 0 && !root.nameValid
            text: Theme.tr("IDS_PRESET_NAME_INVALID", "The name cannot contain / \\ or ..")
            color: Theme.color("btnWarningNormal")
            font.pixelSize: Theme.font("font12")
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: Theme.px(8)
            Button {
                objectName: "presetCancel"
                text: Theme.tr("IDS_BTN_CANCEL", "Cancel")
                font.pixelSize: Theme.font("font13")
                onClicked: root.close()
            }
            Button {
                objectName: "presetOk"
                enabled: root.nameValid
                highlighted: true
                text: Theme.tr("IDS_OK", "OK")
                font.pixelSize: Theme.font("font13")
                onClicked: root.accept()
            }
        }
    }
}
