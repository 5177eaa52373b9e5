import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import com.lumaroo.mainwindow 1.0
import "../../theme"
import "../../theme/PageString.js" as PageString

// The colour selector: HSV picker, HSV, RGB and CMYK sliders, presets, hex and opacity,
// and the eyedropper. Each panel's change goes through the colour controller so that the
// others follow; the result leaves as colorSelectionChanged(opkey, action, {color, alpha}).
Rectangle {
    id: page
    // Escape closes, as the close button does.
    focus: true
    Keys.onEscapePressed: page.close("cancel")
    objectName: "colorSelectorDialog"
    readonly property string pageName: "pad/colorselector/VdMeColorSelectorDialog.qml"
    property string opkey: ""
    property bool isBackground: false
    // An offer beside the bucket: it withdraws, as cancelled, when the person moves on.
    property bool offer: false
    property color current: "red"
    property int alpha: 255
    property color original: "red"
    property int originalAlpha: 255
    // Relays change the panels; a panel moved by a relay does not answer.
    property bool syncing: false
    readonly property var presets: ["#000000", "#ffffff", "#ff0000", "#ff8000", "#ffff00", "#00c000", "#00ffff",
                                    "#0000ff", "#8000ff", "#ff00ff", "#808080", "#add8e6", "#804000", "#ffc0cb"]

    color: Theme.color("topToolBarBackgroundColor")
    border.color: Theme.color("topToolBarBorderColor")
    radius: Theme.px(8)

    function hexOf(c, a) {
        var argb = Qt.rgba(c.r, c.g, c.b, a / 255)
        return argb.toString()
    }

    // A panel chose c: the other panels follow through the controller, then the caller hears.
    function choose(c, source, action) {
        page.current = Qt.rgba(c.r, c.g, c.b, 1)
        if (colorController) {
            page.syncing = true
            if (source !== "hsv")
                colorController.notifyUpdateHsvUI(page.current, "colorSelector")
            if (source !== "rgb")
                colorController.notifyUpdateRgbUI(page.current, 1)
            if (source !== "cmyk")
                colorController.notifyUpdateCmykUI(page.current, 1)
            if (source !== "preset")
                colorController.notifyUpdatePresetsPanelUI(page.current)
            page.syncing = false
        }
        if (source !== "hex")
            hexField.text = page.current.toString().substring(1)
        send(action === undefined ? "preview" : action)
    }

    function send(action) {
        var name = Qt.rgba(page.current.r, page.current.g, page.current.b, 1).toString()
        var hex = "#" + ("0" + page.alpha.toString(16)).slice(-2) + name.substring(1)
        appMainWindow.colorSelectorValue = hex
        var params = { "color": name, "alpha": page.alpha, "action": action }
        appMainWindow.colorSelectionChanged(page.opkey, action, { "color": name, "alpha": page.alpha })
        apply(params)
    }

    // Where the colour of each caller goes.
    function apply(params) {
        var action = params.action
        if (page.opkey === "canvasfillcolor") {
            var fill = { "color": params.color, "alpha": params.alpha, "action": action }
            if (page.isBackground)
                fill.isBackground = true
            appMainWindow.setFillProperty(true, 1, fill)
        } else if (page.opkey === "pencolor") {
            if (action === "confirm")
                appMainWindow.setPenParameter({ "pen_color": params.color, "pen_alpha": params.alpha })
        } else if (page.opkey === "bucketcolor") {
            if (action === "confirm") {
                appMainWindow.userOperRecord = { "bucketparam": { "color": params.color, "alpha": params.alpha,
                                                                  "fill_type": 1 } }
                appMainWindow.updateUserOperRecord()
            }
            appMainWindow.setFillProperty(false, 1, { "color": params.color, "alpha": params.alpha, "action": action })
        }
    }

    function close(action) {
        if (action === "cancel") {
            page.current = page.original
            page.alpha = page.originalAlpha
        }
        send(action)
        appMainWindow.closeDialog(page.pageName)
    }

    Connections {
        target: appMainWindow
        function onSettingPageChanged(pageData) {
            if (!PageString.isFor(pageData, page.pageName))
                return
            page.opkey = PageString.value(pageData, "opkey")
            page.isBackground = PageString.value(pageData, "isBackground") === "true"
            page.offer = PageString.value(pageData, "offer") === "true"
            var start = PageString.value(pageData, "opColor")
            var parsed = colorController ? colorController.colorFromName(start) : undefined
            if (start === "" || !parsed || !parsed.valid)
                start = "#ffff0000"
            var c = colorController ? colorController.colorFromName(start) : Qt.lighter(start, 1.0)
            page.alpha = Math.round(c.a * 255)
            page.original = Qt.rgba(c.r, c.g, c.b, 1)
            page.originalAlpha = page.alpha
            page.syncing = true
            opacitySlider.value = page.alpha
            page.syncing = false
            page.current = page.original
            if (colorController) {
                colorController.notifyUpdateHsvUI(page.current, "colorSelector")
                colorController.notifyUpdateRgbUI(page.current, 1)
                colorController.notifyUpdateCmykUI(page.current, 1)
            }
            hexField.text = page.current.toString().substring(1)
        }
        function onSyncSuckerColor(opkey, c) {
            if (opkey === page.opkey)
                page.choose(c, "sucker", "preview")
        }
        function onLeftToolBarChanged(action) {
            if (page.offer && action !== CVDMainWindow.BUCKETPEN)
                page.close("cancel")
        }
        function onObjectSelectionChanged(objectType) {
            if (page.offer && objectType !== "canvasbgfill" && objectType !== "paintbucket")
                page.close("cancel")
        }
        function onNotifyClickCanvas() {
            if (page.offer)
                page.close("cancel")
        }
    }

    Connections {
        target: colorController
        ignoreUnknownSignals: true
        function onSignalUpdateHsvUI(h, s, v, qmlType) {
            page.syncing = true
            hueSlider.value = h
            satSlider.value = s * 100
            valSlider.value = v * 100
            page.syncing = false
        }
        function onSignalUpdateRgbUI(rgb, ratio) {
            page.syncing = true
            redSlider.value = Math.round(rgb.r * 255)
            greenSlider.value = Math.round(rgb.g * 255)
            blueSlider.value = Math.round(rgb.b * 255)
            page.syncing = false
        }
        function onSignalUpdateCmykUI(c, m, y, k, ratio) {
            page.syncing = true
            cyanSlider.value = c * 100
            magentaSlider.value = m * 100
            yellowSlider.value = y * 100
            blackSlider.value = k * 100
            page.syncing = false
        }
    }

    function fromHsv() {
        if (!page.syncing && colorController)
            page.choose(colorController.colorFromHsv(hueSlider.value / 360, satSlider.value / 100, valSlider.value / 100, 1), "hsv")
    }
    function fromRgb() {
        if (!page.syncing)
            page.choose(Qt.rgba(redSlider.value / 255, greenSlider.value / 255, blueSlider.value / 255, 1), "rgb")
    }
    function fromCmyk() {
        if (page.syncing || !appMainWindow)
            return
        page.choose(appMainWindow.colorFromCMYK(cyanSlider.value / 100, magentaSlider.value / 100,
                                                yellowSlider.value / 100, blackSlider.value / 100), "cmyk")
    }

    component ChannelSlider: RowLayout {
        Layout.preferredHeight: Theme.px(26)
        property alias value: slider.value
        property alias to: slider.to
        property string label: ""
        signal moved()
        spacing: Theme.px(6)
        VdLabel { text: parent.label; Layout.preferredWidth: Theme.px(18) }
        Slider {
            id: slider
            Layout.fillWidth: true
            from: 0
            stepSize: 1
            onMoved: parent.moved()
        }
        VdLabel { text: Math.round(slider.value); Layout.preferredWidth: Theme.px(30) }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.px(12)
        spacing: Theme.px(6)

        VdLabel { text: Theme.tr("IDS_COLOR_SELECT", "Colour") }

        // HSV picker: saturation to the right, value upwards, at the slider's hue.
        Rectangle {
            id: picker
            objectName: "colorSelectorPicker"
            Layout.fillWidth: true
            Layout.preferredHeight: Theme.px(100)
            color: colorController ? colorController.colorFromHsv(hueSlider.value / 360, 1, 1, 1) : "red"
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: "#ffffffff" }
                    GradientStop { position: 1; color: "#00ffffff" }
                }
            }
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0; color: "#00000000" }
                    GradientStop { position: 1; color: "#ff000000" }
                }
            }
            Rectangle {
                width: Theme.px(10); height: width; radius: width / 2
                color: "transparent"; border.color: "white"; border.width: 2
                x: satSlider.value / 100 * picker.width - width / 2
                y: (1 - valSlider.value / 100) * picker.height - height / 2
            }
            MouseArea {
                anchors.fill: parent
                function pick(mouse) {
                    page.syncing = true
                    satSlider.value = Math.max(0, Math.min(100, mouse.x / width * 100))
                    valSlider.value = Math.max(0, Math.min(100, (1 - mouse.y / height) * 100))
                    page.syncing = false
                    page.fromHsv()
                }
                onPressed: pick(mouse)
                onPositionChanged: pick(mouse)
            }
        }

        ChannelSlider { id: hueSlider; objectName: "hueSlider"; label: "H"; to: 359; Layout.fillWidth: true; onMoved: page.fromHsv() }
        ChannelSlider { id: satSlider; objectName: "saturationSlider"; label: "S"; to: 100; Layout.fillWidth: true; onMoved: page.fromHsv() }
        ChannelSlider { id: valSlider; objectName: "valueSlider"; label: "V"; to: 100; Layout.fillWidth: true; onMoved: page.fromHsv() }
        ChannelSlider { id: redSlider; objectName: "redSlider"; label: "R"; to: 255; Layout.fillWidth: true; onMoved: page.fromRgb() }
        ChannelSlider { id: greenSlider; objectName: "greenSlider"; label: "G"; to: 255; Layout.fillWidth: true; onMoved: page.fromRgb() }
        ChannelSlider { id: blueSlider; objectName: "blueSlider"; label: "B"; to: 255; Layout.fillWidth: true; onMoved: page.fromRgb() }
        ChannelSlider { id: cyanSlider; objectName: "cyanSlider"; label: "C"; to: 100; Layout.fillWidth: true; onMoved: page.fromCmyk() }
        ChannelSlider { id: magentaSlider; objectName: "magentaSlider"; label: "M"; to: 100; Layout.fillWidth: true; onMoved: page.fromCmyk() }
        ChannelSlider { id: yellowSlider; objectName: "yellowSlider"; label: "Y"; to: 100; Layout.fillWidth: true; onMoved: page.fromCmyk() }
        ChannelSlider { id: blackSlider; objectName: "blackSlider"; label: "K"; to: 100; Layout.fillWidth: true; onMoved: page.fromCmyk() }

        Flow {
            Layout.fillWidth: true
            spacing: Theme.px(4)
            Repeater {
                model: page.presets
                Rectangle {
                    objectName: "preset_" + modelData.substring(1)
                    width: Theme.px(20); height: width; radius: Theme.px(3)
                    color: modelData
                    border.color: Theme.color("topToolBarBorderColor")
                    MouseArea { anchors.fill: parent; onClicked: page.choose(Qt.lighter(modelData, 1.0), "preset") }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.px(6)
            Rectangle {
                objectName: "colorSelectorSwatch"
                width: Theme.px(28); height: width; radius: Theme.px(4)
                color: Qt.rgba(page.current.r, page.current.g, page.current.b, page.alpha / 255)
                border.color: Theme.color("topToolBarBorderColor")
            }
            VdLabel { text: "#" }
            TextField {
                id: hexField
                objectName: "colorSelectorHex"
                Layout.fillWidth: true
                selectByMouse: true
                // A text Qt cannot read as a colour is refused and the field goes back.
                onEditingFinished: {
                    var c = colorController ? colorController.colorFromName("#" + text) : undefined
                    if (c && c.valid && (text.length === 6 || text.length === 3))
                        page.choose(c, "hex")
                    else
                        text = page.current.toString().substring(1)
                }
            }
            VdIconButton {
                objectName: "colorSelectorEyedropper"
                iconName: "color-picker"
                onClicked: appMainWindow.doColorSucker(page.opkey)
            }
        }

        RowLayout {
            Layout.fillWidth: true
            VdLabel { text: Theme.tr("IDS_OPACITY", "Opacity") }
            Slider {
                id: opacitySlider
                objectName: "colorSelectorOpacity"
                Layout.fillWidth: true
                from: 0; to: 255; stepSize: 1
                onMoved: { page.alpha = Math.round(value); page.send("preview") }
            }
            VdLabel { text: Math.round(page.alpha * 100 / 255) + "%" }
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            VdTextButton {
                objectName: "colorSelectorCancel"
                text: Theme.tr("IDS_BTN_CANCEL", "Cancel")
                onClicked: page.close("cancel")
            }
            VdTextButton {
                objectName: "colorSelectorConfirm"
                text: Theme.tr("IDS_BTN_CONFIRM", "OK")
                onClicked: page.close("confirm")
            }
        }
    }
}
