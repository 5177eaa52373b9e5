import QtQuick 2.15
import "theme"

// A compact colour choice for the shape bars: the swatch shows the current colour and opens
// a palette beside it (the bars are one row high); a pick answers "" then "confirm".
Row {
    id: swatches
    property string colorKey: ""
    property color current: "transparent"
    property bool open: false
    // action: "" when the palette opens, "confirm" for the pick; colour as #AARRGGBB.
    signal picked(string color, string action)

    readonly property var palette: ["#FF000000", "#FFFFFFFF", "#FFFF0000", "#FFFF8800", "#FFFFDD00",
                                    "#FF22AA22", "#FF0000FF", "#FF8800CC"]
    spacing: Theme.px(3)

    Rectangle {
        objectName: "colorSwatch_" + swatches.colorKey
        width: Theme.px(28)
        height: Theme.px(28)
        radius: Theme.px(4)
        color: swatches.current
        border.color: swatches.open ? Theme.color("primarySelectedColor") : Theme.color("inputBorderColor")
        border.width: swatches.open ? Theme.px(2) : 1
        MouseArea {
            anchors.fill: parent
            onClicked: {
                if (!swatches.open)
                    swatches.picked(swatches.current.toString(), "")
                swatches.open = !swatches.open
            }
        }
    }

    Repeater {
        model: swatches.open ? swatches.palette : []
        Rectangle {
            objectName: "colorPick_" + swatches.colorKey + "_" + index
            anchors.verticalCenter: parent.verticalCenter
            width: Theme.px(20)
            height: Theme.px(20)
            radius: Theme.px(3)
            color: modelData
            border.color: Theme.color("inputBorderColor")
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    // Closing removes this cell, so the pick is told first.
                    var owner = swatches
                    owner.picked(modelData, "confirm")
                    owner.open = false
                }
            }
        }
    }
}
