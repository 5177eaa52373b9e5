import QtQuick 2.15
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

    implicitWidth: grid.implicitWidth
    implicitHeight: grid.implicitHeight

    function choose(index) {
        var model = adjustPenListModel
        for (var i = 0; i < model.length(); ++i)
            model.setProperty(i, "btnChecked", i === index)
        var key = model.get(index, "erase_type")
        appMainWindow.upLeftToolAdjustPenBotton(key, model.get(index, "tooltext"), model.get(index, "icon"))
        if (!appMainWindow.doSelectAdjustPen(key))
            return
        var record = { "type": model.get(index, "type") }
        record[page.eraseKeys.indexOf(key) >= 0 ? "erase_type" : "pen_type"] = key
        appMainWindow.setParamForImageSelect(record)
    }

    Connections {
        target: appMainWindow
        function onNotifyAdjustPenToolTypeClicked(pentype) {
            var model = adjustPenListModel
            for (var i = 0; i < model.length(); ++i)
                model.setProperty(i, "btnChecked", model.get(i, "erase_type") === pentype)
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
                Rectangle {
                    objectName: "adjustPen_" + erase_type
                    width: Theme.px(36)
                    height: Theme.px(36)
                    radius: Theme.px(6)
                    // The active icon is drawn in the accent colour: the chosen pen gets a frame.
                    color: btnChecked || mouse.containsMouse ? Theme.color("btnDefaultHover") : "transparent"
                    border.color: btnChecked ? Theme.color("primarySelectedColor") : "transparent"
                    border.width: Theme.px(1)
                    Image {
                        anchors.centerIn: parent
                        width: Theme.px(24)
                        height: Theme.px(24)
                        sourceSize: Qt.size(width, height)
                        source: appSetting.fullSkinPath + "right_icon/" + (btnChecked ? activeicon : icon)
                    }
                    MouseArea {
                        id: mouse
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: page.choose(index)
                    }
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
}
