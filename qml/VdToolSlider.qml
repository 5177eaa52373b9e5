import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// One setting of a tool bar on one line: its name, the slider and the value beside it.
// The slider carries sliderName, so that it is found as the bars' sliders always were.
Row {
    id: row
    property string label: ""
    property string sliderName: ""
    property string suffix: ""
    // Dialogs on a light background pass their own text colour.
    property string textColorKey: "mainText"
    property bool showValue: true
    property int sliderWidth: Theme.px(96)
    property int valueWidth: Theme.px(26)
    property alias from: slider.from
    property alias to: slider.to
    property alias value: slider.value
    property alias stepSize: slider.stepSize
    property alias pressed: slider.pressed
    signal moved()

    spacing: Theme.px(6)

    VdLabel {
        anchors.verticalCenter: parent.verticalCenter
        visible: row.label !== ""
        text: row.label
        colorKey: row.textColorKey
        sizeKey: "font12"
    }
    Slider {
        id: slider
        objectName: row.sliderName
        anchors.verticalCenter: parent.verticalCenter
        width: row.sliderWidth
        stepSize: 1
        onMoved: row.moved()
    }
    VdLabel {
        objectName: row.sliderName !== "" ? row.sliderName + "Value" : ""
        visible: row.showValue
        anchors.verticalCenter: parent.verticalCenter
        width: row.valueWidth
        text: Math.round(slider.value) + row.suffix
        colorKey: row.textColorKey
        sizeKey: "font12"
    }
}
