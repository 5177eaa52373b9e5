import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// The selected object's properties: position and size, angle, rotation, mirror and flip,
// the page's three-by-three alignment grid, the size modes, opacity and stacking order.
// Every change goes to the main window, which answers with objectPositionChanged.
Flickable {
    id: attributes
    objectName: "rightPanelAttributeSet"
    contentHeight: pageColourRow.height + column.implicitHeight + Theme.px(34)
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    // Geometry as the window last reported it: angle, x, y, width, height.
    property var geometry: ({ "angle": 0, "x": 0, "y": 0, "width": 0, "height": 0 })
    property int opacityValue: 100
    // True while some layer row is selected.
    property bool active: false
    // The kind of the selected object as the window announced it.
    property string modeKey: ""
    readonly property var percentages: [500, 300, 200, 100, 80, 60, 50, 25, 15, 10]
    readonly property var icons: ({
        rotateLeft: "object-rotate-left", rotateRight: "object-rotate-right",
        mirror: "object-flip-horizontal", flip: "object-flip-vertical"
    })

    function refreshSelection() {
        var selected = false
        if (objectListModel) {
            for (var i = 0; i < objectListModel.length(); ++i) {
                if (objectListModel.get(i).obj_selected) {
                    selected = true
                    break
                }
            }
        }
        active = selected
        if (selected) {
            opacityValue = appMainWindow.getOpacity()
            appMainWindow.updateGroupRightAdjust()
        }
    }

    function applyGeometry(key, value) {
        var g = { "x": geometry.x, "y": geometry.y, "width": geometry.width, "height": geometry.height }
        g[key] = value
        appMainWindow.setObjectPosition(g.x, g.y, g.width, g.height)
    }

    Connections {
        target: appMainWindow
        function onObjectSelectionChanged(objectType) { attributes.modeKey = objectType }
        function onObjectPositionChanged(angle, x, y, width, height) {
            attributes.geometry = { "angle": angle, "x": x, "y": y, "width": width, "height": height }
        }
    }

    Connections {
        target: objectListModel
        ignoreUnknownSignals: true
        function onDataChanged() { attributes.refreshSelection() }
        function onRowsInserted() { attributes.refreshSelection() }
        function onRowsRemoved() { attributes.refreshSelection() }
        function onModelReset() { attributes.refreshSelection() }
    }

    Component.onCompleted: refreshSelection()

    // A labelled whole-number field that applies on Return or when it loses the focus.
    component NumberField: Row {
        id: field
        property string label: ""
        property int value: 0
        property int minimum: -99999
        signal committed(int value)
        spacing: Theme.px(6)
        VdLabel {
            anchors.verticalCenter: parent.verticalCenter
            width: Theme.px(16)
            sizeKey: "font12"
            text: field.label
        }
        Rectangle {
            width: Theme.px(72)
            height: Theme.px(28)
            radius: Theme.px(3)
            color: Theme.color("inputDlgInputBgColor")
            border.width: 1
            border.color: Theme.color("inputBorderColor")
            TextInput {
                id: input
                objectName: field.objectName + "Input"
                anchors.fill: parent
                anchors.leftMargin: Theme.px(6)
                anchors.rightMargin: Theme.px(6)
                verticalAlignment: TextInput.AlignVCenter
                selectByMouse: true
                color: Theme.color("mainText")
                font.pixelSize: Theme.font("font12")
                validator: IntValidator { bottom: field.minimum; top: 99999 }
                text: String(field.value)
                onEditingFinished: {
                    var v = parseInt(text)
                    if (!isNaN(v) && v !== field.value)
                        field.committed(v)
                    text = Qt.binding(function() { return String(field.value) })
                }
            }
        }
    }

    component SectionTitle: VdLabel {
        colorKey: "rightToolBarTitleColor"
        sizeKey: "font13"
        height: Theme.px(28)
    }

    // The page's colour; it needs no selected layer.
    Row {
        id: pageColourRow
        x: Theme.px(16)
        y: Theme.px(12)
        spacing: Theme.px(8)
        VdLabel {
            anchors.verticalCenter: parent.verticalCenter
            colorKey: "rightToolBarTitleColor"
            sizeKey: "font13"
            text: Theme.tr("IDS_PAGE_COLOR", "Page colour")
        }
        VdIconButton {
            objectName: "attrPageColour"
            iconName: "fill-color"
            onClicked: if (padController) padController.showObjBackgroundColorSelectorDialog()
        }
    }

    Column {
        id: column
        x: Theme.px(16)
        y: pageColourRow.y + pageColourRow.height + Theme.px(10)
        width: attributes.width - Theme.px(32)
        spacing: Theme.px(10)
        enabled: attributes.active
        opacity: enabled ? 1 : 0.45

        // SVG elements and Bezier paths take stroke and fill records.
        VdElementStrokeFill {
            width: column.width
            visible: attributes.modeKey === "signset" || attributes.modeKey === "object"
        }
        // Text and art text: outline, shadow and fill, above the common attributes.
        VdTextProperties {
            width: column.width
            visible: attributes.modeKey === "text" || attributes.modeKey === "arttext"
            artText: attributes.modeKey === "arttext"
        }
        SectionTitle { text: Theme.tr("IDS_ATTR_MASK", "Mask") }
        Flow {
            width: column.width
            spacing: Theme.px(6)
            VdTextButton {
                objectName: "attrMaskSetup"
                text: Theme.tr("IDS_BUTTON_MASKSETUP", "Mask set-up…")
                onClicked: appMainWindow.doMaskSetup()
            }
            VdTextButton {
                objectName: "attrCustomMask"
                text: Theme.tr("IDS_BUTTON_CUSTOM_MASK", "Custom mask…")
                onClicked: appMainWindow.showCustomMaskDialog()
            }
            VdTextButton {
                objectName: "attrRemoveMask"
                text: Theme.tr("IDS_BUTTON_REMOVE_MASK", "Remove mask")
                onClicked: appMainWindow.applyMaskToObject("original-image.jpg")
            }
        }

        SectionTitle { text: Theme.tr("IDS_ATTR_POSITION_SIZE", "Position and size") }
        Grid {
            columns: 2
            columnSpacing: Theme.px(12)
            rowSpacing: Theme.px(8)
            NumberField {
                objectName: "attrPosX"
                label: "X"
                value: attributes.geometry.x
                onCommitted: attributes.applyGeometry("x", value)
            }
            NumberField {
                objectName: "attrPosY"
                label: "Y"
                value: attributes.geometry.y
                onCommitted: attributes.applyGeometry("y", value)
            }
            NumberField {
                objectName: "attrWidth"
                label: "W"
                minimum: 1
                value: attributes.geometry.width
                onCommitted: attributes.applyGeometry("width", value)
            }
            NumberField {
                objectName: "attrHeight"
                label: "H"
                minimum: 1
                value: attributes.geometry.height
                onCommitted: attributes.applyGeometry("height", value)
            }
        }

        SectionTitle { text: Theme.tr("IDS_ATTR_ROTATE", "Rotate") }
        Row {
            spacing: Theme.px(6)
            NumberField {
                objectName: "attrAngle"
                anchors.verticalCenter: parent.verticalCenter
                label: "°"
                minimum: -360
                value: attributes.geometry.angle
                onCommitted: appMainWindow.setRotate(value)
            }
            VdIconButton {
                objectName: "attrRotateLeft"
                iconName: attributes.icons.rotateLeft
                onClicked: appMainWindow.rotate(270)
            }
            VdIconButton {
                objectName: "attrRotateRight"
                iconName: attributes.icons.rotateRight
                onClicked: appMainWindow.rotate(90)
            }
            VdIconButton {
                objectName: "attrMirror"
                iconName: attributes.icons.mirror
                onClicked: appMainWindow.mirror()
            }
            VdIconButton {
                objectName: "attrFlip"
                iconName: attributes.icons.flip
                onClicked: appMainWindow.flip()
            }
        }

        SectionTitle { text: Theme.tr("IDS_ATTR_ALIGN", "Align on the page") }
        // Row by row from the top-left, as alignObject numbers them.
        Grid {
            objectName: "attrAlignGrid"
            columns: 3
            spacing: Theme.px(4)
            Repeater {
                model: 9
                delegate: Rectangle {
                    objectName: "alignGrid_" + index
                    width: Theme.px(30)
                    height: Theme.px(30)
                    radius: Theme.px(3)
                    color: cell.containsMouse ? Theme.color("btnDefaultHover") : Theme.color("btnDefaultNormal")
                    border.width: 1
                    border.color: Theme.color("btnBorderColor")
                    Rectangle {
                        width: Theme.px(8)
                        height: Theme.px(8)
                        color: Theme.color("primarySelectedColor")
                        x: Theme.px(3) + (index % 3) * (parent.width - width - Theme.px(6)) / 2
                        y: Theme.px(3) + Math.floor(index / 3) * (parent.height - height - Theme.px(6)) / 2
                    }
                    MouseArea {
                        id: cell
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: appMainWindow.alignObject(index)
                    }
                }
            }
        }

        SectionTitle { text: Theme.tr("IDS_ATTR_SIZE", "Size") }
        Flow {
            width: column.width
            spacing: Theme.px(6)
            Repeater {
                model: [
                    { mode: 0, id: "IDS_BTN_RESTORE_ORIGINAL", text: "Original size" },
                    { mode: 1, id: "IDS_BTN_ADAPT_TO_CANVAS", text: "Fit canvas" },
                    { mode: 2, id: "IDS_BTN_CONVERED_WITH_CANVAS", text: "Cover canvas" }
                ]
                delegate: VdTextButton {
                    objectName: "attrSizeMode_" + modelData.mode
                    text: Theme.tr(modelData.id, modelData.text)
                    onClicked: appMainWindow.scaleObject(modelData.mode, 0)
                }
            }
        }
        Flow {
            width: column.width
            spacing: Theme.px(4)
            Repeater {
                model: attributes.percentages
                delegate: VdIconButton {
                    objectName: "attrPercent_" + modelData
                    text: modelData + "%"
                    onClicked: appMainWindow.scaleObject(3, modelData)
                }
            }
        }

        SectionTitle { text: Theme.tr("IDS_ATTR_OPACITY", "Opacity") }
        Row {
            spacing: Theme.px(8)
            Slider {
                id: opacitySlider
                objectName: "attrOpacity"
                width: column.width - opacityText.width - Theme.px(8)
                from: 0
                to: 100
                stepSize: 1
                value: attributes.opacityValue
                // Preview while dragging, one undo step on release.
                onMoved: appMainWindow.setOpacity(Math.round(value), "preview")
                onPressedChanged: {
                    if (!pressed)
                        appMainWindow.setOpacity(Math.round(value), "confirm")
                }
            }
            VdLabel {
                id: opacityText
                anchors.verticalCenter: parent.verticalCenter
                width: Theme.px(40)
                sizeKey: "font12"
                text: Math.round(opacitySlider.value) + "%"
            }
        }

        SectionTitle { text: Theme.tr("IDS_ATTR_ORDER", "Order") }
        VdObjectPhotoAdjustOrder {}

    }
}
