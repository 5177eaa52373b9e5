import QtQuick 2.15
import QtQuick.Controls 2.15
import com.lumaroo.PuzzleCell 1.0
import "theme"

// One cell of the puzzle: its picture drawn by the native renderer from the map that the
// save sends too. Drag moves the picture in the cell, the wheel zooms it; the small bar
// turns and mirrors it. A busy mark shows until the scaled picture is reported.
Item {
    id: cell
    objectName: "puzzleImg_" + index

    property int index: 0
    property string uid: ""
    property string source: ""      // the picture asked for
    property string imgFile: ""     // the picture shown (scaled when it was large)
    property size pictureSize: Qt.size(0, 0)
    property bool busy: false
    property int nRotate: 0
    property bool bXMirror: false
    property bool bYMirror: false
    property real nScale: 1
    property point pan: Qt.point(0, 0)
    // The canvas-wide part of the map, and this cell's own geometry on the canvas.
    property var common: ({})
    property rect cellRect: Qt.rect(0, 0, 0, 0)
    property var extra: ({})
    readonly property bool quarterTurn: Math.abs(nRotate) === 90 || Math.abs(nRotate) === 270
    readonly property var itemMap: buildMap(1, 1)

    signal removeRequested()
    signal pictureReady(size pictureSize)

    x: cellRect.x + (common.frameBorderWidth || 0)
    y: cellRect.y + (common.frameBorderWidth || 0)
    width: cellRect.width
    height: cellRect.height

    function setPicture(path) {
        cell.source = path
        cell.imgFile = ""
        cell.nRotate = 0
        cell.bXMirror = false
        cell.bYMirror = false
        cell.nScale = 1
        cell.pan = Qt.point(0, 0)
        cell.busy = true
        if (!appMainWindow.scaleBigImageForPuzzle(cell.uid, path))
            cell.busy = false
    }

    // The part of the picture that covers the cell, moved by the pan.
    function cut() {
        var pw = cell.pictureSize.width, ph = cell.pictureSize.height
        if (pw <= 0 || ph <= 0 || width <= 0 || height <= 0)
            return { x: 0, y: 0, w: 0, h: 0 }
        if (common.puzzleType === "joint")
            return { x: 0, y: 0, w: pw, h: ph }
        var aspect = quarterTurn ? height / width : width / height
        var w = pw, h = ph
        if (pw / ph > aspect)
            w = ph * aspect
        else
            h = pw / aspect
        var x = Math.max(0, Math.min(pw - w, (pw - w) / 2 + pan.x))
        var y = Math.max(0, Math.min(ph - h, (ph - h) / 2 + pan.y))
        return { x: x, y: y, w: w, h: h }
    }

    function buildMap(currentIndex, count) {
        var map = {}
        for (var key in common)
            map[key] = common[key]
        for (var more in extra)
            map[more] = extra[more]
        map.rcWidget = { x: cellRect.x, y: cellRect.y, w: cellRect.width, h: cellRect.height }
        map.imgFile = cell.imgFile
        map.nRotate = cell.nRotate
        map.bXMirror = cell.bXMirror
        map.bYMirror = cell.bYMirror
        map.nScale = cell.nScale
        map.nOpacity = 1
        map.sImgRect = cut()
        map.dImgRect = { x: 0, y: 0, w: cellRect.width, h: cellRect.height }
        map["idCanvas.width"] = cellRect.width
        map["idCanvas.height"] = cellRect.height
        map.drawCenter = { x: cellRect.width / 2, y: cellRect.height / 2 }
        map.currentIndex = currentIndex
        map.imgCounts = count
        return map
    }

    Connections {
        target: appMainWindow
        function onSimpleImageProcessEnd(filePath, processType, sourceId) {
            if (sourceId !== cell.uid)
                return
            cell.busy = false
            if (filePath === "")
                return
            cell.pictureSize = appMainWindow.getImageSize(filePath)
            cell.imgFile = filePath
            cell.pictureReady(cell.pictureSize)
        }
    }

    PuzzleCell {
        objectName: "puzzleCellView"
        anchors.fill: parent
        itemMap: cell.itemMap
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        property point last
        onPressed: last = Qt.point(mouse.x, mouse.y)
        onPositionChanged: {
            if (!pressed || cell.imgFile === "")
                return
            var c = cell.cut()
            var f = c.w / Math.max(1, cell.width) / cell.nScale
            cell.pan = Qt.point(cell.pan.x - (mouse.x - last.x) * f, cell.pan.y - (mouse.y - last.y) * f)
            last = Qt.point(mouse.x, mouse.y)
        }
        onWheel: {
            var step = wheel.angleDelta.y > 0 ? 1.1 : 1 / 1.1
            cell.nScale = Math.max(1, Math.min(5, cell.nScale * step))
        }
    }

    BusyIndicator {
        objectName: "puzzleImgBusy"
        anchors.centerIn: parent
        running: cell.busy
        visible: cell.busy
    }
    VdTextButton {
        objectName: "puzzleImgCancel"
        visible: cell.busy
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.px(8)
        text: Theme.tr("IDS_BTN_CANCEL", "Cancel")
        onClicked: appMainWindow.cancelLoadImage(cell.uid)
    }

    Rectangle {
        objectName: "puzzleImgTools"
        visible: (mouse.containsMouse || toolsHover.hovered) && cell.imgFile !== "" && !cell.busy
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: Theme.px(4)
        width: tools.implicitWidth + Theme.px(4)
        height: tools.implicitHeight + Theme.px(4)
        radius: Theme.px(4)
        color: Theme.color("mainBgColor")
        HoverHandler { id: toolsHover }
        Row {
            id: tools
            anchors.centerIn: parent
            spacing: Theme.px(2)
            VdIconButton {
                iconName: "object-rotate-right"
                tip: Theme.tr("IDS_ROTATE_RIGHT", "Rotate")
                onClicked: cell.nRotate = cell.nRotate >= 270 ? 0 : cell.nRotate + 90
            }
            VdIconButton {
                iconName: "object-flip-horizontal"
                tip: Theme.tr("IDS_MIRROR_H", "Mirror")
                onClicked: cell.bXMirror = !cell.bXMirror
            }
            VdIconButton {
                iconName: "object-flip-vertical"
                tip: Theme.tr("IDS_MIRROR_V", "Flip")
                onClicked: cell.bYMirror = !cell.bYMirror
            }
            VdIconButton {
                iconName: "edit-delete"
                tip: Theme.tr("IDS_DELETE", "Delete")
                onClicked: cell.removeRequested()
            }
        }
    }
}
