import QtQuick 2.15
import "../../theme"

// How much room the cache and the saved works take, and clearing the cache.
Column {
    id: storage
    objectName: "settingStoragePage"
    property string cacheText: ""
    property string draftText: ""
    readonly property bool hasPad: typeof padController !== "undefined" && padController !== null

    function refresh() {
        if (!hasPad)
            return
        cacheText = padController.formattedDataSizeString(padController.calculateCacheDataSize())
        draftText = padController.formattedDataSizeString(padController.calculateDraftDataSize())
    }

    spacing: Theme.px(14)
    Component.onCompleted: refresh()

    Connections {
        target: storage.hasPad ? padController : null
        function onNotifyCacheSizeChanged() { storage.refresh() }
    }

    Row {
        spacing: Theme.px(12)
        VdLabel {
            width: Theme.px(200)
            text: Theme.tr("IDS_SETTING_CACHE", "Cache")
            colorKey: "dialogText"
        }
        VdLabel {
            objectName: "storageCacheSize"
            text: storage.cacheText
            colorKey: "dialogText"
            font.bold: true
        }
    }
    Row {
        spacing: Theme.px(12)
        VdLabel {
            width: Theme.px(200)
            text: Theme.tr("IDS_SETTING_SAVED_WORKS", "Saved works")
            colorKey: "dialogText"
        }
        VdLabel {
            objectName: "storageDraftSize"
            text: storage.draftText
            colorKey: "dialogText"
            font.bold: true
        }
    }
    VdLabel {
        width: storage.width
        text: Theme.tr("IDS_SETTING_CACHE_HINT",
                                      "The cache holds temporary pictures; clearing it keeps your works.")
        colorKey: "lightText"
        sizeKey: "font12"
        wrapMode: Text.Wrap
        elide: Text.ElideNone
    }
    VdTextButton {
        objectName: "storageClearCache"
        text: Theme.tr("IDS_SETTING_CLEAR_CACHE", "Clear cache")
        onClicked: if (storage.hasPad) padController.clearAppCacheData()
    }
}
