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
        var target = list.indexAt(p.x, p.y)
        if (target < 0)
            return p.y < 0 ? 0 : list.count
        var row = list.itemAtIndex(target)
        return p.y - row.y < row.height / 2 ? target : target + 1
    }

    function dropPage(from, scenePos) {
        var slot = dropSlotAt(scenePos)
        // A place below the page itself counts one less once the page is taken out.
        var to = slot > from ? slot - 1 : slot
        if (to === from)
            return
        multiPageController.movePage(from, to)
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

        delegate: VdMultiPageItem {
            width: list.width
            rowIndex: index
            pageNo: page_no
            aspectRatio: aspect_ratio
            itemOffset: root.itemOffset
            pageCount: list.count
            current: page_no === root.currentPage
            dragged: root.dragFrom === index
            maxThumbHeight: list.height - 2 * root.itemOffset
            onPageClicked: root.gotoPage(index)
            onDragStarted: root.dragFrom = from
            onDragMoved: root.dropSlot = root.dropSlotAt(scenePos)
            onDragDropped: {
                root.dragFrom = -1
                root.dropSlot = -1
                root.dropPage(from, scenePos)
            }
        }

        footer: Item {
            width: list.width
            height: root.itemOffset
        }

        Rectangle {
            objectName: "multiPageDropLine"
            visible: root.dragFrom >= 0 && root.dropSlot >= 0
            width: list.width
            height: Math.max(2, Theme.px(2))
            color: Theme.color("itemHighlightColor")
            y: {
                if (root.dropSlot < 0 || list.count === 0)
                    return 0
                var item = list.itemAtIndex(Math.min(root.dropSlot, list.count - 1))
                if (!item)
                    return 0
                return (root.dropSlot < list.count ? item.y : item.y + item.height) - list.contentY
            }
        }
    }
}
