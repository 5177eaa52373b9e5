import QtQuick 2.15
import "theme"

// The sections of the settings page, one button each; the page shows the chosen one.
Row {
    id: sections
    property string current: "shortcuts"
    signal chosen(string name)

    spacing: Theme.px(6)

    Repeater {
        model: [
            { name: "shortcuts", object: "setupSectionShortcuts", id: "IDS_SETUP_SHORTCUTS", text: "Keyboard shortcuts" },
            { name: "storage", object: "setupSectionStorage", id: "IDS_SETUP_STORAGE", text: "Storage" },
            { name: "permissions", object: "setupSectionPermissions", id: "IDS_SETUP_PERMISSIONS", text: "Permissions" },
            { name: "files", object: "setupSectionFiles", id: "IDS_SETUP_FILES", text: "Files" },
            { name: "color", object: "setupSectionColor", id: "IDS_SETUP_COLOR", text: "Colour" }
        ]
        delegate: VdTextButton {
            objectName: modelData.object
            text: Theme.tr(modelData.id, modelData.text)
            primary: sections.current === modelData.name
            onClicked: sections.chosen(modelData.name)
        }
    }
}
