import QtQuick 2.15
import QtQuick.Controls 2.15
import "../../theme"
import "../.."

// The brush and eraser options of the top tool bar: the preset, size with its preview
// beside the canvas, opacity, colour, pressure and the advanced settings.
Row {
    id: bar
    objectName: "painterToolBar"
    spacing: Theme.px(3)

    readonly property bool erase: appMainWindow.eraseMode
    property string colour: "#FF000000"
    property string presetName: ""
    property string presetPreview: ""
    readonly property var swatches: ["#FF000000", "#FFFFFFFF", "#FFFF0000", "#FF00A000", "#FF0080FF"]

    // The tool's chosen preset, then what the person set over it; never the engine's start size.
    function apply() {
        var preset = currentPreset()
        var params = { "eraserMode": bar.erase,
                       "radius": bar.erase ? appMainWindow.eraserSize : appMainWindow.painterBrushSize,
                       "opacity": (bar.erase ? appMainWindow.eraserOpacity : appMainWindow.painterBrushOpacity) / 100.0,
                       "color": bar.colour,
                       "disable_pressure": !pressure.checked }
        if (preset)
            params["kpp_file"] = preset.file_path
        appMainWindow.setParamForPainter(params)
        bar.presetName = preset ? preset.display_name : ""
        bar.presetPreview = preset ? preset.preview_path : ""
    }

    function currentPreset() {
        var chosen = appSetting.get_painter_current_param(bar.erase)
        var families = appSetting.get_painter_param("catalog", "", bar.erase)
        var family = families[chosen.catalog || 0]
        if (!family)
            return null
        var items = appSetting.get_painter_param("item", family.name, bar.erase)
        return items[chosen.item || 0] || null
    }

    function setSize(value) {
        if (bar.erase)
            appMainWindow.eraserSize = value
        else
            appMainWindow.painterBrushSize = value
        appMainWindow.setParamForPainter("radius", value)
    }

    function setColour(value) {
        bar.colour = value
        hex.text = value.substring(3)
        appMainWindow.setParamForPainter("color", value)
    }

    // The bar is made anew each time the brush is chosen: it shows the colour the brush keeps.
    function keptColour() {
        var kept = appMainWindow.getParamForPainter().color
        return typeof kept === "string" && /^#[0-9A-Fa-f]{8}$/.test(kept) ? kept.toUpperCase() : bar.colour
    }

    Connections {
        target: appMainWindow
        function onCurrentToolChanged(toolName) {
            if (toolName === "painter" || toolName === "eraser")
                bar.apply()
        }
        function onBrushEraserAdvanceParamsChanged(action, value) {
            if (action === "brushSize")
                size.value = value
            else if (action === "brushAlpha")
                opacity.value = value
        }
    }
    Component.onCompleted: {
        bar.colour = keptColour()
        hex.text = bar.colour.substring(3)
        apply()
    }

    Rectangle {
        objectName: "painterPreset"
        anchors.verticalCenter: parent.verticalCenter
        width: Theme.px(48)
        height: Theme.px(30)
        radius: Theme.px(4)
        color: presetArea.containsMouse ? Theme.color("topToolBarDividerColor") : "transparent"
        border.color: Theme.color("topToolBarBorderColor")
        Image {
            anchors.fill: parent
            anchors.margins: Theme.px(3)
            source: bar.presetPreview !== "" ? bar.presetPreview : ""
            fillMode: Image.PreserveAspectFit
        }
        MouseArea {
            id: presetArea
            anchors.fill: parent
            hoverEnabled: true
            onClicked: appMainWindow.showDialog("./pad/VdBrushSelectorDialog.qml", "", true, 0, 0,
                                                appMainWindow.width, appMainWindow.height, true)
        }
    }

    VdToolSlider {
        id: size
        anchors.verticalCenter: parent.verticalCenter
        label: Theme.tr("IDS_LABEL_SIZE", "Size")
        sliderName: "painterSize"
        from: 1; to: 1000
        value: bar.erase ? appMainWindow.eraserSize : appMainWindow.painterBrushSize
        onMoved: {
            bar.setSize(Math.round(value))
            appMainWindow.doPreviewPenSize(Math.round(value))
        }
        onPressedChanged: if (!pressed) appMainWindow.doHidePenSize()
    }

    VdToolSlider {
        id: opacity
        anchors.verticalCenter: parent.verticalCenter
        label: Theme.tr("IDS_LABEL_OPACITY", "Opacity")
        sliderName: "painterOpacity"
        // Narrower than the size's: the whole bar fits a full-width window.
        sliderWidth: Theme.px(64)
        from: 1; to: 100
        value: bar.erase ? appMainWindow.eraserOpacity : appMainWindow.painterBrushOpacity
        onMoved: {
            var v = Math.round(value)
            if (bar.erase)
                appMainWindow.eraserOpacity = v
            else
                appMainWindow.painterBrushOpacity = v
            appMainWindow.setParamForPainter("opacity", v / 100.0)
        }
    }

    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.px(3)
        visible: !bar.erase
        Repeater {
            model: bar.swatches
            Rectangle {
                objectName: "painterSwatch" + index
                width: Theme.px(16)
                height: Theme.px(16)
                radius: Theme.px(3)
                color: "#" + modelData.substring(3)
                border.color: bar.colour === modelData ? Theme.color("mainText") : Theme.color("topToolBarBorderColor")
                border.width: bar.colour === modelData ? 2 : 1
                MouseArea { anchors.fill: parent; onClicked: bar.setColour(modelData) }
            }
        }
        TextField {
            id: hex
            objectName: "painterHex"
            width: Theme.px(66)
            height: Theme.px(24)
            text: "000000"
            font.pixelSize: Theme.font("font12")
            validator: RegularExpressionValidator { regularExpression: /[0-9A-Fa-f]{6}/ }
            // Return gives the keys back to the tools ([, ], E and the others).
            onAccepted: {
                bar.setColour("#FF" + text.toUpperCase())
                focus = false
            }
        }
    }

    CheckBox {
        id: pressure
        objectName: "painterPressure"
        anchors.verticalCenter: parent.verticalCenter
        checked: true
        ToolTip.visible: hovered
        ToolTip.text: Theme.tr("IDS_LABEL_PRESSURE", "Pressure")
        onToggled: appMainWindow.setParamForPainter("disable_pressure", !checked)
    }

    VdIconButton {
        objectName: "painterAdvanced"
        anchors.verticalCenter: parent.verticalCenter
        iconName: "configure"
        tip: Theme.tr("IDS_LABEL_ADVANCED", "Advanced")
        onClicked: appMainWindow.showDialog("./pad/VdBrushAdvanceSettingDialogPC.qml", "", true, 0, 0,
                                            appMainWindow.width, appMainWindow.height, true)
    }
}
