import QtQuick 2.15
import com.lumaroo.PageThumbView 1.0
import "theme"

// One page of the page list: its thumbnail, its number and its buttons.
Rectangle {
    id: item

    property int rowIndex: -1
    property int pageNo: 0
    // Which page the row shows: a row given another page at the same place draws anew.
    property string pageGuid: ""
    property real aspectRatio: 1
    property int itemOffset: 0
    property int pageCount: 0
    property bool current: false
    property bool dragged: false
    // The list's height: a thumbnail never grows taller than the list can show whole.
    property real maxThumbHeight: 0

    signal pageClicked(int index)
    signal dragStarted(int from)
    signal dragMoved(point scenePos)
    signal dragDropped(int from, point scenePos)

    readonly property int buttonSize: Theme.px(20)
    readonly property int dragThreshold: Theme.px(8)
    // A missing or zero ratio draws a square page.
    readonly property real safeRatio: aspectRatio > 0 ? aspectRatio : 1
    readonly property var icons: ({
        Up: "go-up", Down: "go-down", Copy: "edit-copy", Play: "media-playback-start", Delete: "edit-delete"
    })

    readonly property real thumbWidth: {
        var widest = width - 2 * itemOffset
        return maxThumbHeight > 0 ? Math.min(widest, Math.floor(maxThumbHeight * safeRatio)) : widest
    }

    objectName: "multiPageItem_" + rowIndex
    height: Math.ceil(thumbWidth / safeRatio) + itemOffset
    color: "transparent"
    opacity: dragged ? 0.5 : 1

    Rectangle {
        id: frame
        objectName: "multiPageFrame_" + item.rowIndex
        x: thumb.x - border.width
        y: item.itemOffset - border.width
        width: thumb.width + 2 * border.width
        height: thumb.height + 2 * border.width
        radius: Theme.px(7)
        color: Theme.color("objListItemDefaultColor")
        border.width: Math.max(1, Theme.px(2))
        border.color: item.current ? Theme.color("itemHighlightColor") : Theme.color("objListBorderColor")
    }

    PageThumbView {
        id: thumb
        objectName: "multiPageThumb_" + item.rowIndex
        x: Math.round((item.width - width) / 2)
        y: item.itemOffset
        width: item.thumbWidth
        height: Math.ceil(width / item.safeRatio)
        pageno: item.pageNo
        pageGuid: item.pageGuid
    }

    MouseArea {
        id: area
        objectName: "multiPageArea_" + item.rowIndex
        anchors.fill: parent
        hoverEnabled: true
        property point pressPoint: Qt.point(0, 0)
        property bool dragging: false
        onPressed: {
            pressPoint = Qt.point(mouse.x, mouse.y)
            dragging = false
        }
        onPositionChanged: {
            if (!pressed)
                return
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
                item.pageClicked(item.rowIndex)
            }
        }
        onCanceled: dragging = false
    }

    Rectangle {
        anchors.left: frame.left
        anchors.bottom: frame.bottom
        anchors.margins: Theme.px(6)
        width: pageLabel.width + Theme.px(10)
        height: pageLabel.height + Theme.px(4)
        radius: height / 2
        color: item.current ? Theme.color("itemHighlightColor") : Theme.color("objListSliderBgColor")
        Text {
            id: pageLabel
            objectName: "multiPageNumber_" + item.rowIndex
            anchors.centerIn: parent
            text: item.pageNo + 1
            color: Theme.color("whiteText")
            font.pixelSize: Theme.font("font12")
        }
    }

    // The page's buttons, shown on hover and on the current page.
    Row {
        objectName: "multiPageButtons_" + item.rowIndex
        visible: item.current || area.containsMouse
        anchors.right: frame.right
        anchors.top: frame.top
        anchors.margins: Theme.px(6)
        spacing: Theme.px(4)

        Repeater {
            model: [
                { name: "Up", enabled: item.rowIndex > 0 },
                { name: "Down", enabled: item.rowIndex + 1 < item.pageCount },
                { name: "Copy", enabled: true },
                { name: "Play", enabled: true },
                { name: "Delete", enabled: item.pageCount > 1 }
            ]
            delegate: Rectangle {
                objectName: "multiPage" + modelData.name + "_" + item.rowIndex
                width: item.buttonSize + Theme.px(6)
                height: width
                radius: width / 2
                color: Theme.color("objListSliderBgColor")
                opacity: modelData.enabled ? 1 : 0.4
                Image {
                    anchors.centerIn: parent
                    width: item.buttonSize
                    height: item.buttonSize
                    sourceSize: Qt.size(item.buttonSize, item.buttonSize)
                    source: "image://icon/" + item.icons[modelData.name]
                }
                // A disabled button still takes its click, so the page below does not.
                MouseArea {
                    anchors.fill: parent
                    onClicked: if (modelData.enabled) item.buttonClicked(modelData.name)
                }
            }
        }
    }

    function buttonClicked(name) {
        // The insertion place above the page before, or below the page after.
        if (name === "Up")
            multiPageController.movePages([rowIndex], rowIndex - 1)
        else if (name === "Down")
            multiPageController.movePages([rowIndex], rowIndex + 2)
        else if (name === "Copy")
            multiPageController.copyPage(rowIndex)
        else if (name === "Play")
            multiPageController.playPage(rowIndex)
        else if (name === "Delete")
            multiPageController.deletePage(rowIndex)
    }
}
