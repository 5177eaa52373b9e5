import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Qt.labs.platform 1.1 as Platform
import "theme"

// The preset row of the watermark and crop pages: pick, delete, import and save named
// presets of type presetType. Saving asks for a name, then the page writes its settings
// into the file the controller chose (saveRequested).
RowLayout {
    id: root

    property string presetType: "watermark"
    property var names: []
    signal saveRequested(string filePath)


    function request(code, extra) {
        var map = { "presetType": code, "type": presetType }
        for (var key in extra)
            map[key] = extra[key]
        appMainWindow.batchProcess(map)
    }

    function reload() {
        request(5, {})
    }

    spacing: Theme.px(6)
    Component.onCompleted: reload()

    Connections {
        target: appMainWindow
        function onUpdatePresetModel(type, list) {
            if (type !== root.presetType)
                return
            root.names = list
            presetBox.currentIndex = 0
        }
        function onNotifyPresetSave(type, filePath) {
            if (type !== root.presetType)
                return
            root.saveRequested(filePath)
            root.reload()
        }
    }

    Label {
        text: Theme.tr("IDS_PRESET", "Preset")
        color: Theme.color("dialogText")
        font.pixelSize: Theme.font("font13")
    }
    ComboBox {
        id: presetBox
        objectName: root.presetType + "PresetBox"
        Layout.fillWidth: true
        model: root.names
        font.pixelSize: Theme.font("font13")
        onActivated: {
            if (index > 0)
                root.request(4, { "fileName": root.names[index] })
        }
        delegate: ItemDelegate {
            width: presetBox.width
            highlighted: presetBox.highlightedIndex === index
            contentItem: RowLayout {
                Label {
                    Layout.fillWidth: true
                    text: modelData
                    elide: Text.ElideRight
                    color: Theme.color("mainText")
                    font.pixelSize: Theme.font("font13")
                }
                ToolButton {
                    objectName: "presetDelete_" + index
                    visible: index > 0
                    icon.source: "image://icon/edit-delete"
                    onClicked: {
                        presetBox.popup.close()
                        root.request(8, { "fileName": modelData })
                    }
                }
            }
        }
    }
    ToolButton {
        objectName: root.presetType + "PresetImport"
        icon.source: "image://icon/document-open"
        ToolTip.visible: hovered
        ToolTip.text: Theme.tr("IDS_IMPORT_PRESET", "Import preset")
        onClicked: importDialog.open()
    }
    ToolButton {
        objectName: root.presetType + "PresetSave"
        icon.source: "image://icon/document-save"
        ToolTip.visible: hovered
        ToolTip.text: Theme.tr("IDS_SAVE_PRESET", "Save Preset")
        onClicked: savePopup.open()
    }

    VdSavePresets {
        id: savePopup
        parent: Overlay.overlay
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? (parent.height - height) / 2 : 0
        onAccepted: root.request(7, { "fileName": name })
    }

    Platform.FileDialog {
        id: importDialog
        nameFilters: ["*.json"]
        onAccepted: root.request(6, { "filePath": decodeURIComponent(file.toString().replace(/^file:\/\//, "")) })
    }
}
