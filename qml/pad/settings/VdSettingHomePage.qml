import QtQuick 2.15
import "../../theme"

// The settings sections about this computer: the room the cache and the saved works take
// together, above the chosen section's page.
Item {
    id: home
    objectName: "settingHomePage"
    property string section: "storage"
    property string totalText: ""
    readonly property bool hasPad: typeof padController !== "undefined" && padController !== null

    function refreshTotal() {
        if (hasPad)
            totalText = padController.formattedDataSizeString(padController.calculateCacheDataSize()
                                                              + padController.calculateDraftDataSize())
    }

    Component.onCompleted: refreshTotal()

    Connections {
        target: home.hasPad ? padController : null
        function onNotifyCacheSizeChanged() { home.refreshTotal() }
    }

    VdLabel {
        id: total
        objectName: "settingTotalSize"
        anchors { left: parent.left; top: parent.top }
        text: Theme.tr("IDS_SETTING_SPACE_USED", "Space in use") + ": " + home.totalText
        sizeKey: "font14"
        colorKey: "dialogText"
    }

    Loader {
        anchors { left: parent.left; right: parent.right; top: total.bottom; bottom: parent.bottom;
                  topMargin: Theme.px(12) }
        source: home.section === "storage" ? "VdSettingStorageSpacePage.qml"
              : home.section === "permissions" ? "VdSettingUserPermissionCollection.qml"
              : home.section === "files" ? "VdSettingManagementScratchFilePage.qml" : ""
        onSourceChanged: {
            // The list is filled before its page shows it.
            if (home.section === "permissions" && home.hasPad)
                padController.refreshKeyPermissionStatusList()
        }
    }
}
