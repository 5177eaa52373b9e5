import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// One labelled slider of an adjustment: `moved` while the handle is dragged, `released`
// when it is let go, the value printed beside it.
Item {
    id: row
    property string label: ""
    property string colorKey: "dialogTitle"
    property alias from: slider.from
    property alias to: slider.to
    property alias value: slider.value
    property alias stepSize: slider.stepSize
    property alias slider: slider
    signal moved(real value)
    signal released(real value)

    implicitHeight: Theme.px(52)
    implicitWidth: Theme.px(280)

    VdLabel {
        id: caption
        anchors { left: parent.left; top: parent.top }
        text: row.label
        colorKey: row.colorKey
        sizeKey: "font12"
    }
    VdLabel {
        objectName: row.objectName !== "" ? row.objectName + "Value" : ""
        anchors { right: parent.right; top: parent.top }
        text: Math.round(slider.value)
        colorKey: row.colorKey
        sizeKey: "font12"
    }
    Slider {
        id: slider
        objectName: row.objectName !== "" ? row.objectName + "Slider" : ""
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: Theme.px(28)
        stepSize: 1
        snapMode: Slider.SnapAlways
        onMoved: row.moved(value)
        onPressedChanged: if (!pressed) row.released(value)
    }
}
