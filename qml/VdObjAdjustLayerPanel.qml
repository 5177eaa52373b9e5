import QtQuick 2.15
import QtQuick.Controls 2.15
import com.lumaroo.CBezierPanel 1.0
import "theme"

// The Properties tab of an adjustment layer: the page of its kind. A page previews on
// the canvas while a value moves, confirms (one undo step) when a value is let go, and
// reads the layer again after undo and redo. Opening a page writes nothing: the layer
// already shows its settings, and the curve drawn here is rounded to its pixels.
Item {
    id: panel
    objectName: "adjustLayerPanel"

    // 0: no adjustment layer selected, -1: several, else the kind of the one.
    property int layerType: 0
    readonly property bool shown: layerType !== 0
    property var params: ({})
    // Which channel or tone range the levels and colour balance pages show.
    property int channel: 0
    // The levels picture exists once the window has drawn it for this layer; other
    // pictures announce themselves the same way.
    property bool levelsReady: false
    property bool drawingLevels: false

    readonly property var kindNames: ({
        "1000": ["IDS_SHARPEN_EFFECT_THRESHOLD_UNIT", "Colour scales"],
        "1001": ["IDS_OBJECT_PHOTO_ADJUST_BRIGHTNESS", "Brightness"],
        "1002": ["IDS_COLOR_BALANCE", "Colour balance"],
        "1003": ["IDS_LABEL_INFORMATION_CURVE", "Curve"],
        "1004": ["IDS_LAYERLIST_COLOR_FILL", "Colour fill"],
        "1005": ["IDS_LAYERLIST_GRADIENT_COLOR_FILL", "Gradient colour fill"],
        "1006": ["IDS_OBJECT_PHOTO_HUE_SATURATION", "Hue"],
        "1007": ["IDS_LABLE_OPPOSITE", "Invert"],
        "1008": ["IDS_ART_TEXT_PATTERNS", "Pattern fill"]
    })


    // A kind read from a file that has no page here: its settings stay as the file has them.
    readonly property bool kindHeld: layerType === -1 || kindNames[String(layerType)] !== undefined

    function reload(opening) {
        if (opening)
            levelsReady = false
        if (layerType < 1000) {
            params = ({})
            return
        }
        var map = appMainWindow.getLayerEffectsParameters()
        var read = ({})
        try {
            read = JSON.parse(map["effectlayer_params"] || "{}")
        } catch (e) {
            read = ({})
        }
        if (read === null || typeof read !== "object" || Array.isArray(read))
            read = ({})
        read.effecttype = layerType
        params = read
        if (layerType === 1003)
            curve.initWithJsonParam(JSON.stringify(read))
        if (layerType === 1000 && opening) {
            drawingLevels = true
            appMainWindow.initColorScaleImage()
            drawingLevels = false
        }
    }

    function send(action) {
        var json = layerType === 1003 ? curve.getJsonParam() : JSON.stringify(params)
        appMainWindow.setEffectLayerParam(json, action)
    }

    function value(key, index, fallback) {
        var v = params[key]
        if (index >= 0)
            v = Array.isArray(v) ? v[index] : undefined
        return (typeof v === "number" && isFinite(v)) ? v : fallback
    }

    function setValue(key, index, v) {
        var next = Object.assign({}, params)
        if (index >= 0) {
            var list = Array.isArray(next[key]) ? next[key].slice() : [0, 0, 0, 0, 0]
            list[index] = v
            next[key] = list
        } else {
            next[key] = v
        }
        params = next
    }

    Connections {
        target: appMainWindow
        ignoreUnknownSignals: true
        function onNotifyClickAdjustLayer(type) {
            panel.layerType = type
            panel.channel = 0
            panel.reload(true)
        }
        function onNotifyEffectLayerParamChanged() { panel.reload(false) }
        function onNotifyPreviewImage() {
            if (panel.drawingLevels)
                panel.levelsReady = true
            if (panel.layerType !== 1000 || !panel.levelsReady)
                return
            levelsHistogram.source = ""
            levelsHistogram.source = "image://ColorLevelImage"
        }
    }

    // The gradient's stops, whether the layer holds them as a list or as its text.
    function gradientStops() {
        var info = params.colorInfos || {}
        var stops = info.stops
        if (typeof stops === "string") {
            try {
                stops = JSON.parse(stops)
            } catch (e) {
                stops = []
            }
        }
        return Array.isArray(stops) && stops.length >= 2 ? stops
               : [{"position": 0, "color": "#ff000000"}, {"position": 1, "color": "#ffffffff"}]
    }

    function setGradientStop(index, color) {
        var stops = gradientStops().slice()
        var at = index === 0 ? 0 : stops.length - 1
        stops[at] = Object.assign({}, stops[at], {"color": color})
        var info = Object.assign({}, params.colorInfos || {})
        info.stops = JSON.stringify(stops)
        setValue("colorInfos", -1, info)
    }

    // The sliders of each kind: member, index in its array (-1: a plain number), range.
    readonly property var sliderSpecs: {
        var c = panel.channel
        var tone = ["shadows", "midtones", "highlights"][Math.min(c, 2)]
        var hueKey = panel.params.colorize ? "param_data_colorize" : "param_data_0"
        switch (panel.layerType) {
        case 1000: return [
            {"key": "low_input", "index": c, "from": 0, "to": 253, "step": 1, "def": 0, "id": "IDS_LEVEL_INPUT_LOW", "text": "Input shadows"},
            {"key": "gamma", "index": c, "from": 0.1, "to": 9.99, "step": 0.01, "def": 1, "id": "IDS_LEVEL_GAMMA", "text": "Gamma"},
            {"key": "high_input", "index": c, "from": 2, "to": 255, "step": 1, "def": 255, "id": "IDS_LEVEL_INPUT_HIGH", "text": "Input highlights"},
            {"key": "low_output", "index": c, "from": 0, "to": 255, "step": 1, "def": 0, "id": "IDS_LEVEL_OUTPUT_LOW", "text": "Output shadows"},
            {"key": "high_output", "index": c, "from": 0, "to": 255, "step": 1, "def": 255, "id": "IDS_LEVEL_OUTPUT_HIGH", "text": "Output highlights"}]
        case 1001: return [
            {"key": "bright", "index": -1, "from": -127, "to": 127, "step": 1, "def": 0, "id": "IDS_IMAGE_BRIGHTNESS", "text": "Brightness"},
            {"key": "contrast", "index": -1, "from": -127, "to": 127, "step": 1, "def": 0, "id": "IDS_IMAGE_CONTRAST", "text": "Contrast"}]
        case 1002: return [
            {"key": "cyan_" + tone, "index": -1, "from": -100, "to": 100, "step": 1, "def": 0, "id": "IDS_COLOR_BALANCE_CYAN_RED", "text": "Cyan / Red"},
            {"key": "magenta_" + tone, "index": -1, "from": -100, "to": 100, "step": 1, "def": 0, "id": "IDS_COLOR_BALANCE_MAGENTA_GREEN", "text": "Magenta / Green"},
            {"key": "yellow_" + tone, "index": -1, "from": -100, "to": 100, "step": 1, "def": 0, "id": "IDS_COLOR_BALANCE_YELLOW_BLUE", "text": "Yellow / Blue"}]
        case 1005: return [
            {"key": "angle", "index": -1, "from": -180, "to": 180, "step": 1, "def": 90, "id": "IDS_LABEL_ANGLE", "text": "Angle"},
            {"key": "scale", "index": -1, "from": 10, "to": 150, "step": 1, "def": 100, "id": "IDS_LABEL_SCALE", "text": "Scale"},
            {"key": "opacity", "index": -1, "from": 0, "to": 100, "step": 1, "def": 100, "id": "IDS_LABEL_OPACITY", "text": "Opacity"}]
        case 1006: return [
            {"key": hueKey, "index": 4, "from": panel.params.colorize ? 0 : -180, "to": panel.params.colorize ? 360 : 180, "step": 1, "def": 0, "id": "IDS_IMAGE_HUE", "text": "Hue"},
            {"key": hueKey, "index": 5, "from": -100, "to": 100, "step": 1, "def": 0, "id": "IDS_IMAGE_SATURATION", "text": "Saturation"},
            {"key": hueKey, "index": 6, "from": -100, "to": 100, "step": 1, "def": 0, "id": "IDS_IMAGE_LIGHTNESS", "text": "Lightness"}]
        case 1008: return [
            {"key": "angle", "index": -1, "from": -180, "to": 180, "step": 1, "def": 0, "id": "IDS_LABEL_ANGLE", "text": "Angle"},
            {"key": "scale", "index": -1, "from": 1, "to": 1000, "step": 1, "def": 100, "id": "IDS_LABEL_SCALE", "text": "Scale"}]
        default: return []
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.color("rightToolBarItemBgColor")
        visible: panel.shown
    }

    Flickable {
        anchors.fill: parent
        anchors.margins: Theme.px(12)
        visible: panel.shown
        clip: true
        contentHeight: page.height

        Column {
            id: page
            width: parent.width
            spacing: Theme.px(8)

            VdLabel {
                objectName: "adjustLayerTitle"
                width: parent.width
                sizeKey: "font16"
                colorKey: "rightToolBarTitleColor"
                text: panel.layerType === -1
                      ? Theme.tr("IDS_LAYERLIST_MULTI_ADJUST", "Several adjustment layers")
                      : (panel.kindNames[String(panel.layerType)]
                         ? Theme.tr(panel.kindNames[String(panel.layerType)][0], panel.kindNames[String(panel.layerType)][1])
                         : Theme.tr("IDS_LAYERLIST_ADJUST_LAYER", "Adjustment layer"))
            }
            VdLabel {
                objectName: "adjustLayerNote"
                width: parent.width
                wrapMode: Text.WordWrap
                sizeKey: "font12"
                colorKey: "rightToolBarTitleColor"
                visible: panel.layerType === -1 || panel.layerType === 1007 || !panel.kindHeld
                text: panel.layerType === -1
                      ? Theme.tr("IDS_LAYERLIST_MULTI_ADJUST_NOTE", "Select one adjustment layer to edit its settings.")
                      : panel.kindHeld
                        ? Theme.tr("IDS_LAYERLIST_NO_SETTINGS", "This adjustment has no settings.")
                        : Theme.tr("IDS_LAYERLIST_KIND_NOT_EDITABLE",
                                   "This kind of adjustment cannot be edited here. It keeps the settings the file gave it.")
            }

            ComboBox {
                objectName: "adjustLayerChannel"
                width: parent.width
                visible: panel.layerType === 1000 || panel.layerType === 1002
                model: panel.layerType === 1002
                       ? [Theme.tr("IDS_COLOR_BALANCE_SHADOWS", "Shadows"), Theme.tr("IDS_COLOR_BALANCE_MIDTONES", "Midtones"),
                          Theme.tr("IDS_COLOR_BALANCE_HIGHLIGHTS", "Highlights")]
                       : [Theme.tr("IDS_LABEL_RGB", "RGB"), Theme.tr("IDS_MODEL_COLOR_RED", "R"),
                          Theme.tr("IDS_MODEL_COLOR_GREEN", "G"), Theme.tr("IDS_MODEL_COLOR_BLUE", "B")]
                currentIndex: panel.channel
                onActivated: {
                    panel.channel = index
                    if (panel.layerType === 1000)
                        appMainWindow.updateColorScaleImage(index)
                }
            }

            Image {
                id: levelsHistogram
                objectName: "adjustLayerHistogram"
                visible: panel.layerType === 1000 && panel.levelsReady
                width: page.width
                height: visible ? width * 0.4 : 0
                fillMode: Image.Stretch
                cache: false
            }

            CheckBox {
                id: colorizeBox
                objectName: "adjustLayerColorize"
                visible: panel.layerType === 1006
                text: Theme.tr("IDS_IMAGE_COLORIZE", "Colorize")
                // The panel's caption colour, as the sliders': the style's own is dark on the dark panel.
                contentItem: VdLabel {
                    text: colorizeBox.text
                    colorKey: "rightToolBarTitleColor"
                    sizeKey: "font12"
                    leftPadding: colorizeBox.indicator.width + colorizeBox.spacing
                }
                checked: panel.params.colorize === true
                onToggled: {
                    panel.setValue("colorize", -1, checked)
                    panel.send("confirm")
                }
            }

            Repeater {
                model: panel.sliderSpecs
                delegate: VdEffectSlider {
                    objectName: "adjustLayer_" + modelData.key + (modelData.index >= 0 ? "_" + modelData.index : "")
                    width: page.width
                    colorKey: "rightToolBarTitleColor"
                    label: Theme.tr(modelData.id, modelData.text)
                    from: modelData.from
                    to: modelData.to
                    stepSize: modelData.step
                    value: panel.value(modelData.key, modelData.index, modelData.def)
                    onMoved: {
                        panel.setValue(modelData.key, modelData.index, value)
                        panel.send("preview")
                    }
                    onReleased: panel.send("confirm")
                }
            }

            CheckBox {
                id: luminosityBox
                objectName: "adjustLayerPreserveLuminosity"
                visible: panel.layerType === 1002
                text: Theme.tr("IDS_COLOR_BALANCE_PRESERVE_LUMINOSITY", "Preserve luminosity")
                contentItem: VdLabel {
                    text: luminosityBox.text
                    colorKey: "rightToolBarTitleColor"
                    sizeKey: "font12"
                    leftPadding: luminosityBox.indicator.width + luminosityBox.spacing
                }
                checked: panel.params.preserve_luminosity === true
                onToggled: {
                    panel.setValue("preserve_luminosity", -1, checked)
                    panel.send("confirm")
                }
            }

            Row {
                visible: panel.layerType === 1004
                spacing: Theme.px(8)
                VdLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    colorKey: "rightToolBarTitleColor"
                    text: Theme.tr("IDS_LAYERLIST_COLOR_FILL", "Colour fill")
                }
                VdColorSwatch {
                    objectName: "adjustLayerFillColor"
                    colorKey: "adjustLayerFill"
                    current: "#" + String(panel.params.color || "ff000000")
                    onPicked: {
                        if (action === "")
                            return
                        // Eight digits, alpha first: the picker's opacity is the fill's.
                        panel.setValue("color", -1, color.substring(1).toLowerCase())
                        panel.send(action === "cancel" ? "preview" : action)
                    }
                }
            }

            Row {
                visible: panel.layerType === 1005
                spacing: Theme.px(8)
                Repeater {
                    model: [{"index": 0, "id": "IDS_GRADIENT_START", "text": "Start"},
                            {"index": 1, "id": "IDS_GRADIENT_END", "text": "End"}]
                    delegate: Row {
                        spacing: Theme.px(6)
                        VdLabel {
                            anchors.verticalCenter: parent.verticalCenter
                            colorKey: "rightToolBarTitleColor"
                            text: Theme.tr(modelData.id, modelData.text)
                        }
                        VdColorSwatch {
                            objectName: "adjustLayerGradientStop" + modelData.index
                            colorKey: "adjustLayerGradient" + modelData.index
                            current: {
                                var stops = panel.gradientStops()
                                return stops[modelData.index === 0 ? 0 : stops.length - 1].color
                            }
                            onPicked: {
                                if (action === "")
                                    return
                                panel.setGradientStop(modelData.index, color)
                                panel.send(action === "cancel" ? "preview" : action)
                            }
                        }
                    }
                }
            }

            Item {
                visible: panel.layerType === 1003
                width: page.width
                height: visible ? width : 0
                Rectangle {
                    anchors.fill: parent
                    color: Theme.color("rightToolBarHeadBgColor")
                }
                CBezierPanel {
                    id: curve
                    objectName: "adjustLayerCurve"
                    anchors.fill: parent
                    border: 4
                    onCurveChanged: panel.send(bDraging ? "preview" : "confirm")
                }
            }
        }
    }
}
