pragma Singleton
import QtQuick 2.15

// The skin for every page: colours by their color.json key, type sizes by the font
// table's key, design lengths in window pixels (times the width ratio, truncated).
QtObject {
    readonly property var colors: appSetting ? appSetting.themeColor : ({})
    readonly property var fonts: appSetting ? appSetting.fontSizes : ({})
    readonly property var workArea: appSetting ? appSetting.workArea : ({})
    readonly property real ratio: appSetting ? appSetting.widthRatio : 1

    function color(key) {
        var value = colors[key]
        return value !== undefined ? value : "transparent"
    }
    function font(key) {
        var value = fonts[key]
        return value !== undefined ? value : px(14)
    }
    function px(length) {
        return Math.floor(length * ratio)
    }
    // A value of the settings' work area in window pixels; a missing key counts as 0.
    function area(key) {
        var value = workArea[key]
        return value !== undefined ? Math.floor(value * ratio) : 0
    }
    // Every page's translation: the text of id, else the fallback.
    function tr(id, fallback) {
        return appTranslator && id !== "" ? appTranslator.getString(id, fallback) : fallback
    }
    function icon(name) {
        return "image://icon/" + name
    }
    // The window's zoom announcement as every readout shows it: a percentage, or the name
    // of a fit.
    readonly property string startZoom: "100%"
    readonly property var zoomNames: ({"IDS_ZOOM_PAGEFULL": "Overall display", "IDS_ZOOM_PAGEWIDE": "Width adaptation",
                                       "IDS_ZOOM_PAGEHEIGHT": "Height adaptation"})
    function zoomText(rate) {
        return rate.indexOf("IDS_") === 0 ? appTranslator.getString(rate, zoomNames[rate] || "") : rate
    }
}
