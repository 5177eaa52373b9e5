import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// Colour levels: the channel's histogram, input black, midtone and white points, output
// black and white points, and the share of the histogram between the points.
VdEffectDialogFrame {
    id: page
    objectName: "colorLevelPage"
    panelName: "colorLevel"
    readonly property string pageName: "VdColorLevelSetting.qml"
    readonly property int previewIntervalMs: 200
    readonly property bool cmyk: appMainWindow.getDocColorSpace() === 1
    title: Theme.tr("IDS_IMAGE_COLOR_LEVEL", "Levels")

    // Per channel: input low, midtone position, input high, output low, output high.
    property var groups: [[0, 128, 255, 0, 255], [0, 128, 255, 0, 255], [0, 128, 255, 0, 255],
                          [0, 128, 255, 0, 255], [0, 128, 255, 0, 255]]
    property int channel: 0
    property bool previewPending: false
    property var shares: [0, 0, 0, 0]

    // The midtone slider's place between the points as a gamma value.
    function gammaOf(g) {
        var span = g[2] - g[0]
        if (span <= 0)
            return 1.0
        var t = (g[1] - g[0]) / span
        if (t <= 0.01 || t >= 0.99)
            return t <= 0.01 ? 9.99 : 0.1
        return Math.min(9.99, Math.max(0.1, Math.log(0.5) / Math.log(t)))
    }
    function params(action) {
        var map = {"doFlag": action, "channel_index": page.channel === 4 ? 4 : 0}
        for (var i = 0; i < 5; ++i) {
            var g = page.groups[i]
            map["ch" + i + "_input_low"] = g[0]
            map["ch" + i + "_input_gama"] = gammaOf(g)
            map["ch" + i + "_input_high"] = g[2]
            map["ch" + i + "_output_low"] = g[3]
            map["ch" + i + "_output_high"] = g[4]
        }
        return map
    }
    function percentages() {
        var g = page.groups[page.channel]
        appMainWindow.updateColorLevelPercentage(page.channel, g[0], g[1], g[2])
    }
    function store(index, value) {
        var all = page.groups
        all[page.channel][index] = Math.round(value)
        page.groups = all
        percentages()
        // At most one preview per interval, and always the last change.
        if (throttle.running) {
            page.previewPending = true
        } else {
            appMainWindow.doColorLevel(params("preview"))
            throttle.start()
        }
    }
    function finish(action) {
        throttle.stop()
        appMainWindow.doColorLevel(params(action))
        appMainWindow.closeDialog(page.pageName)
    }
    function shareText(value) {
        return value > 0 ? value + "%" : ""
    }

    onAccepted: finish("confirm")
    onRejected: finish("cancel")
    // The window drew the pictures when the dialog opened; asking again shows channel 0.
    Component.onCompleted: {
        appMainWindow.updateColorLevelImage(0)
        percentages()
    }

    Timer {
        id: throttle
        interval: page.previewIntervalMs
        onTriggered: {
            if (page.previewPending) {
                page.previewPending = false
                appMainWindow.doColorLevel(page.params("preview"))
                throttle.start()
            }
        }
    }

    Connections {
        target: appMainWindow
        function onNotifyPreviewImage() {
            histogram.source = ""
            histogram.source = "image://ColorLevelImage"
        }
        function onNotifyPercentage(low, lowGama, gamaHigh, high) {
            page.shares = [low, lowGama, gamaHigh, high]
        }
    }

    Column {
        width: parent.width
        spacing: Theme.px(6)
        ComboBox {
            id: channels
            objectName: "colorLevelChannel"
            width: parent.width
            model: page.cmyk ? ["CMYK", "Cyan", "Magenta", "Yellow", "Black"] : ["RGB", "R", "G", "B", "GRAY"]
            onActivated: {
                page.channel = index
                appMainWindow.updateColorLevelImage(index)
                page.percentages()
            }
        }
        Image {
            id: histogram
            objectName: "colorLevelHistogram"
            width: parent.width
            height: Theme.px(160)
            cache: false
            fillMode: Image.Stretch
        }
        Row {
            width: parent.width
            Repeater {
                model: 4
                delegate: VdLabel {
                    objectName: "colorLevelShare_" + index
                    width: parent.width / 4
                    horizontalAlignment: Text.AlignHCenter
                    sizeKey: "font12"
                    colorKey: "dialogText"
                    text: page.shareText(page.shares[index])
                }
            }
        }
        Repeater {
            model: [{"id": "IDS_LEVEL_INPUT_LOW", "text": "Input black"}, {"id": "IDS_LEVEL_INPUT_MID", "text": "Midtones"},
                    {"id": "IDS_LEVEL_INPUT_HIGH", "text": "Input white"}, {"id": "IDS_LEVEL_OUTPUT_LOW", "text": "Output black"},
                    {"id": "IDS_LEVEL_OUTPUT_HIGH", "text": "Output white"}]
            delegate: VdEffectSlider {
                objectName: "colorLevel_" + index
                width: parent.width
                label: Theme.tr(modelData.id, modelData.text)
                from: 0; to: 255
                value: page.groups[page.channel][index]
                onMoved: page.store(index, value)
            }
        }
        VdTextButton {
            objectName: "colorLevelAuto"
            text: Theme.tr("IDS_BTN_AUTO", "Auto")
            onClicked: {
                throttle.stop()
                appMainWindow.doAutoColorLevel()
                appMainWindow.closeDialog(page.pageName)
            }
        }
    }
}
