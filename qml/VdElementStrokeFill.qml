import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// Stroke and fill of a selected SVG element or Bezier path: each change is previewed while
// chosen and confirmed at the end, as element records of the window.
Column {
    id: element
    objectName: "elementStrokeFill"
    spacing: Theme.px(8)

    property string strokeColor: "#FF000000"
    property string fillColor: "#FFFFFFFF"


    function stroke(action) {
        appMainWindow.setElementStroke({ "stroke_color": strokeColor, "stroke_width": Math.round(strokeWidth.value),
                                         "stroke_style": strokeStyle.currentIndex, "action": action })
    }
    // The panel shows the selected shape's own stroke, as "#AARRGGBB" and whole pixels.
    function showSelected() {
        var shape = appMainWindow.getShapeParam()
        if (shape.pen_color !== undefined) {
            var name = ("" + shape.pen_color).toUpperCase()
            element.strokeColor = name.length === 7 ? "#FF" + name.substring(1) : name
        }
        if (shape.pen_width !== undefined)
            strokeWidth.value = shape.pen_width
    }
    Connections {
        target: appMainWindow
        function onObjectSelectionChanged(key) {
            if (key === "signset")
                element.showSelected()
        }
    }

    function fill(action) {
        appMainWindow.setElementFillAttributes({ "fillParams": { "fill_color": fillColor }, "action": action })
    }

    VdLabel {
        colorKey: "rightToolBarTitleColor"
        sizeKey: "font13"
        text: Theme.tr("IDS_ELEMENT_STROKE_FILL", "Stroke and fill")
    }
    Row {
        spacing: Theme.px(8)
        VdLabel { anchors.verticalCenter: parent.verticalCenter; text: Theme.tr("IDS_SHAPE_STROKE", "Stroke") }
        VdColorSwatch {
            colorKey: "elementStroke"
            anchors.verticalCenter: parent.verticalCenter
            current: element.strokeColor
            onPicked: if (action === "confirm") { element.strokeColor = color; element.stroke("confirm") }
        }
        ComboBox {
            id: strokeStyle
            objectName: "elementStrokeStyle"
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: Theme.px(90)
            model: ["——", "– –", "· · ·", "–·–", "–··"]
            onActivated: element.stroke("confirm")
        }
    }
    Row {
        spacing: Theme.px(8)
        Slider {
            id: strokeWidth
            objectName: "elementStrokeWidth"
            width: Theme.px(160)
            from: 0; to: 100; stepSize: 1; value: 1
            onMoved: element.stroke("preview")
            onPressedChanged: if (!pressed) element.stroke("confirm")
        }
        VdLabel {
            anchors.verticalCenter: parent.verticalCenter
            sizeKey: "font12"
            text: Math.round(strokeWidth.value) + " px"
        }
    }
    Row {
        spacing: Theme.px(8)
        VdLabel { anchors.verticalCenter: parent.verticalCenter; text: Theme.tr("IDS_SHAPE_FILL", "Fill") }
        VdColorSwatch {
            colorKey: "elementFill"
            anchors.verticalCenter: parent.verticalCenter
            current: element.fillColor
            onPicked: if (action === "confirm") { element.fillColor = color; element.fill("confirm") }
        }
    }
}
