import QtQuick 2.15
import QtQuick.Controls 2.15
import com.lumaroo.CShapeToolController 1.0
import "../../theme"
import "../.."

// The shape tool's options in the top tool bar: the shape type, standard proportions, the
// stroke (none, colour, width, style) and the fill (none, colour).
Row {
    id: bar
    objectName: "shapeToolBar"
    spacing: Theme.px(8)

    readonly property var tool: shapeToolController
    // The tablet bar lets the width go down to 0.
    property int minStrokeWidth: 1
    readonly property bool objectOnly: tool ? tool.isShapeObjectMainSelected() && !tool.isShapeToolActivated() : false
    // Standard proportions mean nothing to these types.
    readonly property var freeTypes: [CShapeToolController.Parallelogram, CShapeToolController.Trapezoid,
                                      CShapeToolController.Arrow, CShapeToolController.ArrowEx,
                                      CShapeToolController.Angle]


    // Where a selector opens, relative to the window: the bar's view lies at the top tool
    // bar's place in the window.
    function relativeOf(item) {
        var p = item.mapToItem(null, 0, item.height)
        var size = appMainWindow.getMainWindowSize()
        var top = Theme.px(54)
        return { x: size.width > 0 ? p.x / size.width : 0, y: size.height > 0 ? (top + p.y) / size.height : 0 }
    }

    Rectangle {
        id: typeButton
        objectName: "shapeTypeButton"
        anchors.verticalCenter: parent.verticalCenter
        width: typeRow.implicitWidth + Theme.px(16)
        height: Theme.px(36)
        radius: Theme.px(6)
        color: typeMouse.containsMouse ? Theme.color("btnDefaultHover") : "transparent"
        // Grey while a selected shape shows its own type outside the shape tool.
        opacity: bar.objectOnly ? 0.4 : 1
        Row {
            id: typeRow
            anchors.centerIn: parent
            spacing: Theme.px(6)
            Image {
                anchors.verticalCenter: parent.verticalCenter
                width: Theme.px(24)
                height: Theme.px(24)
                visible: bar.tool !== null && bar.tool.currShapeIcon !== ""
                source: visible ? appSetting.fullSkinPath + "shape/" + bar.tool.currShapeIcon + ".png" : ""
            }
        }
        MouseArea {
            id: typeMouse
            anchors.fill: parent
            hoverEnabled: true
            enabled: !bar.objectOnly
            onClicked: {
                var at = bar.relativeOf(typeButton)
                bar.tool.showShapeTypeSelector(at.x, at.y)
            }
        }
    }
    Row {
        anchors.verticalCenter: parent.verticalCenter
        enabled: bar.tool ? bar.freeTypes.indexOf(bar.tool.currShapeType) < 0 : false
        opacity: enabled ? 1 : 0.4
        CheckBox {
            objectName: "shapeStandard"
            anchors.verticalCenter: parent.verticalCenter
            checked: bar.tool ? bar.tool.genStandardShape : false
            onToggled: bar.tool.setGenStandardShape(checked)
        }
        VdLabel {
            anchors.verticalCenter: parent.verticalCenter
            text: Theme.tr("IDS_SHAPE_STANDARDIZATION", "Standardization")
        }
    }
    Rectangle { anchors.verticalCenter: parent.verticalCenter; width: Theme.px(1); height: Theme.px(24); color: Theme.color("topToolBarDividerColor") }
    VdLabel { anchors.verticalCenter: parent.verticalCenter; text: Theme.tr("IDS_SHAPE_STROKE", "Stroke") }
    CheckBox {
        objectName: "shapeStrokeOn"
        anchors.verticalCenter: parent.verticalCenter
        // Read through the colour property so the box follows every change.
        checked: bar.tool ? bar.tool.currStrokeColor !== "" && !bar.tool.isCurrStrokeColorNone() : true
        onToggled: bar.tool.setCurrStrokeColorNone(!checked, "confirm")
    }
    // The selector's tries preview on the shape; cancel puts the colour from before back.
    VdColorSwatch {
        colorKey: "shapeStrokeColor"
        anchors.verticalCenter: parent.verticalCenter
        current: bar.tool ? bar.tool.currStrokeColor : "transparent"
        onPicked: bar.tool.setCurrStrokeColor(color, action)
    }
    Slider {
        id: widthSlider
        objectName: "shapeStrokeWidth"
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: Theme.px(90)
        from: bar.minStrokeWidth; to: 100; stepSize: 1
        value: bar.tool ? bar.tool.currStrokeWidth : 1
        onPressedChanged: {
            if (pressed)
                bar.tool.setCurrStrokeWidth(Math.round(value), "")
            else
                bar.tool.setCurrStrokeWidth(Math.round(value), "confirm")
        }
        onMoved: bar.tool.setCurrStrokeWidth(Math.round(value), "preview")
    }
    // The width typed in: one confirmed change, as a slider release makes.
    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: Theme.px(40)
        height: Theme.px(26)
        radius: Theme.px(4)
        color: "transparent"
        border.color: Theme.color("inputBorderColor")
        TextInput {
            id: widthText
            objectName: "shapeStrokeWidthText"
            anchors.fill: parent
            anchors.leftMargin: Theme.px(4)
            anchors.rightMargin: Theme.px(4)
            verticalAlignment: TextInput.AlignVCenter
            horizontalAlignment: TextInput.AlignRight
            selectByMouse: true
            color: Theme.color("mainText")
            font.pixelSize: Theme.font("font12")
            validator: IntValidator { bottom: bar.minStrokeWidth; top: 100 }
            text: bar.tool ? String(bar.tool.currStrokeWidth) : ""
            onEditingFinished: {
                var v = parseInt(text)
                if (bar.tool && !isNaN(v) && v !== bar.tool.currStrokeWidth) {
                    bar.tool.setCurrStrokeWidth(bar.tool.currStrokeWidth, "")
                    bar.tool.setCurrStrokeWidth(v, "confirm")
                }
                text = Qt.binding(function() { return bar.tool ? String(bar.tool.currStrokeWidth) : "" })
            }
        }
    }

    VdIconButton {
        id: styleButton
        objectName: "shapeStrokeStyleButton"
        anchors.verticalCenter: parent.verticalCenter
        iconName: "newline"
        text: bar.tool ? String(bar.tool.currStrokeStyle) : ""
        onClicked: {
            var at = bar.relativeOf(styleButton)
            bar.tool.showStrokeStyleSelector(at.x, at.y)
        }
    }
    Rectangle { anchors.verticalCenter: parent.verticalCenter; width: Theme.px(1); height: Theme.px(24); color: Theme.color("topToolBarDividerColor") }
    VdLabel { anchors.verticalCenter: parent.verticalCenter; text: Theme.tr("IDS_SHAPE_FILL", "Fill") }
    CheckBox {
        objectName: "shapeFillOn"
        anchors.verticalCenter: parent.verticalCenter
        enabled: bar.tool ? bar.tool.currShapeEnableFillColor : false
        checked: bar.tool ? bar.tool.currFillColor !== "" && !bar.tool.isCurrFillColorNone() : false
        onToggled: bar.tool.setCurrFillColorNone(!checked, "confirm")
    }
    VdColorSwatch {
        colorKey: "shapeFillColor"
        anchors.verticalCenter: parent.verticalCenter
        enabled: bar.tool ? bar.tool.currShapeEnableFillColor : false
        current: bar.tool ? bar.tool.currFillColor : "transparent"
        onPicked: bar.tool.setCurrFillColor(color, action)
    }
}
