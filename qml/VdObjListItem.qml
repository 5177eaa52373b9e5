import QtQuick 2.15
import "theme"

// One row of the layer panel. The row's values come from the list's delegate model;
// every action goes to the main window, which changes the objects and then the rows.
Rectangle {
    id: item

    // The delegate's model object (its roles as properties) and its index.
    property var row: null
    property int rowIndex: -1
    // Set by the list while this row is being dragged.
    property bool dragged: false

    // The row's layer icon, where a drop means "into this group".
    readonly property Item layerIcon: layerIconBox

    signal dragStarted(int from)
    signal dragMoved(point scenePos)
    signal dragDropped(int from, point scenePos)

    readonly property int rowHeight: Theme.px(48)
    readonly property int indentStep: Theme.px(16)
    readonly property int iconSize: Theme.px(20)
    readonly property int dragThreshold: Theme.px(8)

    readonly property string objId: row && row.objId !== undefined ? String(row.objId) : ""
    readonly property bool isGroup: !!row && row.obj_type === 1
    readonly property bool shown: !!row && !!row.obj_show
    readonly property bool locked: !!row && !!row.locked
    readonly property bool selected: !!row && !!row.obj_selected
    readonly property bool isMain: !!row && !!row.obj_is_main
    readonly property bool expanded: !!row && !!row.obj_expand
    readonly property int level: row && row.obj_level !== undefined ? row.obj_level : 0
    readonly property int adjustType: row && row.obj_adjustLayerType ? row.obj_adjustLayerType : 0
    readonly property bool isFillLayer: adjustType === 1004 || adjustType === 1005 || adjustType === 1008
    // Every icon of the row, from the icon theme.
    readonly property var icons: ({
        shown: "view-visible", hidden: "view-hidden", locked: "object-locked",
        unlocked: "object-unlocked", expanded: "arrow-down", collapsed: "arrow-right", group: "folder",
        fillLayer: "fill-color", adjustLayer: "adjustlevels", style: "draw-brush", clipMask: "insert-link",
        clipSource: "draw-rectangle"
    })

    objectName: "objListItem_" + rowIndex
    height: row && row.obj_visible ? rowHeight : 0
    visible: height > 0
    clip: true
    opacity: dragged ? 0.5 : 1
    color: selected ? Theme.color("layerselectedBg") : Theme.color("objListItemDefaultColor")

    function act(action, value) {
        appMainWindow.adjustObjectByObjId(objId, action, value)
    }

    function selectWith(modifiers) {
        if (modifiers & Qt.ControlModifier)
            act("moreselect", "")
        else if (modifiers & Qt.ShiftModifier)
            act("multiselect", "")
        else
            act("select", "")
    }

    function startRename() {
        nameEditor.text = row ? row.name : ""
        nameEditor.visible = true
        nameEditor.forceActiveFocus()
        nameEditor.selectAll()
    }

    function finishRename(accept) {
        if (!nameEditor.visible)
            return
        nameEditor.visible = false
        if (accept && nameEditor.text.length > 0 && row && nameEditor.text !== row.name)
            act("name", nameEditor.text)
    }

    // The main row of the selection is marked on its left edge.
    Rectangle {
        objectName: "objListMainMark_" + item.rowIndex
        visible: item.selected && item.isMain
        width: Theme.px(3)
        height: parent.height
        color: Theme.color("itemHighlightColor")
    }

    // Selection, rename and drag: below the icons, which take their own clicks.
    MouseArea {
        id: rowArea
        objectName: "objListRowArea_" + item.rowIndex
        anchors.fill: parent
        property point pressPoint: Qt.point(0, 0)
        property bool dragging: false

        onPressed: {
            pressPoint = Qt.point(mouse.x, mouse.y)
            dragging = false
        }
        onPositionChanged: {
            if (!dragging && Math.abs(mouse.x - pressPoint.x) + Math.abs(mouse.y - pressPoint.y) > item.dragThreshold) {
                dragging = true
                item.dragStarted(item.rowIndex)
            }
            if (dragging)
                item.dragMoved(mapToItem(null, mouse.x, mouse.y))
        }
        onReleased: {
            if (dragging) {
                dragging = false
                item.dragDropped(item.rowIndex, mapToItem(null, mouse.x, mouse.y))
            } else if (mouse.x >= 0 && mouse.y >= 0 && mouse.x < width && mouse.y < height) {
                item.selectWith(mouse.modifiers)
            }
        }
        onCanceled: dragging = false
        onDoubleClicked: item.startRename()
    }

    Row {
        id: content
        anchors.left: parent.left
        anchors.leftMargin: Theme.px(8) + item.level * item.indentStep
        anchors.right: marks.left
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.px(6)

        // Eye: shows or hides the object; dimmed while an enclosing group is hidden.
        Image {
            objectName: "objListEye_" + item.rowIndex
            width: item.iconSize
            height: item.iconSize
            anchors.verticalCenter: parent.verticalCenter
            sourceSize: Qt.size(item.iconSize, item.iconSize)
            source: "image://icon/" + (item.shown ? item.icons.shown : item.icons.hidden)
            opacity: item.row && item.row.parentshow === false ? 0.4 : 1
            MouseArea {
                anchors.fill: parent
                onClicked: item.act("show", item.shown ? "false" : "true")
            }
        }

        // Lock: dimmed while an enclosing group is locked.
        Image {
            objectName: "objListLock_" + item.rowIndex
            width: item.iconSize
            height: item.iconSize
            anchors.verticalCenter: parent.verticalCenter
            sourceSize: Qt.size(item.iconSize, item.iconSize)
            source: "image://icon/" + (item.locked ? item.icons.locked : item.icons.unlocked)
            opacity: item.row && item.row.parentlocked ? 0.4 : 1
            MouseArea {
                anchors.fill: parent
                onClicked: item.act("locked", item.locked ? "false" : "true")
            }
        }

        // Expand arrow of a group row; other rows keep its place free.
        Item {
            width: item.iconSize
            height: item.iconSize
            anchors.verticalCenter: parent.verticalCenter
            Image {
                objectName: "objListExpand_" + item.rowIndex
                visible: item.isGroup
                anchors.fill: parent
                sourceSize: Qt.size(item.iconSize, item.iconSize)
                source: item.isGroup ? "image://icon/" + (item.expanded ? item.icons.expanded : item.icons.collapsed) : ""
                MouseArea {
                    anchors.fill: parent
                    enabled: item.isGroup
                    onClicked: appMainWindow.doExpandGroup(item.rowIndex, !item.expanded)
                }
            }
        }

        // Preview: a folder for groups, an icon for effect layers, else the picture.
        // A row dropped on a group's icon goes into that group.
        Rectangle {
            id: layerIconBox
            objectName: "objListLayerIcon_" + item.rowIndex
            width: Theme.px(36)
            height: Theme.px(36)
            anchors.verticalCenter: parent.verticalCenter
            color: Theme.color("objListSliderBgColor")
            border.color: Theme.color("objListBorderColor")
            border.width: 1
            Image {
                objectName: "objListPreview_" + item.rowIndex
                anchors.fill: parent
                anchors.margins: 1
                fillMode: Image.PreserveAspectFit
                cache: false
                sourceSize: Qt.size(width, height)
                source: {
                    if (!item.row)
                        return ""
                    if (item.isGroup)
                        return "image://icon/" + item.icons.group
                    if (item.adjustType !== 0)
                        return "image://icon/" + (item.isFillLayer ? item.icons.fillLayer : item.icons.adjustLayer)
                    return item.row.image_url ? item.row.image_url : ""
                }
            }
        }

        Item {
            width: Math.max(0, content.width - x)
            height: item.rowHeight
            Text {
                objectName: "objListName_" + item.rowIndex
                visible: !nameEditor.visible
                anchors.fill: parent
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                text: item.row && item.row.name !== undefined ? item.row.name : ""
                color: item.selected ? Theme.color("objListItemTitleSelectedColor") : Theme.color("objListItemTitleDefaultColor")
                font.pixelSize: Theme.font("font14")
            }
            TextInput {
                id: nameEditor
                objectName: "objListNameEditor_" + item.rowIndex
                visible: false
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                clip: true
                selectByMouse: true
                color: Theme.color("objListItemTitleDefaultColor")
                selectionColor: Theme.color("itemHighlightColor")
                font.pixelSize: Theme.font("font14")
                onAccepted: item.finishRename(true)
                onActiveFocusChanged: if (!activeFocus) item.finishRename(true)
                Keys.onEscapePressed: item.finishRename(false)
            }
        }
    }

    // Marks: layer style, clip mask and clip-mask source.
    Row {
        id: marks
        anchors.right: parent.right
        anchors.rightMargin: Theme.px(8)
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.px(4)
        Image {
            objectName: "objListStyleMark_" + item.rowIndex
            visible: !!item.row && !!item.row.obj_style
            width: visible ? item.iconSize : 0
            height: item.iconSize
            sourceSize: Qt.size(item.iconSize, item.iconSize)
            source: visible ? "image://icon/" + item.icons.style : ""
        }
        Image {
            objectName: "objListClipMark_" + item.rowIndex
            visible: !!item.row && !!item.row.obj_clipmask
            width: visible ? item.iconSize : 0
            height: item.iconSize
            sourceSize: Qt.size(item.iconSize, item.iconSize)
            source: visible ? "image://icon/" + item.icons.clipMask : ""
        }
        Image {
            objectName: "objListClipSourceMark_" + item.rowIndex
            visible: !!item.row && !!item.row.obj_clipmask_src
            width: visible ? item.iconSize : 0
            height: item.iconSize
            sourceSize: Qt.size(item.iconSize, item.iconSize)
            source: visible ? "image://icon/" + item.icons.clipSource : ""
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.color("objListDividerColor")
    }
}
