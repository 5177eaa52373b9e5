import QtQuick 2.15
import "theme"
import "GmicLines.js" as GmicLines

// The effect list of a selected picture: one-click effects, effects with live-preview
// sliders (Apply or Cancel), and the adjustment dialogs.
Column {
    id: list
    objectName: "objectFilterPanel"
    spacing: Theme.px(4)

    // The entry whose sliders are open, or "".
    property string open: ""
    property var values: []
    property var ranges: []

    // "thumb": the thumbnail query of the entry's effect.
    readonly property var oneClick: [
        {"key": "grey", "id": "IDS_EFFECT_GREY", "text": "Grey", "thumb": "Image_Effect_grey&param=0"},
        {"key": "Image_Effect_negative", "id": "IDS_EFFECT_NEGATIVE", "text": "Negative", "thumb": "Image_Effect_negative&param=0"},
        {"key": "sharp", "id": "IDS_EFFECT_SHARP", "text": "Sharpen", "thumb": "Image_Effect_sharp"},
        {"key": "filter", "id": "IDS_EFFECT_FILTER", "text": "Soft focus", "thumb": "Image_Effect_filter"},
        {"key": "sharpening", "id": "IDS_EFFECT_SHARPENING", "text": "Sharpen more", "thumb": "Image_Effect_Moresharpen&thumbnail=true&percent=150"},
        {"key": "edgesharpen", "id": "IDS_EFFECT_EDGE_SHARPEN", "text": "Sharpen edges", "thumb": "Image_Effect_Edgesharpen&thumbnail=true&radius=2"},
        {"key": "pencil", "id": "IDS_EFFECT_PENCIL", "text": "Pencil", "thumb": "Image_Effect_pencil&param=1"},
        {"key": "Image_Effect_3DGray", "id": "IDS_EFFECT_3DGRAY", "text": "Relief", "thumb": "Image_Effect_3DGray&param=0"},
        {"key": "Image_Effect_Double", "id": "IDS_EFFECT_DOUBLE", "text": "Double", "thumb": "Image_Effect_Double&param=3"},
        {"key": "Image_Effect_glass", "id": "IDS_EFFECT_GLASS", "text": "Glass", "thumb": "Image_Effect_glass&param=15"},
        {"key": "Image_Effect_filter_filter", "id": "IDS_EFFECT_SMOOTH", "text": "Smoothing", "thumb": "Image_Effect_filter_filter&param=2"},
        {"key": "Image_Effect_Diff", "id": "IDS_EFFECT_DIFF", "text": "Difference", "thumb": "Image_Effect_Diff&param=15"},
        {"key": "Image_Effect_constrast", "id": "IDS_EFFECT_CONTRAST", "text": "Contrast", "thumb": "Image_Effect_constrast&redin=1.3&greenin=1.3&bluein=1.3"}
    ]
    readonly property var oneClickPara: ({"Image_Effect_Double": 3, "Image_Effect_glass": 15,
                                          "Image_Effect_filter_filter": 2, "Image_Effect_Diff": 15,
                                          "Image_Effect_constrast": 30})
    // Changes whenever the thumbnails must be drawn again (another picture selected).
    property int thumbStamp: 0
    // Without a selected picture there is nothing to show. The selection is read once it
    // has settled, after the change that announced it.
    property bool hasSelection: false
    function refreshThumbs() {
        list.hasSelection = appMainWindow.selectObjCount > 0
        list.thumbStamp++
    }
    function thumbSource(query) {
        if (!list.visible || !list.hasSelection)
            return ""
        return "image://CodeImg/effect?effectid=" + query + "&random=" + list.thumbStamp
    }
    onVisibleChanged: if (visible) Qt.callLater(list.refreshThumbs)
    Component.onCompleted: Qt.callLater(list.refreshThumbs)
    Connections {
        target: appMainWindow
        function onSelectObjCountChanged() { Qt.callLater(list.refreshThumbs) }
    }

    // Parameter effects: sliders with ranges and the command they preview with.
    readonly property var withSliders: [
        {"key": "blur", "id": "IDS_EFFECT_BLUR", "text": "Blur", "sliders": [[1, 50, 5]], "thumb": "Image_Effect_blurmore&thumbnail=true&radius=5"},
        {"key": "mosaic", "id": "IDS_EFFECT_MOSAIC", "text": "Mosaic", "sliders": [[2, 64, 8], [2, 64, 8]], "thumb": "Image_Effect_mosaic&xOffset=24&yOffset=24"},
        {"key": "roll", "id": "IDS_EFFECT_ROLL", "text": "Roll", "sliders": [[-100, 100, 20], [-100, 100, 20]], "thumb": "Image_Effect_roll&xOffset=30&yOffset=30"},
        {"key": "ripple", "id": "IDS_EFFECT_RIPPLE", "text": "Ripple", "sliders": [[0, 360, 0], [1, 100, 20], [1, 100, 10]], "thumb": "Image_Effect_ripple&wavelen=0&wavefreq=60&wavepeak=20&mode=0"},
        {"key": "spiral", "id": "IDS_EFFECT_SPIRAL", "text": "Spiral", "sliders": [[-360, 360, 90]], "thumb": "Image_Effect_Spiral&angle=90"},
        {"key": "rotate3d", "id": "IDS_EFFECT_ROTATE3D", "text": "Rotate 3D", "sliders": [[-90, 90, 30], [1, 50, 10]], "thumb": "Image_Effect_rotate3d&angle=30&thick=10&hori=true"},
        {"key": "wind", "id": "IDS_EFFECT_WIND", "text": "Wind", "sliders": [[1, 10, 3], [0, 1, 0]], "thumb": "Image_Effect_Wind&windpower=3&direction=0"},
        {"key": "shake", "id": "IDS_EFFECT_SHAKE", "text": "Shake", "sliders": [[0, 50, 5], [0, 50, 5]], "thumb": "Image_Effect_Shake&xOffset=15&yOffset=15"}
    ]

    // Roll offsets are pixels: its sliders span the selected picture, a fifth of it to start.
    function slidersOf(entry) {
        if (entry.key !== "roll")
            return entry.sliders
        var size = appMainWindow.getRotateObjSize()
        var w = Math.max(1, size.width), h = Math.max(1, size.height)
        return [[-w, w, Math.round(w / 5)], [-h, h, Math.round(h / 5)]]
    }

    readonly property var dialogs: [
        {"key": "brightness", "id": "IDS_IMAGE_BRIGHTNESS_CONTRAST", "text": "Brightness", "icon": "brightness-high"},
        {"key": "levels", "id": "IDS_IMAGE_COLOR_LEVEL", "text": "Levels", "icon": "office-chart-area"},
        {"key": "binarization", "id": "IDS_IMAGE_BINARIZATION", "text": "Threshold", "icon": "contrast"},
        {"key": "curve", "id": "IDS_IMAGE_CURVE", "text": "Curves", "icon": "office-chart-line"},
        {"key": "hue", "id": "IDS_IMAGE_HUE_SATURATION", "text": "Hue / Saturation", "icon": "color-picker"},
        {"key": "color balance", "id": "IDS_IMAGE_COLOR_BALANCE", "text": "Colour balance", "icon": "color-management"},
        {"key": "e-9-2", "id": "IDS_EFFECT_FROSTED_GLASS", "text": "Frosted glass", "icon": "blurfx"},
        {"key": "e-d-3", "id": "IDS_EFFECT_FOCUS_BLUR", "text": "Focus blur", "icon": "lensdistortion"}
    ]

    // The G'MIC dialogs by effect id; the radial blur and circle transform sit beside the canvas.
    readonly property var gmicIds: ({
        "addNoise": "e-i-1", "reduceNoise": "e-i-2", "brushSmudge": "e-h-1", "coloredPencil": "e-h-2",
        "tricolorPoster": "e-k-1", "halftone": "e-l-1", "squareLattice": "e-l-2", "repairDocument": "e-o-1",
        "stereographicProjection": "e-j-2", "linearBlur": "e-d-5", "radialBlur": "e-d-4", "circleTransform": "e-j-1"
    })
    readonly property var anchoredGmic: ["radialBlur", "circleTransform"]
    // The preset styles (e-c-0 … e-c-8) and the custom one (e-c-9).
    readonly property var styles: [
        {"name": "candy", "id": "IDS_ITEM_STYLIZE_CANDY", "text": "Candy"},
        {"name": "composition_vii", "id": "IDS_ITEM_STYLIZE_COMPOSITION", "text": "Composition"},
        {"name": "feathers", "id": "IDS_ITEM_STYLIZE_FEATHERS", "text": "Feathers"},
        {"name": "la_muse", "id": "IDS_ITEM_STYLIZE_LA_MUSE", "text": "La_muse"},
        {"name": "mosaic", "id": "IDS_ITEM_STYLIZE_MOSAIC", "text": "Mosaic"},
        {"name": "starry_night", "id": "IDS_ITEM_STYLIZE_STARRY_NIGHT", "text": "Starry_night"},
        {"name": "scream", "id": "IDS_ITEM_STYLIZE_SCREAM", "text": "Scream"},
        {"name": "wave", "id": "IDS_ITEM_STYLIZE_WAVE", "text": "Wave"},
        {"name": "udnie", "id": "IDS_ITEM_STYLIZE_UDNIE", "text": "Udnie"},
        {"name": "custom", "id": "IDS_ITEM_STYLIZE_SENIOR", "text": "SENIOR"}
    ]

    function openGmic(name) {
        if (list.anchoredGmic.indexOf(name) >= 0)
            appMainWindow.showSpecialEffectWithAnchorPoint(list.gmicIds[name])
        else
            appMainWindow.showSpecialEffectDialog(list.gmicIds[name])
    }
    function applyStyle(index) {
        if (index < 9) {
            appMainWindow.doImageStylize(index, false, "", 0, 0, "confirm")
            return
        }
        appMainWindow.showDialog("VdObjectSettingEffectCustomStylize.qml", "optype=color&opkey=effectcolor&opColor=",
                                 false, 0, 0, appMainWindow.width, appMainWindow.height, true)
        appMainWindow.setShortcutEnabled(false)
    }

    // The cloud service's tools: the busy overlay covers the wait of each job.
    readonly property var online: [
        {"key": "cutout", "id": "IDS_ONLINE_CUTOUT", "text": "Cut-out", "icon": "edit-cut"},
        {"key": "separate", "id": "IDS_ONLINE_SEPARATE", "text": "Separation", "icon": "edit-select-all"},
        {"key": "sky", "id": "IDS_ONLINE_SKY", "text": "Sky", "icon": "weather-clear"},
        {"key": "superpoints", "id": "IDS_ONLINE_SUPER_POINTS", "text": "Super resolution", "icon": "zoom-in"},
        {"key": "beauty", "id": "IDS_ONLINE_SMART_BEAUTY", "text": "Smart beauty", "icon": "face-smile"}
    ]
    readonly property var onlineJobs: ({"separate": 0, "cutout": 2, "sky": 4})
    function runOnline(key) {
        if (key === "superpoints") {
            appMainWindow.dolineSuperPointsWindow()
            return
        }
        if (key === "beauty") {
            appMainWindow.doSmartBeautyPage()
            return
        }
        appMainWindow.showDialog("VdOnlineCutoutAnimation.qml", "", true, 0, 0, appMainWindow.width,
                                 appMainWindow.height, true)
        appMainWindow.doOnlineImageProcess(list.onlineJobs[key], {"type": key, "blur": Math.round(separateBlur.value)})
    }

    function applyOneClick(key) {
        if (key === "grey")
            appMainWindow.doImageGrey()
        else if (key === "sharp")
            appMainWindow.doImageSharp()
        else if (key === "filter")
            appMainWindow.doImageFilter()
        else if (key === "sharpening")
            appMainWindow.doImageMoresharpen(150)
        else if (key === "edgesharpen")
            appMainWindow.doImageEdgesharpen(2.0)
        else if (key === "pencil")
            appMainWindow.doImageOtherFilter(1)
        else
            appMainWindow.doImageEffect(key, list.oneClickPara[key] !== undefined ? list.oneClickPara[key] : 0)
    }
    function sendSliders(key, v, action) {
        switch (key) {
        case "blur": appMainWindow.doImageBlur("#00000000", v[0], 0, action); break
        case "mosaic": appMainWindow.doImageEffectForMosaicImage(v[0], v[1], action); break
        case "roll": appMainWindow.doImageEffectForRollImage(v[0], v[1], action); break
        case "ripple": appMainWindow.doImageEffectForRippleImage(v[0], v[1], v[2], 0, action); break
        case "spiral": appMainWindow.doImageEffectForSpiralImage(v[0], action); break
        case "rotate3d": appMainWindow.doImageEffectForRotate3DImage(v[0], v[1], true, action); break
        case "wind": appMainWindow.doImageEffectForWind(v[0], v[1], action); break
        case "shake": appMainWindow.doImageEffectForShake(v[0], v[1], action); break
        }
    }
    function openDialog(key) {
        var w = appMainWindow.width
        var h = appMainWindow.height
        if (key === "brightness") {
            appMainWindow.showDialog("VdObjectPhotoBrightness.qml", "", true, 0, 0, w, h, true)
        } else if (key === "levels") {
            appMainWindow.showDialog("VdColorLevelSetting.qml", "", true, 0, 0, w, h, true)
        } else if (key === "binarization") {
            appMainWindow.upBinarizationOutColor()
            appMainWindow.showDialog("VdBinarizationSetting.qml", "", true, 0, 0, w, h, true)
        } else if (key === "e-d-3") {
            appMainWindow.showSpecialEffectWithAnchorPoint(key)
        } else if (key.indexOf("e-") === 0) {
            appMainWindow.showSpecialEffectDialog(key)
        } else {
            appMainWindow.openObjectPhotoFunc(key)
        }
    }

    VdLabel {
        text: Theme.tr("IDS_EFFECT_QUICK", "Effects")
        colorKey: "rightToolBarTitleColor"
    }
    Flow {
        width: list.width
        spacing: Theme.px(4)
        Repeater {
            model: list.oneClick
            delegate: VdEffectThumb {
                objectName: "effect_" + modelData.key
                source: list.thumbSource(modelData.thumb)
                text: Theme.tr(modelData.id, modelData.text)
                onClicked: list.applyOneClick(modelData.key)
            }
        }
    }

    VdLabel {
        topPadding: Theme.px(8)
        text: Theme.tr("IDS_EFFECT_ADJUST", "Adjustments")
        colorKey: "rightToolBarTitleColor"
    }
    Grid {
        width: list.width
        columns: 2
        Repeater {
            model: list.dialogs
            delegate: VdIconButton {
                objectName: "effectDialog_" + modelData.key.replace(" ", "_")
                width: list.width / 2
                iconName: modelData.icon
                iconSize: Theme.px(18)
                text: Theme.tr(modelData.id, modelData.text)
                onClicked: list.openDialog(modelData.key)
            }
        }
    }
    VdLabel {
        topPadding: Theme.px(8)
        text: Theme.tr("IDS_EFFECT_ONLINE", "Online")
        colorKey: "rightToolBarTitleColor"
    }
    Grid {
        width: list.width
        columns: 2
        Repeater {
            model: list.online
            delegate: VdIconButton {
                objectName: "effectOnline_" + modelData.key
                width: list.width / 2
                iconName: modelData.icon
                iconSize: Theme.px(18)
                text: Theme.tr(modelData.id, modelData.text)
                onClicked: list.runOnline(modelData.key)
            }
        }
    }
    VdEffectSlider {
        id: separateBlur
        objectName: "onlineSeparateBlur"
        width: list.width
        colorKey: "rightToolBarLabelColor"
        label: Theme.tr("IDS_ONLINE_SEPARATE_BLUR", "Separation edge softness")
        from: 0; to: 50; value: 10
    }

    VdLabel {
        topPadding: Theme.px(8)
        text: Theme.tr("IDS_EFFECT_STYLES", "Styles")
        colorKey: "rightToolBarTitleColor"
    }
    Flow {
        width: list.width
        spacing: Theme.px(4)
        Repeater {
            model: list.styles
            delegate: Column {
                objectName: "effectStyle_e-c-" + index
                width: Theme.px(52)
                spacing: Theme.px(2)
                Image {
                    width: parent.width
                    height: width
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    source: appSetting.commonSkinPath + "style_preview/" + modelData.name + ".jpg"
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: list.applyStyle(index)
                    }
                }
                VdLabel {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    sizeKey: "font12"
                    colorKey: "rightToolBarLabelColor"
                    text: Theme.tr(modelData.id, modelData.text)
                }
            }
        }
    }

    VdLabel {
        topPadding: Theme.px(8)
        text: Theme.tr("IDS_EFFECT_GMIC", "Artistic filters")
        colorKey: "rightToolBarTitleColor"
    }
    Grid {
        width: list.width
        columns: 2
        Repeater {
            model: GmicLines.names
            delegate: VdIconButton {
                objectName: "effectGmic_" + modelData
                width: list.width / 2
                iconName: "view-filter"
                iconSize: Theme.px(18)
                text: Theme.tr(GmicLines.specs[modelData].titleId, GmicLines.specs[modelData].title)
                onClicked: list.openGmic(modelData)
            }
        }
    }

    VdLabel {
        topPadding: Theme.px(8)
        text: Theme.tr("IDS_EFFECT_FILTERS", "Filters")
        colorKey: "rightToolBarTitleColor"
    }
    Flow {
        width: list.width
        spacing: Theme.px(4)
        Repeater {
            model: list.withSliders
            delegate: VdEffectThumb {
                objectName: "effect_" + modelData.key
                source: list.thumbSource(modelData.thumb)
                text: Theme.tr(modelData.id, modelData.text)
                checked: list.open === modelData.key
                onClicked: {
                    list.open = list.open === modelData.key ? "" : modelData.key
                    list.ranges = list.slidersOf(modelData)
                    list.values = list.ranges.map(function (s) { return s[2] })
                }
            }
        }
    }
    // The sliders of the open entry: each release previews, Apply confirms.
    Column {
        visible: list.open !== ""
        width: list.width
        Repeater {
            model: list.open !== "" ? list.ranges : []
            delegate: VdEffectSlider {
                objectName: "effectSlider_" + index
                width: list.width
                colorKey: "rightToolBarLabelColor"
                from: modelData[0]; to: modelData[1]; value: modelData[2]
                onReleased: {
                    var v = list.values.slice()
                    v[index] = Math.round(value)
                    list.values = v
                    list.sendSliders(list.open, v, "preview")
                }
            }
        }
        Row {
            spacing: Theme.px(8)
            VdTextButton {
                objectName: "effectSlidersCancel"
                text: Theme.tr("IDS_BTN_CANCEL", "Cancel")
                onClicked: { list.sendSliders(list.open, list.values, "cancel"); list.open = "" }
            }
            VdTextButton {
                objectName: "effectSlidersApply"
                primary: true
                text: Theme.tr("IDS_BTN_APPLY", "Apply")
                onClicked: { list.sendSliders(list.open, list.values, "confirm"); list.open = "" }
            }
        }
    }
}
