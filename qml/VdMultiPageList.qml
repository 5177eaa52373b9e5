import QtQuick 2.15
import "theme"

// The page list of the current document: one thumbnail per row of multiPageModel, the
// current page (multiPageSelectedModel) marked. Moves, copies and deletions go to the
// page controller; a click goes to the page.
Rectangle {
    id: root
    objectName: "multiPageList"

    readonly property int itemOffset: Theme.px(10)

    property int currentPage: -1
    property int dragFrom: -1
    property int dropSlot: -1
    // Where the dragged page is, in scene coordinates; the list scrolls while it is near an end.
    property point dragPos: Qt.point(0, 0)
    readonly property int scrollBand: Theme.px(40)
    // Pixels a second: the step follows the time since the last one, so a slow machine
    // scrolls as fast as any other.
    readonly property real scrollSpeed: Theme.px(750)
    // Qt's own default for a list's cache.
    readonly property int restingCacheBuffer: 320

    color: Theme.color("objListDefaultBgColor")

    // The selected-page model's count is constant for bindings: follow its signals.
    function refreshCurrent() {
        var row = multiPageSelectedModel ? multiPageSelectedModel.get(0) : ({})
        currentPage = row.page_no !== undefined ? row.page_no : -1
        // The rows may be rebuilt in the same turn: bring the page in view into the list after.
        Qt.callLater(root.showCurrent)
    }

    // The list follows the page in view, however it was reached.
    function showCurrent() {
        if (currentPage >= 0 && currentPage < list.count && dragFrom < 0)
            list.positionViewAtIndex(currentPage, ListView.Contain)
    }

    // The insertion place (0..count) of a drop at a scene point.
    function dropSlotAt(scenePos) {
        var p = list.contentItem.mapFromItem(null, scenePos.x, scenePos.y)
        // Past an end of the list is the place at that end of what shows.
        p.y = Math.max(list.contentY, Math.min(list.contentY + list.height - 1, p.y))
        var target = list.indexAt(list.width / 2, p.y)
        if (target < 0) {
            var first = list.itemAtIndex(0)
            return first && p.y < first.y + first.height / 2 ? 0 : list.count
        }
        var row = list.itemAtIndex(target)
        return p.y - row.y < row.height / 2 ? target : target + 1
    }

    // The dragged page near the list's top or bottom edge scrolls the list that way.
    function dragScrollDirection() {
        var p = list.mapFromItem(null, dragPos.x, dragPos.y)
        if (p.y < scrollBand && !list.atYBeginning)
            return -1
        if (p.y > list.height - scrollBand && !list.atYEnd)
            return 1
        return 0
    }

    Timer {
        id: dragScroll
        objectName: "multiPageDragScroll"
        interval: 16
        repeat: true
        running: root.dragFrom >= 0 && root.dragScrollDirection() !== 0
        property double lastTick: 0
        onRunningChanged: lastTick = Date.now()
        onTriggered: {
            var now = Date.now()
            // A long stall moves at most half a list, so the rows passed still show.
            var step = Math.min(list.height / 2, root.scrollSpeed * Math.max(0, now - lastTick) / 1000)
            lastTick = now
            var direction = root.dragScrollDirection()
            if (direction === 0)
                return
            var top = list.originY
            var bottom = list.originY + list.contentHeight - list.height
            list.contentY = Math.max(top, Math.min(bottom, list.contentY + direction * step))
            root.dropSlot = root.dropSlotAt(root.dragPos)
        }
    }

    // Ends the drag; the dragged row may go with the list's cache, so the list does the rest.
    function dropPage(from, scenePos) {
        var slot = dropSlotAt(scenePos)
        dragFrom = -1
        dropSlot = -1
        // The places just above and just below the page leave it where it is.
        if (slot === from || slot === from + 1)
            return
        multiPageController.movePages([from], slot)
    }

    function gotoPage(index) {
        if (typeof appMainWindow.gotoPage === "function")
            appMainWindow.gotoPage(index)
    }

    Connections {
        target: multiPageSelectedModel
        ignoreUnknownSignals: true
        function onRowsInserted() { root.refreshCurrent() }
        function onRowsRemoved() { root.refreshCurrent() }
        function onDataChanged() { root.refreshCurrent() }
        function onModelReset() { root.refreshCurrent() }
    }

    Component.onCompleted: refreshCurrent()

    // Always in reach below the list, however long the list is.
    VdIconButton {
        id: addPage
        objectName: "pageListAdd"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        iconName: "list-add"
        onClicked: appMainWindow.insertPage(-1)
    }

    ListView {
        id: list
        objectName: "multiPageListView"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: addPage.top
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: root.dragFrom < 0
        model: multiPageModel
        // The dragged row holds the mouse: it must outlive any scroll of the drag.
        cacheBuffer: root.dragFrom >= 0 ? Math.max(root.restingCacheBuffer, Math.ceil(contentHeight)) : root.restingCacheBuffer

        delegate: VdMultiPageItem {
            width: list.width
            rowIndex: index
            pageNo: page_no
            pageGuid: page_guid
            aspectRatio: aspect_ratio
            itemOffset: root.itemOffset
            pageCount: list.count
            current: page_no === root.currentPage
            dragged: root.dragFrom === index
            maxThumbHeight: list.height - 2 * root.itemOffset
            onPageClicked: root.gotoPage(index)
            onDragStarted: root.dragFrom = from
            onDragMoved: {
                root.dragPos = scenePos
                root.dropSlot = root.dropSlotAt(scenePos)
            }
            onDragDropped: root.dropPage(from, scenePos)
        }

        footer: Item {
            width: list.width
            height: root.itemOffset
        }
    }

    // Over the rows, in the gap above the frame of the page it stands before (or below the
    // last), and kept inside the list so that a place at either end still shows.
    Rectangle {
        objectName: "multiPageDropLine"
        visible: root.dragFrom >= 0 && root.dropSlot >= 0
        x: list.x
        width: list.width
        height: Math.max(2, Theme.px(2))
        color: Theme.color("itemHighlightColor")
        y: {
            // Read so that the line follows the list as it scrolls.
            var scrolled = list.contentY
            if (root.dropSlot < 0 || list.count === 0)
                return list.y
            var item = list.itemAtIndex(Math.min(root.dropSlot, list.count - 1))
            if (!item)
                return list.y
            var edge = root.dropSlot < list.count ? item.y : item.y + item.height
            var at = list.y + list.contentItem.mapToItem(list, 0, edge + root.itemOffset / 2).y - height / 2
            return Math.max(list.y, Math.min(list.y + list.height - height, at))
        }
    }
}
