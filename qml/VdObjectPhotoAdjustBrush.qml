import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// The adjust pens: one button per pen of the window's adjust-pen list. Choosing one
// tells the left tool bar, selects the pen on the selected picture and hands it the
// pen's record; without a picture the window refuses and says so.
Item {
    id: page
    objectName: "adjustBrushPage"

    property int columns: 6
    readonly property bool showTips: appMainWindow ? !appMainWindow.isEnglishSystem : false
    // These pens keep their key as an erase type; the others as a pen type.
    readonly property var eraseKeys: ["erase", "clean", "restore"]
    // The pens that work inside the picture take their size and strength from this bar.
    readonly property var pixelKeys: ["clone", "select", "erase", "clean", "restore"]
    // Each pen's own icon of the icon theme, by its key.
    readonly property var penIcons: ({
        "finger": "hand", "bright": "brightness-high", "dark": "brightness-low", "blur_filter": "blurimage",
        "sharp_filter": "sharpenimage", "clone": "edit-clone", "select": "edit-select-lasso",
        "erase": "draw-eraser", "restore": "document-revert", "clean": "edit-clear"
    })
    property int chosen: -1
    readonly property string chosenKey: chosen >= 0 ? adjustPenListModel.get(chosen, "erase_type") : ""
    readonly property bool sized: pixelKeys.indexOf(chosenKey) >= 0

    // The bar's controls keep a gap to one another and to the bar's end alike.
    readonly property real gap: Theme.px(12)
    implicitWidth: grid.implicitWidth + (sizing.visible ? sizing.implicitWidth + gap : 0) + gap
    implicitHeight: Math.max(grid.implicitHeight, sizing.implicitHeight)

    function choose(index) {
        var model = adjustPenListModel
        for (var i = 0; i < model.length(); ++i)
            model.setProperty(i, "btnChecked", i === index)
        var key = model.get(index, "erase_type")
        appMainWindow.upLeftToolAdjustPenBotton(key, model.get(index, "tooltext"), model.get(index, "icon"))
        if (!appMainWindow.doSelectAdjustPen(key))
            return
        page.chosen = index
        send()
    }

    function send() {
        if (page.chosen < 0)
            return
        var model = adjustPenListModel
        var key = page.chosenKey
        var record = { "type": model.get(page.chosen, "type") }
        record[page.eraseKeys.indexOf(key) >= 0 ? "erase_type" : "pen_type"] = key
        if (page.sized) {
            record["pen_width"] = Math.round(size.value)
            record["erase_pen_intensity"] = Math.round(intensity.value)
        }
        appMainWindow.setParamForImageSelect(record)
    }

    Connections {
        target: appMainWindow
        function onNotifyAttributeChanged(key, value) {
            if (page.sized && key === page.chosenKey)
                size.value = value
        }
        // A pen chosen elsewhere (the left tool bar's popup) is checked here and gets its record.
        function onNotifyAdjustPenToolTypeClicked(pentype) {
            var model = adjustPenListModel
            for (var i = 0; i < model.length(); ++i) {
                var match = model.get(i, "erase_type") === pentype
                model.setProperty(i, "btnChecked", match)
                if (match)
                    page.chosen = i
            }
            page.send()
        }
    }

    Grid {
        id: grid
        columns: page.columns
        spacing: Theme.px(4)

        Repeater {
            model: adjustPenListModel
            Column {
                spacing: Theme.px(2)
                VdIconButton {
                    objectName: "adjustPen_" + erase_type
                    width: Theme.px(36)
                    height: Theme.px(36)
                    iconSize: Theme.px(24)
                    iconName: page.penIcons[erase_type] || "draw-brush"
                    checked: btnChecked
                    // The chosen pen gets a frame.
                    border.color: btnChecked ? Theme.color("primarySelectedColor") : "transparent"
                    border.width: Theme.px(1)
                    tip: tooltext
                    onClicked: page.choose(index)
                }
                VdLabel {
                    visible: page.showTips
                    width: Theme.px(36)
                    horizontalAlignment: Text.AlignHCenter
                    sizeKey: "font12"
                    text: tiptext
                }
            }
        }
    }

    Row {
        id: sizing
        objectName: "adjustPenSizing"
        anchors.left: grid.right
        anchors.leftMargin: page.gap
        anchors.verticalCenter: grid.verticalCenter
        spacing: Theme.px(6)
        visible: page.sized
        VdToolSlider {
            id: size
            anchors.verticalCenter: parent.verticalCenter
            label: Theme.tr("IDS_LABEL_SIZE", "Size")
            sliderName: "adjustPenSize"
            // As wide as Strength: the clone pen's row then fits a full-width bar with its gap.
            sliderWidth: Theme.px(80)
            from: 1; to: 300
            value: 30
            onMoved: page.send()
        }
        // Alt+click sets the clone source; where the window manager takes Alt+drags for
        // itself, this button makes the next click on the picture the source instead.
        VdIconButton {
            id: pickSource
            objectName: "clonePickSource"
            anchors.verticalCenter: parent.verticalCenter
            visible: page.chosenKey === "clone"
            width: Theme.px(30)
            height: Theme.px(30)
            iconSize: Theme.px(18)
            iconName: "crosshairs"
            // The bar has no room for a caption: the tip names the button.
            tip: Theme.tr("IDS_CLONE_SET_SOURCE", "Set source")
            shortcut: "Alt+click"
            onClicked: {
                checked = !checked
                appMainWindow.setCloneSourcePicking(checked)
            }
            onVisibleChanged: {
                if (!visible && checked) {
                    checked = false
                    appMainWindow.setCloneSourcePicking(false)
                }
            }
            Connections {
                target: appMainWindow
                function onCloneSourcePicked() { pickSource.checked = false }
            }
        }
        VdToolSlider {
            id: intensity
            anchors.verticalCenter: parent.verticalCenter
            label: Theme.tr("IDS_LABEL_INTENSITY", "Strength")
            sliderName: "adjustPenIntensity"
            sliderWidth: Theme.px(80)
            showValue: false
            from: 0; to: 100
            value: 100
            onMoved: page.send()
        }
    }
}
