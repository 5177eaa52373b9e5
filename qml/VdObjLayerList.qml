import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// The layer panel: the blend-mode box, the rows of objectListModel, groups with their
// members below them, and the panel's layer-style, clip, group, ungroup, merge and delete
// buttons. Actions go to the main window.
Rectangle {
    id: root
    objectName: "objLayerList"

    readonly property var icons: ({ group: "object-group", ungroup: "object-ungroup", merge: "merge",
                                    remove: "edit-delete" })

    // The row being dragged, -1 when none, and where a drop would land.
    property int dragFrom: -1
    property int dropLine: -1

    color: Theme.color("objListDefaultBgColor")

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

    function buttonClicked(name) {
        if (name === "objLayerClipButton") {
            if (root.selectedClipped)
                appMainWindow.unsetObjToClipMask()
            else if (appMainWindow.canSetToBeClipMask())
                appMainWindow.setObjToClipMask()
            root.revision++
            return
        }
        if (name === "objLayerGroupButton")
            groupSelection(false)
        else if (name === "objLayerUngroupButton")
            appMainWindow.doUngroupObject()
        else if (name === "objLayerMergeButton")
            appMainWindow.mergerSelectedObjects()
        else if (name === "objLayerDeleteButton")
            appMainWindow.doDeleteObj()
    }

    function groupSelection(byShortcut) {
        appMainWindow.doCreateGroupObject(selectedIds().length, byShortcut)
    }

    // Where a drop at a scene point lands: the row under the pointer (-1 above or below
    // all rows), the insertion index (that row in its upper half, the next one in its
    // lower half, 0 above all rows, the row count below them) and whether the pointer is
    // over the row's layer icon.
    function dropPlace(scenePos) {
        var p = list.contentItem.mapFromItem(null, scenePos.x, scenePos.y)
        var count = list.count
        var target = list.indexAt(p.x, p.y)
        if (target < 0)
            return { target: -1, to: p.y < 0 || count === 0 ? 0 : count, into: false }
        var row = list.itemAtIndex(target)
        var upper = p.y - row.y < row.height / 2
        var icon = row.layerIcon.mapFromItem(null, scenePos.x, scenePos.y)
        var onIcon = icon.x >= 0 && icon.y >= 0 && icon.x < row.layerIcon.width && icon.y < row.layerIcon.height
        return { target: target, to: upper ? target : target + 1, into: onIcon }
    }

    function dropRow(from, scenePos) {
        var place = dropPlace(scenePos)
        var target = rowAt(place.target)
        if (place.target >= 0 && place.into && target.obj_type !== 1) {
            // Onto a plain row's icon: that row joins the selection, and the selection is grouped.
            var count = selectedIds().length + (target.obj_selected ? 0 : 1)
            appMainWindow.adjustObjectByObjId(target.objId, "moreselect", "")
            appMainWindow.doCreateGroupObject(count, true)
            return
        }
        appMainWindow.doMoveObj2Group(from, place.to, place.target, place.into)
    }

    // The buttons follow the rows' selection.
    property int revision: 0
    readonly property int selectedCount: { revision; return selectedIds().length }
    readonly property bool groupSelected: { revision; return appMainWindow.getSelectLayerGroupLockState() !== 0 }
    readonly property bool canMerge: { revision; return selectedCount > 1 && appMainWindow.canMergeSelectObjects() }
    // The selected row is clipped to the one below; the toggle releases it.
    readonly property bool selectedClipped: {
        revision
        if (!objectListModel)
            return false
        for (var i = 0; i < objectListModel.length(); ++i) {
            var row = objectListModel.get(i)
            if (row.obj_selected && row.obj_clipmask)
                return true
        }
        return false
    }
    readonly property bool canClip: selectedCount === 1
    readonly property bool styleEnabled: { revision; return appMainWindow.isEnableLayerStyle() }
    readonly property var blendModes: Theme.blendModes.map(function(m) { return m.value })

    function selectedBlendMode() {
        var mode = appMainWindow.getLayerEffectsParameters().org_blendmode
        return mode ? String(mode) : "SourceOver"
    }
    function sendBlendMode(mode, action) {
        appMainWindow.doPsdLayerStyle({ "doFlag": action, "org_blendmode": mode }, action)
    }

    // The selected layer's blend mode: hovering a mode shows it on the canvas, a click keeps
    // it as one step, closing the list without a click puts the layer's own mode back.
    ComboBox {
        id: blendBox
        objectName: "objLayerBlendMode"
        property string saved: "SourceOver"
        property string shown: "SourceOver"
        property bool chosen: false
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(6) }
        height: Theme.px(30)
        font.pixelSize: Theme.font("font12")
        enabled: root.styleEnabled
        model: root.blendModes.map(Theme.blendName)
        currentIndex: {
            root.revision
            // "Plus" is what the layer styles call the linear dodge.
            var mode = root.selectedBlendMode()
            return Math.max(0, root.blendModes.indexOf(mode === "Plus" ? "LinearDodge" : mode))
        }
        delegate: ItemDelegate {
            objectName: "objLayerBlendMode_" + root.blendModes[index]
            width: blendBox.width
            height: Theme.px(28)
            text: modelData
            font.pixelSize: Theme.font("font12")
            highlighted: blendBox.highlightedIndex === index
            hoverEnabled: true
        }
        // The pointer (or the arrow keys) over a mode shows it.
        onHighlightedIndexChanged: {
            var mode = root.blendModes[highlightedIndex]
            if (popup.visible && highlightedIndex >= 0 && mode !== shown) {
                shown = mode
                root.sendBlendMode(mode, "preview_now")
            }
        }
        popup.onAboutToShow: {
            saved = root.selectedBlendMode()
            shown = saved
            chosen = false
        }
        onActivated: {
            chosen = true
            root.sendBlendMode(root.blendModes[index], "confirm")
        }
        popup.onClosed: {
            if (!chosen && shown !== saved)
                root.sendBlendMode(saved, "preview_now")
            root.sendBlendMode(saved, "preview_end")
            root.revision++
        }
    }

    Connections {
        target: objectListModel
        ignoreUnknownSignals: true
        function onDataChanged() { root.revision++ }
        function onRowsInserted() { root.revision++ }
        function onRowsRemoved() { root.revision++ }
        function onRowsMoved() { root.revision++ }
        function onModelReset() { root.revision++ }
        function onLayoutChanged() { root.revision++ }
    }

    ListView {
        id: list
        objectName: "objLayerListView"
        anchors.top: blendBox.bottom
        anchors.topMargin: Theme.px(6)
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
            onDragStarted: {
                // The drop moves the selection: a dragged row joins it first.
                if (!root.rowAt(from).obj_selected)
                    appMainWindow.adjustObjectByObjId(root.rowAt(from).objId, "select", "")
                root.dragFrom = from
            }
            onDragMoved: {
                var place = root.dropPlace(scenePos)
                root.dropLine = place.into && root.rowAt(place.target).obj_type === 1 ? -1 : place.to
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
            height: Math.max(2, Theme.px(2))
            color: Theme.color("itemHighlightColor")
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

    // The undo history: one row per command, undone rows dimmed. A click keeps the clicked
    // command as the last one applied, undoing or redoing the commands after it.
    Rectangle {
        id: historyPanel
        objectName: "historyPanel"
        property bool open: true
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: toolBar.top
        height: historyHeader.height + (open ? Theme.px(180) : 0)
        color: Theme.color("objListDefaultBgColor")
        clip: true

        Rectangle {
            id: historyHeader
            objectName: "historyHeader"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: Theme.px(32)
            color: Theme.color("objListBottomToolBarColor")

            Text {
                anchors.left: parent.left
                anchors.leftMargin: Theme.px(12)
                anchors.verticalCenter: parent.verticalCenter
                text: Theme.tr("IDS_HISTORY_TITLE", "History")
                color: Theme.color("mainText")
                font.pixelSize: Theme.font("font13")
            }
            Image {
                anchors.right: parent.right
                anchors.rightMargin: Theme.px(8)
                anchors.verticalCenter: parent.verticalCenter
                width: Theme.px(16)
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
                height: Theme.px(28)
                color: ListView.isCurrentItem ? Theme.color("layerselectedBg") : "transparent"
                // Undone commands stay listed until a new command replaces them.
                opacity: model.action_done ? 1 : 0.4

                Text {
                    anchors.left: parent.left
                    anchors.leftMargin: Theme.px(16)
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    elide: Text.ElideRight
                    text: model.action_name
                          ? model.action_name
                          : Theme.tr("IDS_HISTORY_STEP", "Step") + " " + model.action_index
                    color: Theme.color("mainText")
                    font.pixelSize: Theme.font("font12")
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
        height: Theme.px(40)
        color: Theme.color("objListBottomToolBarColor")

        Row {
            anchors.right: parent.right
            anchors.rightMargin: Theme.px(8)
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.px(12)

            // Opens the menu of adjustment layers.
            Image {
                id: adjustButton
                objectName: "objLayerAdjustButton"
                width: Theme.px(22)
                height: width
                sourceSize: Qt.size(width, height)
                source: "image://icon/adjustrgb"
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        adjustMenu.x = Math.min(adjustButton.mapToItem(root, 0, 0).x, root.width - adjustMenu.width)
                        adjustMenu.y = toolBar.y - adjustMenu.implicitHeight
                        adjustMenu.open()
                    }
                }
                VdTipArea { tip: Theme.tr("IDS_LAYER_TIP_ADJUST", "New adjustment layer") }
            }

            // The layer-style dialog for the selected layer.
            Text {
                objectName: "objLayerStyleButton"
                width: Theme.px(22)
                height: width
                text: "fx"
                font.pixelSize: Theme.font("font14")
                font.italic: true
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: Theme.color("mainText")
                opacity: root.styleEnabled ? 1 : 0.35
                MouseArea {
                    anchors.fill: parent
                    enabled: root.styleEnabled
                    onClicked: appMainWindow.showPsdLayerStyle("more")
                }
                VdTipArea { tip: Theme.tr("IDS_LAYER_TIP_STYLE", "Layer style") }
            }
            // Clips the selected layer to the one below, or releases it.
            Image {
                objectName: "objLayerClipButton"
                readonly property bool usable: root.canClip || root.selectedClipped
                width: Theme.px(22)
                height: width
                sourceSize: Qt.size(width, height)
                source: "image://icon/insert-link"
                opacity: usable ? 1 : 0.35
                // The rule is asked again on the click: the selection may have changed since.
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.buttonClicked("objLayerClipButton")
                }
                VdTipArea { tip: Theme.tr("IDS_ITEM_CLIPMASK", "Clipping mask") }
            }
            // The model stays put while the selection changes: a new model would rebuild the
            // buttons, which stand on one another until the row lays them out again.
            Repeater {
                model: [
                    { name: "objLayerGroupButton", icon: root.icons.group,
                      tip: Theme.tr("IDS_LAYERLIST_NEW_GROUP", "New group") },
                    { name: "objLayerUngroupButton", icon: root.icons.ungroup,
                      tip: Theme.tr("IDS_UNGROUP", "Ungroup") },
                    { name: "objLayerMergeButton", icon: root.icons.merge,
                      tip: Theme.tr("IDS_LAYERLIST_MERGE", "Merge layers") },
                    { name: "objLayerDeleteButton", icon: root.icons.remove,
                      tip: Theme.tr("IDS_LAYER_TIP_DELETE", "Delete layer") }
                ]
                delegate: Image {
                    readonly property bool usable: modelData.name === "objLayerUngroupButton" ? root.groupSelected
                        : modelData.name === "objLayerMergeButton" ? root.canMerge
                        : modelData.name === "objLayerDeleteButton" ? appMainWindow.selectObjCanDelete
                        : true
                    objectName: modelData.name
                    width: Theme.px(22)
                    height: width
                    sourceSize: Qt.size(width, height)
                    source: "image://icon/" + modelData.icon
                    opacity: usable ? 1 : 0.35
                    MouseArea {
                        anchors.fill: parent
                        enabled: parent.usable
                        onClicked: root.buttonClicked(modelData.name)
                    }
                    VdTipArea { tip: modelData.tip }
                }
            }
        }
    }

    VdObjAdjustLayer {
        id: adjustMenu
    }

    Shortcut {
        sequence: "Ctrl+G"
        onActivated: root.groupSelection(true)
    }
}
