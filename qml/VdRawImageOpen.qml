import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "theme"
import "theme/PageString.js" as PageString

// Develops a camera RAW file before it opens: the decoded picture and its histogram,
// live while the settings change, beside the camera's data and the settings.
Rectangle {
    id: page
    objectName: "rawImageOpenDialog"
    readonly property string pageName: "VdRawImageOpen.qml"
    readonly property int percentDone: 100
    readonly property int requestDelayMs: 150
    readonly property int highlightRebuild: 3
    readonly property int customWhiteBalance: 3
    readonly property int separateNoiseThresholds: 4
    readonly property int manualAberration: 2
    readonly property int histogramHeight: 110
    property string filePath: ""
    property bool busy: true
    property string stamp: ""

    color: Theme.color("dialogBg")

    function defaults() {
        return {
            "autoBrightness": true, "sixteenBitsImage": false, "brightness": 1.0, "RAWQuality": 0,
            "inputColorSpace": 0, "outputColorSpace": 1, "RGBInterpolate4Colors": false,
            "medianFilterPasses": 0, "DontStretchPixels": false, "unclipColors": 0, "whiteBalance": 1,
            "customWhiteBalance": 6500, "customWhiteBalanceGreen": 1.0, "halfSizeColorImage": false,
            "fixColorsHighlights": false, "enableBlackPoint": false, "blackPoint": 0,
            "enableWhitePoint": false, "whitePoint": "0", "NoiseReductionType": 0,
            "NoiseReductionThreshold": 100, "enableCACorrection": false, "caMultiplier_0": 0.0,
            "caMultiplier_1": 0.0, "inputProfile": "", "outputProfile": "", "deadPixelMap": "",
            "dcbIterations": -1, "dcbEnhanceFl": false, "eeciRefine": false, "esMedPasses": 0,
            "NRChrominanceThreshold": 0, "expoCorrection": false, "expoCorrectionShift": 0.0,
            "expoCorrectionHighlight": 0.0
        }
    }

    // The request for the controls as they stand; the defaults while live preview is off.
    function settings() {
        var s = defaults()
        if (!liveSwitch.checked)
            return s
        s.autoBrightness = exposureMode.currentIndex === 1
        s.expoCorrection = exposureMode.currentIndex === 2
        s.expoCorrectionShift = exposureShift.value
        s.expoCorrectionHighlight = exposureHighlight.value
        s.whiteBalance = Math.min(whiteBalanceMode.currentIndex, page.customWhiteBalance)
        s.customWhiteBalance = Math.round(temperature.value)
        s.customWhiteBalanceGreen = green.value
        s.unclipColors = highlightMode.currentIndex === page.highlightRebuild
            ? page.highlightRebuild + Math.round(highlightLevel.value) : highlightMode.currentIndex
        s.NoiseReductionType = noiseType.currentIndex
        var separate = noiseType.currentIndex === page.separateNoiseThresholds
        s.NoiseReductionThreshold = Math.round(separate ? luminance.value : noiseThreshold.value)
        s.NRChrominanceThreshold = separate ? Math.round(chroma.value) : 0
        s.enableCACorrection = aberrationMode.currentIndex !== 0
        var manual = aberrationMode.currentIndex === page.manualAberration
        s.caMultiplier_0 = manual ? redGreen.value : 0.0
        s.caMultiplier_1 = manual ? yellowBlue.value : 0.0
        s.RAWQuality = quality.currentIndex
        s.inputColorSpace = inputSpace.currentIndex
        s.inputProfile = cameraProfile.text
        s.outputColorSpace = outputSpace.currentIndex
        s.outputProfile = spaceProfile.text
        return s
    }

    function request() {
        if (page.filePath !== "" && typeof rawReader !== "undefined" && rawReader)
            rawReader.readWithThread(page.filePath, page.settings())
    }
    function changed() {
        if (liveSwitch.checked)
            requestTimer.restart()
    }
    function showCamera() {
        var info = rawReader.cameraInfo
        cameraLabel.text = ((info.make || "") + " " + (info.model || "")).trim()
        fileLabel.text = info.fileName || ""
        sizeLabel.text = (info.imageSizeW || 0) + " × " + (info.imageSizeH || 0) + " px"
        exposureLabel.text = "ISO " + Math.round(info.sensitivity || 0) + "  f/" + Number(info.aperture || 0).toFixed(1)
            + "  " + Number(info.focalLength || 0).toFixed(0) + " mm"
    }
    function pickProfile(scene) {
        var path = appMainWindow.getFileNameOrDirForQml("icc")
        if (path !== "" && padController)
            padController.documentPickerResultSlot(scene, "", path)
    }
    function confirm() {
        appMainWindow.closeDialog(page.pageName, {"modal_result": "confirm"})
    }
    function cancel() {
        appMainWindow.closeDialog(page.pageName, {"modal_result": "cancel"})
    }

    focus: true
    Keys.onEscapePressed: page.cancel()

    Timer {
        id: requestTimer
        interval: page.requestDelayMs
        onTriggered: page.request()
    }

    Connections {
        target: appMainWindow
        function onSettingPageChanged(pageData) {
            if (!PageString.isFor(pageData, page.pageName))
                return
            page.filePath = PageString.value(pageData, "file")
            rawReader.initForNewRawFile()
            page.request()
            if (rawReader.getCameraInfoForQml(page.filePath))
                page.showCamera()
        }
        function onNotifyPickedIccProfilePath(filePath, sceneType) {
            if (sceneType === "IccProfileForCamera")
                cameraProfile.text = filePath
            else if (sceneType === "IccProfileForColorSpace")
                spaceProfile.text = filePath
            page.changed()
        }
    }
    Connections {
        target: typeof rawReader !== "undefined" ? rawReader : null
        ignoreUnknownSignals: true
        function onReadedPercent(percent) {
            page.busy = percent !== page.percentDone
            if (!page.busy)
                page.stamp = String(Date.now())
        }
        function onOpenRawFileFailed() { appMainWindow.closeDialog(page.pageName, {}) }
    }

    MouseArea { anchors.fill: parent }

    RowLayout {
        anchors.fill: parent
        anchors.margins: Theme.px(16)
        spacing: Theme.px(16)

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: Theme.px(10)
            VdLabel {
                text: Theme.tr("IDS_RAW_OPEN_TITLE", "Camera RAW")
                sizeKey: "font16"
                colorKey: "dialogTitle"
                font.bold: true
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.fillHeight: true
                color: Theme.color("darkBg")
                Image {
                    id: preview
                    objectName: "rawPreview"
                    anchors.fill: parent
                    anchors.margins: Theme.px(8)
                    fillMode: Image.PreserveAspectFit
                    smooth: false
                    cache: false
                    source: page.stamp === "" ? "" : "image://CodeImg/rawreadpreview?t=" + page.stamp
                }
                BusyIndicator {
                    objectName: "rawBusy"
                    anchors.centerIn: parent
                    running: page.busy
                    visible: page.busy
                }
            }
        }

        ColumnLayout {
            Layout.preferredWidth: Theme.px(420)
            Layout.maximumWidth: Theme.px(420)
            Layout.fillHeight: true
            spacing: Theme.px(8)

            Image {
                id: histogram
                objectName: "rawHistogram"
                Layout.fillWidth: true
                Layout.preferredHeight: Theme.px(page.histogramHeight)
                cache: false
                source: page.stamp === "" ? "" : "image://CodeImg/rawreadhistogram?width=" + Math.round(width)
                        + "&height=" + Math.round(height) + "&t=" + page.stamp
            }
            VdLabel { id: cameraLabel; objectName: "rawCamera"; colorKey: "dialogTitle" }
            VdLabel { id: fileLabel; objectName: "rawFileName"; colorKey: "dialogText" }
            VdLabel { id: sizeLabel; objectName: "rawImageSize"; colorKey: "dialogText" }
            VdLabel { id: exposureLabel; colorKey: "dialogText" }
            Switch {
                id: liveSwitch
                objectName: "rawLivePreview"
                checked: true
                text: Theme.tr("IDS_RAW_LIVE_PREVIEW", "Live preview")
                font.pixelSize: Theme.font("font13")
                onToggled: page.request()
            }

            ScrollView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                contentWidth: availableWidth

                GridLayout {
                    width: parent.width
                    columns: 2
                    columnSpacing: Theme.px(8)
                    rowSpacing: Theme.px(4)

                    VdLabel { text: Theme.tr("IDS_RAW_EXPOSURE", "Exposure"); colorKey: "dialogText" }
                    ComboBox {
                        id: exposureMode
                        objectName: "rawExposureMode"
                        Layout.fillWidth: true
                        model: [Theme.tr("IDS_RAW_MANUAL", "Manual"), Theme.tr("IDS_RAW_AUTO_BRIGHTNESS", "Auto brightness"),
                                Theme.tr("IDS_RAW_EXPOSURE_CORRECTION", "Exposure correction")]
                        currentIndex: 1
                        onActivated: page.changed()
                    }
                    VdLabel { text: Theme.tr("IDS_RAW_SHIFT", "Shift"); colorKey: "dialogText" }
                    Slider {
                        id: exposureShift
                        Layout.fillWidth: true
                        enabled: exposureMode.currentIndex === 2
                        from: -5; to: 5; value: 0; stepSize: 0.1
                        onMoved: page.changed()
                    }
                    VdLabel { text: Theme.tr("IDS_RAW_HIGHLIGHT_KEEP", "Highlight"); colorKey: "dialogText" }
                    Slider {
                        id: exposureHighlight
                        Layout.fillWidth: true
                        enabled: exposureMode.currentIndex === 2
                        from: 0; to: 1; value: 0; stepSize: 0.05
                        onMoved: page.changed()
                    }

                    VdLabel { text: Theme.tr("IDS_RAW_WHITE_BALANCE", "White balance"); colorKey: "dialogText" }
                    ComboBox {
                        id: whiteBalanceMode
                        objectName: "rawWhiteBalance"
                        Layout.fillWidth: true
                        readonly property var presets: [0, 0, 0, 0, 5500, 6500, 3200, 4000]
                        model: [Theme.tr("IDS_RAW_WB_NONE", "None"), Theme.tr("IDS_RAW_WB_CAMERA", "As shot"),
                                Theme.tr("IDS_RAW_WB_AUTO", "Automatic"), Theme.tr("IDS_RAW_WB_CUSTOM", "Custom"),
                                Theme.tr("IDS_RAW_WB_DAYLIGHT", "Daylight"), Theme.tr("IDS_RAW_WB_CLOUDY", "Cloudy"),
                                Theme.tr("IDS_RAW_WB_TUNGSTEN", "Tungsten"), Theme.tr("IDS_RAW_WB_FLUORESCENT", "Fluorescent")]
                        currentIndex: 1
                        onActivated: {
                            if (presets[currentIndex] > 0)
                                temperature.value = presets[currentIndex]
                            page.changed()
                        }
                    }
                    VdLabel { text: Theme.tr("IDS_RAW_TEMPERATURE", "Temperature"); colorKey: "dialogText" }
                    Slider {
                        id: temperature
                        objectName: "rawTemperature"
                        Layout.fillWidth: true
                        enabled: whiteBalanceMode.currentIndex >= page.customWhiteBalance
                        from: 2000; to: 12000; value: 6500; stepSize: 100
                        onMoved: page.changed()
                    }
                    VdLabel { text: Theme.tr("IDS_RAW_GREEN", "Green"); colorKey: "dialogText" }
                    Slider {
                        id: green
                        Layout.fillWidth: true
                        enabled: whiteBalanceMode.currentIndex >= page.customWhiteBalance
                        from: 0.2; to: 2.5; value: 1.0; stepSize: 0.01
                        onMoved: page.changed()
                    }

                    VdLabel { text: Theme.tr("IDS_RAW_HIGHLIGHTS", "Highlights"); colorKey: "dialogText" }
                    ComboBox {
                        id: highlightMode
                        Layout.fillWidth: true
                        model: [Theme.tr("IDS_RAW_HL_CLIP", "Clip"), Theme.tr("IDS_RAW_HL_UNCLIP", "Unclip"),
                                Theme.tr("IDS_RAW_HL_BLEND", "Blend"), Theme.tr("IDS_RAW_HL_REBUILD", "Rebuild")]
                        onActivated: page.changed()
                    }
                    VdLabel { text: Theme.tr("IDS_RAW_LEVEL", "Level"); colorKey: "dialogText" }
                    Slider {
                        id: highlightLevel
                        Layout.fillWidth: true
                        enabled: highlightMode.currentIndex === page.highlightRebuild
                        from: 0; to: 6; value: 0; stepSize: 1
                        onMoved: page.changed()
                    }

                    VdLabel { text: Theme.tr("IDS_RAW_NOISE", "Noise reduction"); colorKey: "dialogText" }
                    ComboBox {
                        id: noiseType
                        Layout.fillWidth: true
                        model: [Theme.tr("IDS_RAW_NR_NONE", "None"), Theme.tr("IDS_RAW_NR_WAVELETS", "Wavelets"),
                                Theme.tr("IDS_RAW_NR_FBDD", "FBDD"), Theme.tr("IDS_RAW_NR_LINE", "Line"),
                                Theme.tr("IDS_RAW_NR_IMPULSE", "Impulse")]
                        onActivated: page.changed()
                    }
                    VdLabel {
                        text: Theme.tr("IDS_RAW_THRESHOLD", "Threshold"); colorKey: "dialogText"
                        visible: noiseType.currentIndex !== page.separateNoiseThresholds
                    }
                    Slider {
                        id: noiseThreshold
                        Layout.fillWidth: true
                        visible: noiseType.currentIndex !== page.separateNoiseThresholds
                        enabled: noiseType.currentIndex !== 0
                        from: 1; to: 1000; value: 100; stepSize: 1
                        onMoved: page.changed()
                    }
                    VdLabel {
                        text: Theme.tr("IDS_RAW_LUMINANCE", "Luminance"); colorKey: "dialogText"
                        visible: noiseType.currentIndex === page.separateNoiseThresholds
                    }
                    Slider {
                        id: luminance
                        Layout.fillWidth: true
                        visible: noiseType.currentIndex === page.separateNoiseThresholds
                        from: 1; to: 1000; value: 100; stepSize: 1
                        onMoved: page.changed()
                    }
                    VdLabel {
                        text: Theme.tr("IDS_RAW_CHROMA", "Chroma"); colorKey: "dialogText"
                        visible: noiseType.currentIndex === page.separateNoiseThresholds
                    }
                    Slider {
                        id: chroma
                        Layout.fillWidth: true
                        visible: noiseType.currentIndex === page.separateNoiseThresholds
                        from: 1; to: 1000; value: 100; stepSize: 1
                        onMoved: page.changed()
                    }

                    VdLabel { text: Theme.tr("IDS_RAW_ABERRATION", "Aberration"); colorKey: "dialogText" }
                    ComboBox {
                        id: aberrationMode
                        Layout.fillWidth: true
                        model: [Theme.tr("IDS_RAW_CA_OFF", "Off"), Theme.tr("IDS_RAW_CA_AUTO", "Automatic"),
                                Theme.tr("IDS_RAW_CA_MANUAL", "Manual")]
                        onActivated: page.changed()
                    }
                    VdLabel { text: Theme.tr("IDS_RAW_RED_GREEN", "Red-green"); colorKey: "dialogText" }
                    Slider {
                        id: redGreen
                        Layout.fillWidth: true
                        enabled: aberrationMode.currentIndex === page.manualAberration
                        from: -4; to: 4; value: 0; stepSize: 0.01
                        onMoved: page.changed()
                    }
                    VdLabel { text: Theme.tr("IDS_RAW_YELLOW_BLUE", "Yellow-blue"); colorKey: "dialogText" }
                    Slider {
                        id: yellowBlue
                        Layout.fillWidth: true
                        enabled: aberrationMode.currentIndex === page.manualAberration
                        from: -4; to: 4; value: 0; stepSize: 0.01
                        onMoved: page.changed()
                    }

                    VdLabel { text: Theme.tr("IDS_RAW_QUALITY", "Quality"); colorKey: "dialogText" }
                    ComboBox {
                        id: quality
                        Layout.fillWidth: true
                        model: ["Bilinear", "VNG", "PPG", "AHD", "DCB"]
                        onActivated: page.changed()
                    }

                    VdLabel { text: Theme.tr("IDS_RAW_INPUT_SPACE", "Camera profile"); colorKey: "dialogText" }
                    ComboBox {
                        id: inputSpace
                        Layout.fillWidth: true
                        model: [Theme.tr("IDS_RAW_NONE", "None"), Theme.tr("IDS_RAW_EMBEDDED", "Embedded"),
                                Theme.tr("IDS_RAW_CUSTOM", "Custom")]
                        onActivated: page.changed()
                    }
                    VdLabel { id: cameraProfile; objectName: "rawCameraProfile"; colorKey: "dialogText"; elide: Text.ElideMiddle; Layout.fillWidth: true }
                    VdTextButton {
                        objectName: "rawCameraProfileButton"
                        text: Theme.tr("IDS_RAW_PROFILE", "Profile…")
                        onClicked: page.pickProfile("IccProfileForCamera")
                    }

                    VdLabel { text: Theme.tr("IDS_RAW_OUTPUT_SPACE", "Colour space"); colorKey: "dialogText" }
                    ComboBox {
                        id: outputSpace
                        Layout.fillWidth: true
                        model: [Theme.tr("IDS_RAW_RAWCOLOR", "Camera colours"), "sRGB", "Adobe RGB",
                                Theme.tr("IDS_RAW_WIDE_GAMUT", "Wide gamut"), "ProPhoto", Theme.tr("IDS_RAW_CUSTOM", "Custom")]
                        currentIndex: 1
                        onActivated: page.changed()
                    }
                    VdLabel { id: spaceProfile; objectName: "rawSpaceProfile"; colorKey: "dialogText"; elide: Text.ElideMiddle; Layout.fillWidth: true }
                    VdTextButton {
                        objectName: "rawSpaceProfileButton"
                        text: Theme.tr("IDS_RAW_PROFILE", "Profile…")
                        onClicked: page.pickProfile("IccProfileForColorSpace")
                    }
                }
            }

            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: Theme.px(12)
                VdTextButton {
                    objectName: "rawCancel"
                    text: Theme.tr("IDS_BTN_CANCEL", "Cancel")
                    onClicked: page.cancel()
                }
                VdTextButton {
                    objectName: "rawConfirm"
                    primary: true
                    enabled: !page.busy
                    text: Theme.tr("IDS_BTN_CONFIRM", "Confirm")
                    onClicked: page.confirm()
                }
            }
        }
    }
}
