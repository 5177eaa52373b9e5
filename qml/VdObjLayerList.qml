import QtQuick 2.15

// The layer panel: the rows of objectListModel, groups with their members below them,
// and the panel's group and delete buttons. Actions go to the main window.
Rectangle {
    id: root
    objectName: "objLayerList"

    readonly property var colors: appSetting ? appSetting.themeColor : ({})
    readonly property var fonts: appSetting ? appSetting.fontSizes : ({})
    readonly property real ratio: appSetting ? appSetting.widthRatio : 1
    // A group dropped on a deeper row would nest past the panel's six levels.
    readonly property int maxGroupDropLevel: 4
    readonly property var icons: ({ group: "object-group", remove: "edit-delete" })

    // The row being dragged, -1 when none, and where a drop would land.
    property int dragFrom: -1
    property int dropLine: -1
    property string limitText: ""

    color: colors["objListDefaultBgColor"]

    function tr(id, fallback) {
        return appTranslator ? appTranslator.getString(id, fallback) : fallback
    }

    function rowAt(index) {
        return objectListModel ? objectListModel.get(index) : ({})
    }

    function selectedIds() {
        var ids = []
        if (!objectListModel)
            return ids
        for (var i = 0; i < objectListModel.length(); ++i) {
            var r = objectListModel.get(i)
            if (r.obj_selected)
                ids.push(r.objId)
        }
        return ids
    }

    function groupSelection(byShortcut) {
        appMainWindow.doCreateGroupObject(selectedIds().length, byShortcut)
    }

    function deleteSelection() {
        var ids = selectedIds()
        for (var i = 0; i < ids.length; ++i)
            appMainWindow.adjustObjectByObjId(ids[i], "delete", "")
    }

    function showLimit() {
        limitText = tr("IDS_LAYER_LEVEL_MAXIMUM_LIMIT", "layer level maximum limit.")
        limitTimer.restart()
    }

    // Where a drop at a scene point lands: {target, to, into}. The upper and lower quarters
    // of a row place the rows before or after it, the middle drops into it.
    function dropPlace(scenePos) {
        var p = list.contentItem.mapFromItem(null, scenePos.x, scenePos.y)
        var count = list.count
        var target = list.indexAt(p.x, p.y)
        if (target < 0)
            return { target: -1, to: p.y < 0 ? 0 : count, into: false }
        var row = list.itemAtIndex(target)
        var y = p.y - row.y
        if (y < row.height / 4)
            return { target: target, to: target, into: false }
        if (y > row.height * 3 / 4)
            return { target: target, to: target + 1, into: false }
        return { target: target, to: target, into: true }
    }

    // Rows stand in pre-order, so a row's members are the following deeper rows.
    function inSubTree(row, other) {
        if (other < row)
            return false
        var level = rowAt(row).obj_level
        for (var i = row + 1; i <= other; ++i) {
            if (!(rowAt(i).obj_level > level))
                return false
        }
        return true
    }

    function dropRow(from, scenePos) {
        var place = dropPlace(scenePos)
        if (place.target >= 0 && inSubTree(from, place.target))
            return
        var dragged = rowAt(from)
        if (place.target >= 0 && dragged.obj_type === 1 && rowAt(place.target).obj_level > maxGroupDropLevel) {
            showLimit()
            return
        }
        var target = rowAt(place.target)
        if (place.into && target.obj_type !== 1) {
            // Into a plain row: that row joins the selection, and the selection is grouped.
            var count = selectedIds().length + (target.obj_selected ? 0 : 1)
            appMainWindow.adjustObjectByObjId(target.objId, "moreselect", "")
            appMainWindow.doCreateGroupObject(count, true)
            return
        }
        appMainWindow.doMoveObj2Group(from, place.to, place.target, place.into)
    }

    ListView {
        id: list
        objectName: "objLayerListView"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: historyPanel.top
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: root.dragFrom < 0
        model: objectListModel

        delegate: VdObjListItem {
            width: list.width
            row: model
            rowIndex: index
            dragged: root.dragFrom === index
            onDragStarted: root.dragFrom = from
            onDragMoved: {
                var place = root.dropPlace(scenePos)
                root.dropLine = place.into ? -1 : place.to
            }
            onDragDropped: {
                root.dragFrom = -1
                root.dropLine = -1
                root.dropRow(from, scenePos)
            }
        }

        // Where dragged rows would go.
        Rectangle {
            objectName: "objLayerDropLine"
            visible: root.dragFrom >= 0 && root.dropLine >= 0
            width: list.width
            height: Math.max(2, Math.round(2 * root.ratio))
            color: root.colors["itemHighlightColor"]
            y: {
                if (root.dropLine < 0)
                    return 0
                var item = list.itemAtIndex(Math.min(root.dropLine, list.count - 1))
                if (!item)
                    return 0
                return (root.dropLine < list.count ? item.y : item.y + item.height) - list.contentY
            }
        }
    }

    Text {
        id: limitMessage
        objectName: "layerLevelLimitText"
        visible: root.limitText.length > 0
        anchors.bottom: toolBar.top
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: Math.round(8 * root.ratio)
        text: root.limitText
        color: root.colors["hoverText"]
        font.pixelSize: root.fonts["font13"] || 13
    }

    Timer {
        id: limitTimer
        interval: 3000
        onTriggered: root.limitText = ""
    }

    // The undo history: one row per command, undone rows dimmed. A click keeps the clicked
    // command as the last one applied, undoing or redoing the commands after it.
    Rectangle {
        id: historyPanel
        objectName: "historyPanel"
        property bool open: true
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: toolBar.top
        height: historyHeader.height + (open ? Math.round(180 * root.ratio) : 0)
        color: root.colors["objListDefaultBgColor"]
        clip: true

        Rectangle {
            id: historyHeader
            objectName: "historyHeader"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: Math.round(32 * root.ratio)
            color: root.colors["objListBottomToolBarColor"]

            Text {
                anchors.left: parent.left
                anchors.leftMargin: Math.round(12 * root.ratio)
                anchors.verticalCenter: parent.verticalCenter
                text: root.tr("IDS_HISTORY_TITLE", "History")
                color: root.colors["mainText"]
                font.pixelSize: root.fonts["font13"] || 13
            }
            Image {
                anchors.right: parent.right
                anchors.rightMargin: Math.round(8 * root.ratio)
                anchors.verticalCenter: parent.verticalCenter
                width: Math.round(16 * root.ratio)
                height: width
                sourceSize: Qt.size(width, height)
                source: "image://icon/" + (historyPanel.open ? "arrow-down" : "arrow-right")
            }
            MouseArea {
                anchors.fill: parent
                onClicked: historyPanel.open = !historyPanel.open
            }
        }

        ListView {
            id: historyList
            objectName: "historyListView"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: historyHeader.bottom
            anchors.bottom: parent.bottom
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: typeof historyListModel !== "undefined" ? historyListModel : null
            currentIndex: -1

            delegate: Rectangle {
                objectName: "historyItem_" + index
                width: historyList.width
                height: Math.round(28 * root.ratio)
                color: ListView.isCurrentItem ? root.colors["layerselectedBg"] : "transparent"
                // Undone commands stay listed until a new command replaces them.
                opacity: model.action_done ? 1 : 0.4

                Text {
                    anchors.left: parent.left
                    anchors.leftMargin: Math.round(16 * root.ratio)
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    elide: Text.ElideRight
                    text: model.action_name
                          ? model.action_name
                          : root.tr("IDS_HISTORY_STEP", "Step") + " " + model.action_index
                    color: root.colors["mainText"]
                    font.pixelSize: root.fonts["font12"] || 12
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: appMainWindow.undoRedoToIndex(false, model.action_index)
                }
            }

            Connections {
                target: appMainWindow
                ignoreUnknownSignals: true
                function onNotifySwitchDocUpHistorySelect(switchIndex) {
                    historyList.currentIndex = switchIndex - 1
                    if (switchIndex > 0)
                        historyList.positionViewAtIndex(switchIndex - 1, ListView.Contain)
                }
            }
        }
    }

    Rectangle {
        id: toolBar
        objectName: "objLayerToolBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: Math.round(40 * root.ratio)
        color: root.colors["objListBottomToolBarColor"]

        Row {
            anchors.right: parent.right
            anchors.rightMargin: Math.round(8 * root.ratio)
            anchors.verticalCenter: parent.verticalCenter
            spacing: Math.round(12 * root.ratio)

            Image {
                objectName: "objLayerGroupButton"
                width: Math.round(22 * root.ratio)
                height: width
                sourceSize: Qt.size(width, height)
                source: "image://icon/" + root.icons.group
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.groupSelection(false)
                }
            }
            Image {
                objectName: "objLayerDeleteButton"
                width: Math.round(22 * root.ratio)
                height: width
                sourceSize: Qt.size(width, height)
                source: "image://icon/" + root.icons.remove
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.deleteSelection()
                }
            }
        }
    }

    Shortcut {
        sequence: "Ctrl+G"
        onActivated: root.groupSelection(true)
    }
}
