import QtQuick 2.15
import "theme"
import "theme/PageString.js" as PageString

// A colour button: shows the current colour and opens the colour selector for colorKey.
// picked(color, action) answers "" as the selector opens, "preview" while a colour is tried,
// then "confirm" or "cancel" (with the colour from before); colours as #AARRGGBB.
Rectangle {
    id: swatch
    objectName: "colorSwatch_" + colorKey
    property string colorKey: ""
    property color current: "transparent"
    // Between "" and the final answer.
    property bool waiting: false
    property string original: ""
    signal picked(string color, string action)

    readonly property string selectorPage: "pad/colorselector/VdMeColorSelectorDialog.qml"
    readonly property int dialogWidth: Theme.px(300)
    readonly property int dialogHeight: Theme.px(640)

    width: Theme.px(28)
    height: Theme.px(28)
    radius: Theme.px(4)
    color: current
    border.color: waiting ? Theme.color("primarySelectedColor") : Theme.color("inputBorderColor")
    border.width: waiting ? Theme.px(2) : 1
    opacity: enabled ? 1 : 0.4

    function hex2(value) { return ("0" + Math.round(value).toString(16)).slice(-2) }
    function argbOf(c) {
        return ("#" + hex2(c.a * 255) + hex2(c.r * 255) + hex2(c.g * 255) + hex2(c.b * 255)).toUpperCase()
    }

    function open() {
        if (!swatch.waiting) {
            swatch.original = argbOf(swatch.current)
            swatch.waiting = true
            swatch.picked(swatch.original, "")
        }
        // A colour turned off opens opaque, so that a pick shows.
        var start = swatch.current.a > 0 ? swatch.current : Qt.rgba(swatch.current.r, swatch.current.g, swatch.current.b, 1)
        // Under the swatch, whichever view holds it, and inside the window.
        var p = swatch.mapToGlobal(0, swatch.height)
        var frame = appMainWindow.getMainWindowRect()
        var x = Math.max(0, Math.min(Math.round(p.x) - frame.x, frame.width - swatch.dialogWidth))
        var y = Math.max(0, Math.min(Math.round(p.y) - frame.y, frame.height - swatch.dialogHeight))
        appMainWindow.showDialog(swatch.selectorPage,
                                 "optype=color&opkey=" + encodeURIComponent(swatch.colorKey)
                                 + "&opColor=" + encodeURIComponent(argbOf(start)),
                                 false, x, y, swatch.dialogWidth, swatch.dialogHeight, true)
    }

    function finish(action, color) {
        swatch.waiting = false
        swatch.picked(color, action)
    }

    MouseArea {
        anchors.fill: parent
        onClicked: swatch.open()
    }

    Connections {
        target: appMainWindow
        function onColorSelectionChanged(opkey, action, params) {
            if (!swatch.waiting || opkey !== swatch.colorKey)
                return
            var picked = ("#" + swatch.hex2(params.alpha) + String(params.color).substring(1)).toUpperCase()
            if (action === "preview")
                swatch.picked(picked, "preview")
            else if (action === "cancel" || (action === "confirm" && picked === swatch.original))
                // Unchanged is no change: no undo step for it.
                swatch.finish("cancel", swatch.original)
            else if (action === "confirm")
                swatch.finish("confirm", picked)
        }
        // The selector taken over by another caller leaves this colour as it was.
        function onSettingPageChanged(pageData) {
            if (swatch.waiting && PageString.isFor(pageData, swatch.selectorPage)
                    && PageString.value(pageData, "opkey") !== swatch.colorKey)
                swatch.finish("cancel", swatch.original)
        }
    }
}
