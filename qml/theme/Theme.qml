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
    // Every page's translation: the text of id, else the fallback. Pages may outlive the
    // translator when the application quits.
    function tr(id, fallback) {
        return typeof appTranslator !== "undefined" && appTranslator && id !== ""
                ? appTranslator.getString(id, fallback) : fallback
    }
    function icon(name) {
        return "image://icon/" + name
    }
    // The layer blend modes the engine draws, by stored name, in the order a painter knows
    // them ("PassThrough" is for groups).
    readonly property var blendModes: [
        {value: "PassThrough", id: "IDS_BLEND_PASS_THROUGH", text: "Pass Through"},
        {value: "SourceOver", id: "IDS_BLEND_NORMAL", text: "Normal"},
        {value: "Dissolve", id: "IDS_BLEND_DISSOLVE", text: "Dissolve"},
        {value: "Darken", id: "IDS_BLEND_DARKEN", text: "Darken"},
        {value: "Multiply", id: "IDS_BLEND_MULTIPLY", text: "Multiply"},
        {value: "ColorBurn", id: "IDS_BLEND_COLOR_BURN", text: "Color Burn"},
        {value: "LinerBurn", id: "IDS_BLEND_LINEAR_BURN", text: "Linear Burn"},
        {value: "DarkenColor", id: "IDS_BLEND_DARKER_COLOR", text: "Darker Color"},
        {value: "Lighten", id: "IDS_BLEND_LIGHTEN", text: "Lighten"},
        {value: "Screen", id: "IDS_BLEND_SCREEN", text: "Screen"},
        {value: "ColorDodge", id: "IDS_BLEND_COLOR_DODGE", text: "Color Dodge"},
        {value: "LinearDodge", id: "IDS_BLEND_LINEAR_DODGE", text: "Linear Dodge (Add)"},
        {value: "LighterColor", id: "IDS_BLEND_LIGHTER_COLOR", text: "Lighter Color"},
        {value: "Overlay", id: "IDS_BLEND_OVERLAY", text: "Overlay"},
        {value: "SoftLight", id: "IDS_BLEND_SOFT_LIGHT", text: "Soft Light"},
        {value: "HardLight", id: "IDS_BLEND_HARD_LIGHT", text: "Hard Light"},
        {value: "VividLight", id: "IDS_BLEND_VIVID_LIGHT", text: "Vivid Light"},
        {value: "LinearLight", id: "IDS_BLEND_LINEAR_LIGHT", text: "Linear Light"},
        {value: "PinLight", id: "IDS_BLEND_PIN_LIGHT", text: "Pin Light"},
        {value: "HardMix", id: "IDS_BLEND_HARD_MIX", text: "Hard Mix"},
        {value: "Difference", id: "IDS_BLEND_DIFFERENCE", text: "Difference"},
        {value: "Exclusion", id: "IDS_BLEND_EXCLUSION", text: "Exclusion"},
        {value: "Substraction", id: "IDS_BLEND_SUBTRACT", text: "Subtract"},
        {value: "Divide", id: "IDS_BLEND_DIVIDE", text: "Divide"},
        {value: "Hue", id: "IDS_BLEND_HUE", text: "Hue"},
        {value: "Saturation", id: "IDS_BLEND_SATURATION", text: "Saturation"},
        {value: "Color", id: "IDS_BLEND_COLOR", text: "Color"},
        {value: "Luminosity", id: "IDS_BLEND_LUMINOSITY", text: "Luminosity"}
    ]
    // What a blend-mode box shows for a stored name; "Plus" is the layer styles' name of
    // the linear dodge.
    function blendName(value) {
        var key = value === "Plus" ? "LinearDodge" : value
        for (var i = 0; i < blendModes.length; ++i) {
            if (blendModes[i].value === key)
                return tr(blendModes[i].id, blendModes[i].text)
        }
        return value
    }
    // The window's zoom announcement as every readout shows it: a percentage, or the name
    // of a fit.
    readonly property string startZoom: "100%"
    readonly property var zoomNames: ({"IDS_ZOOM_PAGEFULL": "Fit on screen", "IDS_ZOOM_PAGEWIDE": "Width adaptation",
                                       "IDS_ZOOM_PAGEHEIGHT": "Height adaptation"})
    function zoomText(rate) {
        return rate.indexOf("IDS_") === 0 ? tr(rate, zoomNames[rate] || "") : rate
    }
}
