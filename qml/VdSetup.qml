import QtQuick 2.15
import "theme"

// The settings page, hosted by the window: its shortcuts section lists every shortcut and
// records a new key for one; the storage, permission and file sections are pages of their own.
Rectangle {
    id: page
    objectName: "setupPage"
    readonly property string pageName: "VdSetup.qml"
    property string section: "shortcuts"

    color: Theme.color("dialogBg")
    border.color: Theme.color("dialogBd")
    radius: Theme.px(6)

    // The page below takes no clicks while the settings are open.
    MouseArea { anchors.fill: parent }

    // Escape closes the settings, as the close button does.
    focus: true
    Keys.onEscapePressed: appMainWindow.closeDialog(page.pageName)

    VdLabel {
        id: title
        objectName: "setupTitle"
        anchors { left: parent.left; top: parent.top; margins: Theme.px(20) }
        text: Theme.tr("IDS_SETUP_TITLE", "Settings")
        sizeKey: "font18"
        colorKey: "dialogTitle"
        font.bold: true
    }

    VdIconButton {
        objectName: "setupClose"
        anchors { right: parent.right; top: parent.top; margins: Theme.px(10) }
        iconName: "dialog-close"
        onClicked: appMainWindow.closeDialog(page.pageName)
    }

    VdSetupSections {
        id: sections
        anchors { left: parent.left; top: title.bottom; leftMargin: Theme.px(20); topMargin: Theme.px(12) }
        current: page.section
        onChosen: page.section = name
    }

    Loader {
        objectName: "setupSectionPage"
        anchors { left: parent.left; right: parent.right; top: sections.bottom; bottom: parent.bottom;
                  margins: Theme.px(20) }
        active: page.section !== "shortcuts" && page.section !== "color"
        source: active ? "pad/settings/VdSettingHomePage.qml" : ""
        onLoaded: item.section = Qt.binding(function() { return page.section })
    }

    VdSetupColor {
        id: colorSection
        visible: page.section === "color"
        anchors { left: parent.left; top: sections.bottom; leftMargin: Theme.px(20); topMargin: Theme.px(16) }
    }

    VdLabel {
        id: section
        objectName: "setupShortcutsTitle"
        visible: page.section === "shortcuts"
        anchors { left: parent.left; top: sections.bottom; leftMargin: Theme.px(20); topMargin: Theme.px(16) }
        text: Theme.tr("IDS_SETUP_SHORTCUTS", "Keyboard shortcuts")
        sizeKey: "font16"
        colorKey: "dialogTitle"
    }

    VdLabel {
        id: hint
        visible: page.section === "shortcuts"
        anchors { left: parent.left; right: parent.right; top: section.bottom; leftMargin: Theme.px(20);
                  rightMargin: Theme.px(20); topMargin: Theme.px(6) }
        text: Theme.tr("IDS_SETUP_SHORTCUTS_HINT",
                                      "Click a key field, then press the new combination (with Ctrl, or a function key).")
        colorKey: "lightText"
        sizeKey: "font12"
        wrapMode: Text.Wrap
        elide: Text.ElideNone
    }

    Rectangle {
        visible: page.section === "shortcuts"
        anchors { left: parent.left; right: parent.right; top: hint.bottom; bottom: about.top;
                  margins: Theme.px(20) }
        color: "transparent"
        border.color: Theme.color("inputBorderColor")
        radius: Theme.px(4)

        VdShortcutKeys {
            anchors.fill: parent
            anchors.margins: Theme.px(4)
            shortcuts: typeof shortcutsModel !== "undefined" ? shortcutsModel : null
        }
    }

    // About: the running version and the update check.
    Item {
        id: about
        objectName: "setupAbout"
        visible: page.section === "shortcuts"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: Theme.px(20);
                  rightMargin: Theme.px(20); bottomMargin: Theme.px(16) }
        height: Theme.px(36)
        readonly property bool hasPlatform: typeof platformAPI !== "undefined" && platformAPI !== null

        VdLabel {
            id: versionLabel
            objectName: "setupVersion"
            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
            text: Theme.tr("IDS_SETUP_VERSION", "Version") + " "
                  + (about.hasPlatform ? platformAPI.GetAppVersion() : "")
            sizeKey: "font14"
            colorKey: "dialogTitle"
        }

        VdTextButton {
            id: checkButton
            objectName: "setupCheckUpdates"
            anchors { left: versionLabel.right; leftMargin: Theme.px(16); verticalCenter: parent.verticalCenter }
            text: Theme.tr("IDS_SETUP_CHECK_UPDATES", "Check for updates")
            opacity: about.hasPlatform && platformAPI.updateChecking ? 0.6 : 1
            onClicked: if (about.hasPlatform) platformAPI.checkForUpdates()
        }

        VdLabel {
            objectName: "setupUpdateStatus"
            anchors { left: checkButton.right; right: parent.right; leftMargin: Theme.px(16);
                      verticalCenter: parent.verticalCenter }
            text: about.hasPlatform ? platformAPI.updateStatus : ""
            colorKey: "lightText"
            sizeKey: "font12"
        }
    }
}
