import QtQuick 2.15
import "../theme"

// The brush's composite modes; a click sends the mode to the painter and closes.
Item {
    id: page
    objectName: "brushModePage"
    readonly property string pageName: "./pad/VdBrushMixedModeSelectorDialog.qml"
    property var modes: appSetting.get_painter_param("composite_mode", "", appMainWindow.eraseMode)

    function choose(index) {
        var mode = page.modes[index]
        appMainWindow.setParamForPainter("compositeOp", mode.value)
        padController.setCurrentCompositeOp(mode.value)
        appSetting.change_painter_advance_param("compositeOp", mode.value)
        appMainWindow.notifyPainterBrushMixedModeChanged(mode.display_name, mode.value, index)
        appMainWindow.closeDialog(page.pageName)
    }

    MouseArea { anchors.fill: parent; onClicked: appMainWindow.closeDialog(page.pageName) }

    Rectangle {
        objectName: "brushModePanel"
        anchors { right: parent.right; top: parent.top; rightMargin: Theme.px(380); topMargin: Theme.px(96) }
        width: Theme.px(200)
        height: Math.min(list.contentHeight + Theme.px(16), parent.height - Theme.px(120))
        radius: Theme.px(6)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")
        MouseArea { anchors.fill: parent }
        ListView {
            id: list
            anchors.fill: parent
            anchors.margins: Theme.px(8)
            clip: true
            model: page.modes
            delegate: Rectangle {
                objectName: "brushMode_" + modelData.value.replace(" ", "_")
                width: list.width
                height: Theme.px(26)
                radius: Theme.px(3)
                color: modelData.value === padController.getCurrentCompositeOp() ? Theme.color("topToolBarDividerColor")
                                                                                : "transparent"
                VdLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    x: Theme.px(8)
                    text: modelData.display_name
                    sizeKey: "font12"
                }
                MouseArea { anchors.fill: parent; onClicked: page.choose(index) }
            }
        }
    }
}
