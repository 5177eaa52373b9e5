import QtQuick 2.15
import "theme"

// The shortcut list of the settings page: one row per function, its name and its key.
// A key pressed in a row's field becomes that row's key when it makes a valid, unused
// shortcut; QML's own shortcuts stay off while a field has the focus.
ListView {
    id: list
    objectName: "shortcutKeys"
    property var shortcuts: null

    clip: true
    spacing: Theme.px(2)
    model: shortcuts

    // "IDS_SHORTCUTS_SELECT_ALL" reads "Select all" where the language file has no text.
    function readable(textId) {
        var words = String(textId || "").replace(/^IDS_SHORTCUTS_/, "").toLowerCase().replace(/_/g, " ")
        return words.length > 0 ? words.charAt(0).toUpperCase() + words.slice(1) : ""
    }

    delegate: Rectangle {
        id: row
        objectName: "shortcutRow_" + model["function"]
        width: list.width
        height: Theme.px(40)
        color: field.activeFocus ? Theme.color("dialogHoverBg") : "transparent"
        radius: Theme.px(4)

        VdLabel {
            objectName: "shortcutName_" + model["function"]
            anchors { left: parent.left; leftMargin: Theme.px(12); right: field.left; rightMargin: Theme.px(12);
                      verticalCenter: parent.verticalCenter }
            text: Theme.tr(model.display_command, list.readable(model.display_command))
            colorKey: "dialogText"
        }

        Rectangle {
            id: field
            objectName: "shortcutKey_" + model["function"]
            property string keyText: model.key
            anchors { right: parent.right; rightMargin: Theme.px(12); verticalCenter: parent.verticalCenter }
            width: Theme.px(200)
            height: Theme.px(30)
            radius: Theme.px(4)
            color: Theme.color("dialogBg")
            border.width: 1
            border.color: activeFocus ? Theme.color("btnPrimaryNormal") : Theme.color("inputBorderColor")
            activeFocusOnTab: true

            onActiveFocusChanged: appMainWindow.setShortcutEnabled(!activeFocus)

            VdLabel {
                objectName: "shortcutKeyText_" + model["function"]
                anchors.centerIn: parent
                text: field.keyText
                colorKey: field.activeFocus ? "dialogTitle" : "dialogText"
            }

            MouseArea {
                anchors.fill: parent
                onClicked: field.forceActiveFocus()
            }

            Keys.onPressed: {
                // Escape is no shortcut to record: it goes on to close the settings.
                event.accepted = event.key !== Qt.Key_Escape
                if (!event.accepted)
                    return
                var text = appMainWindow.updateShortcutDisplay(event.key, event.modifiers)
                if (text === "")
                    return
                if (appMainWindow.judgmentRepetition(text) === 0) {
                    appMainWindow.recordShortCutKey(index, text)
                    field.keyText = text
                }
            }
        }
    }
}
