import QtQuick 2.15
import "theme"

// The sign tool's shape list: a button with the current entry opens the list beside it (the
// bar is one row high); a choice selects its tool and is remembered in the stored choices.
Row {
    id: list
    objectName: "signSelectShape"
    spacing: Theme.px(2)
    property bool open: false

    property var record: appMainWindow.shapeAttribute
    readonly property var entries: [
        { id: "IDS_SELECT_ROUNDED_RECTANGLE", text: "rounded rectangle", key: "rounded_rectangle", icon: "draw-rectangle-rounded" },
        { id: "IDS_SELECT_SHAPE_LINE", text: "line", key: "line", icon: "draw-line" },
        { id: "IDS_SELECT_ARROW_LINE", text: "arrow line", key: "arrow_line", icon: "draw-arrow-forward" },
        { id: "IDS_SELECT_SHAPE_ELLIPSE", text: "ellipse", key: "ellipse", icon: "draw-ellipse" },
        { id: "IDS_SELECT_SHAPE_ARROW", text: "arrow", key: "arrow", icon: "draw-arrow" },
        { id: "IDS_SELECT_SHAPE_ARC", text: "arc", key: "arc", icon: "draw-halfcircle1" },
        { id: "IDS_SELECT_SHAPE_CHORD", text: "chord", key: "chord", icon: "draw-halfcircle2" },
        { id: "IDS_SELECT_SHAPE_SECTOR", text: "sector", key: "sector", icon: "draw-halfcircle3" },
        { id: "IDS_SELECT_SHAPE_TRIANGLE", text: "triangle", key: "triangle", icon: "draw-triangle" },
        { id: "IDS_SELECT_SHAPE_SQUARE", text: "square", key: "square", icon: "draw-rectangle" },
        { id: "IDS_SELECT_SHAPE_TRAPEZOID", text: "trapezoid", key: "trapezoid", icon: "draw-polygon" },
        { id: "IDS_SELECT_SHAPE_ANGLE", text: "angle", key: "angle", icon: "draw-polyline" },
        { id: "IDS_SELECT_SHAPE_CIRCULAR", text: "circular", key: "circular", icon: "draw-circle" },
        { id: "IDS_SELECT_SHAPE_DIAMOND", text: "diamond", key: "diamond", icon: "draw-triangle2" },
        { id: "IDS_SELECT_SHAPE_RIGHT_TRIANGLE", text: "right triangle", key: "right_triangle", icon: "draw-triangle3" },
        { id: "IDS_SELECT_SHAPE_HEXAGON", text: "hexagon", key: "hexagon", icon: "draw-polygon" },
        { id: "IDS_SELECT_SHAPE_POLYGON", text: "polygon", key: "polygon", icon: "draw-polygon-star" },
        { id: "IDS_SELECT_SHAPE_FIVE-POINTED_STAR", text: "five-pointed start", key: "star", icon: "draw-star" },
        { id: "IDS_SELECT_SHAPE_CHECK_MARK", text: "check mark", key: "check_mark", icon: "checkmark" },
        { id: "IDS_SELECT_SHAPE_CROSS", text: "cross", key: "cross", icon: "draw-cross" },
        { id: "IDS_SELECT_SHAPE_SMART", text: "smart_sharp", key: "smart", icon: "draw-freehand" }
    ]
    readonly property int index: record && record.index !== undefined ? record.index : 0
    readonly property var currentEntry: index >= 0 && index < entries.length ? entries[index] : entries[0]

    Connections {
        target: appMainWindow
        function onUpdateShapeAttribute() { list.record = appMainWindow.shapeAttribute }
    }

    function choose(i) {
        var entry = entries[i]
        appMainWindow.setShapeParam({ "index": i, "shape": entry.key })
        appMainWindow.userOperRecord = { "signparam": { "sign_shape_index": i, "sign_shape_key": entry.key } }
        list.open = false
    }

    VdIconButton {
        id: current
        objectName: "signShapeButton"
        iconName: list.currentEntry.icon
        tip: Theme.tr(list.currentEntry.id, list.currentEntry.text)
        checked: list.open
        onClicked: list.open = !list.open
    }

    Repeater {
        model: list.open ? list.entries : []
        VdIconButton {
            objectName: "signShape_" + index
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: Theme.px(30)
            implicitHeight: Theme.px(30)
            iconSize: Theme.px(18)
            iconName: modelData.icon
            tip: Theme.tr(modelData.id, modelData.text)
            checked: list.index === index
            onClicked: list.choose(index)
        }
    }
}
