import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "theme"

// The collage: the canvas at the template's size (1200 x 1200 without one), fitted into
// the page, with its background, the cells and the controls for spacing, border, rounding,
// shadow and background colour. Saving draws the same cell maps into a file.
Rectangle {
    id: area
    objectName: "puzzleCanvasArea"
    color: Theme.color("darkBgColor")

    readonly property int maxPictures: 16
    readonly property int defaultSide: 1200
    readonly property int jointSide: 800

    property string kind: "joint"
    property string jointLayout: "x"
    property var params: null          // the chosen template's parameters
    // The template's cells; the divider bars change the smart cells' sizes in this copy.
    property var cells: []
    onParamsChanged: cells = params && params.imgs ? JSON.parse(JSON.stringify(params.imgs)) : []
    property int spacing: 10
    property int border: 10
    property int rounding: 0
    property bool shadow: false
    property color bgColor: "#ffffff"
    property int uidSeed: 0
    readonly property int filledCount: pictures.count
    readonly property bool busy: {
        for (var i = 0; i < cellRepeater.count; ++i) {
            var item = cellRepeater.itemAt(i)
            if (item && item.busy)
                return true
        }
        return false
    }
    property string message: ""

    // Changes since the last save: a collage with pictures and changes is asked about
    // before it is left.
    property int changes: 0
    property int savedChanges: 0
    readonly property bool unsaved: filledCount > 0 && changes !== savedChanges
    function markSaved() { area.savedChanges = area.changes }
    onFilledCountChanged: ++area.changes
    onCellsChanged: ++area.changes
    onKindChanged: ++area.changes
    onJointLayoutChanged: ++area.changes
    onSpacingChanged: ++area.changes
    onBorderChanged: ++area.changes
    onRoundingChanged: ++area.changes
    onShadowChanged: ++area.changes
    onBgColorChanged: ++area.changes

    ListModel { id: pictures }   // uid, source, w, h

    function addPicture(path) {
        if (pictures.count >= area.maxPictures || (area.kind !== "joint" && pictures.count >= templateCells().length))
            return false
        area.uidSeed += 1
        // The new cell asks for its picture itself.
        pictures.append({ uid: "puzzleCell" + area.uidSeed, source: path, w: 0, h: 0 })
        return true
    }
    function clear() { pictures.clear() }

    function templateCells() { return area.cells }

    function cellIndex(id) {
        for (var i = 0; i < area.cells.length; ++i) {
            if (area.cells[i].id === id)
                return i
        }
        return -1
    }

    // The bar's place on the canvas: along the edge between its two sides' cells.
    function splitRect(split) {
        var vertical = split.lImgList && split.lImgList.length > 0
        var near = vertical ? split.lImgList : split.tImgList
        var from = Number.MAX_VALUE, to = 0, at = 0
        for (var i = 0; i < (near ? near.length : 0); ++i) {
            var k = cellIndex(near[i])
            if (k < 0 || k >= area.cellRects.length)
                continue
            var r = area.cellRects[k]
            at = vertical ? r.x + r.width + area.spacing / 2 : r.y + r.height + area.spacing / 2
            from = Math.min(from, vertical ? r.y : r.x)
            to = Math.max(to, vertical ? r.y + r.height : r.x + r.width)
        }
        if (to <= 0)
            return Qt.rect(0, 0, 0, 0)
        var thickness = Math.max(area.spacing, 12)
        return vertical ? Qt.rect(at - thickness / 2, from, thickness, to - from)
                        : Qt.rect(from, at - thickness / 2, to - from, thickness)
    }

    // Moves a bar by a number of grid units: the cells before it grow, those after shrink.
    function moveSplit(split, units) {
        var vertical = split.lImgList && split.lImgList.length > 0
        var before = vertical ? split.lImgList : split.tImgList
        var after = vertical ? split.rImgList : split.bImgList
        var key = vertical ? "width" : "height"
        var copy = JSON.parse(JSON.stringify(area.cells))
        function change(list, delta) {
            for (var i = 0; i < (list ? list.length : 0); ++i) {
                var k = cellIndex(list[i])
                if (k < 0)
                    continue
                copy[k][key] = (copy[k][key] || 0) + delta
                if (copy[k][key] < 1)
                    return false
            }
            return true
        }
        if (change(before, units) && change(after, -units))
            area.cells = copy
    }

    readonly property size canvasSize: {
        if (area.kind === "joint") {
            var total = 0
            for (var i = 0; i < pictures.count; ++i) {
                var p = pictures.get(i)
                if (p.w <= 0 || p.h <= 0)
                    continue
                total += area.jointLayout === "x" ? Math.round(area.jointSide * p.w / p.h)
                                                   : Math.round(area.jointSide * p.h / p.w)
            }
            if (total === 0)
                return Qt.size(area.defaultSide, area.defaultSide)
            total += area.spacing * Math.max(0, pictures.count - 1) + 2 * area.border
            return area.jointLayout === "x" ? Qt.size(total, area.jointSide + 2 * area.border)
                                            : Qt.size(area.jointSide + 2 * area.border, total)
        }
        if (area.params && area.params.width > 0 && area.params.height > 0)
            return Qt.size(area.params.width, area.params.height)
        return Qt.size(area.defaultSide, area.defaultSide)
    }

    // Each cell's rectangle on the canvas, before the frame border's shift.
    readonly property var cellRects: {
        var rects = []
        if (area.kind === "joint") {
            var at = 0
            for (var i = 0; i < pictures.count; ++i) {
                var p = pictures.get(i)
                var along = p.w > 0 && p.h > 0 ? (area.jointLayout === "x" ? Math.round(area.jointSide * p.w / p.h)
                                                                           : Math.round(area.jointSide * p.h / p.w)) : 0
                rects.push(area.jointLayout === "x" ? Qt.rect(at, 0, along, area.jointSide)
                                                    : Qt.rect(0, at, area.jointSide, along))
                at += along + area.spacing
            }
            return rects
        }
        var cells = templateCells()
        if (area.kind === "creative") {
            for (var c = 0; c < cells.length; ++c) {
                var r = cells[c].rect || {}
                rects.push(Qt.rect(r.x || 0, r.y || 0, r.w || 0, r.h || 0))
            }
            return rects
        }
        // Smart: grid units, each cell placed after its left and top neighbours.
        var unitsW = area.unitsW
        var unitsH = area.unitsH
        var unitW = (area.canvasSize.width - 2 * area.border) / unitsW
        var unitH = (area.canvasSize.height - 2 * area.border) / unitsH
        var origin = {}
        function place(cellData, depth) {
            if (origin[cellData.id] !== undefined || depth > cells.length)
                return origin[cellData.id] || { x: 0, y: 0 }
            var o = { x: 0, y: 0 }
            for (var k = 0; k < cells.length; ++k) {
                if (cells[k].id === cellData.leftObj && cellData.leftObj !== "") {
                    var l = place(cells[k], depth + 1)
                    o.x = l.x + (cells[k].width || 0)
                }
                if (cells[k].id === cellData.topObj && cellData.topObj !== "") {
                    var t = place(cells[k], depth + 1)
                    o.y = t.y + (cells[k].height || 0)
                }
            }
            origin[cellData.id] = o
            return o
        }
        for (var s = 0; s < cells.length; ++s) {
            var o = place(cells[s], 0)
            var half = area.spacing / 2
            rects.push(Qt.rect(o.x * unitW + half, o.y * unitH + half,
                               Math.max(1, (cells[s].width || 0) * unitW - area.spacing),
                               Math.max(1, (cells[s].height || 0) * unitH - area.spacing)))
        }
        return rects
    }

    readonly property real unitsW: area.params ? (area.params.maxSizeW || area.params.maxSize || 12) : 12
    readonly property real unitsH: area.params ? (area.params.maxSizeH || area.params.maxSize || 12) : 12

    // What every cell's map shares.
    readonly property var common: ({
        puzzleType: area.kind,
        jointLayout: area.jointLayout,
        bgColor: area.bgColor.toString(),
        bgImgFile: area.kind === "creative" && area.params ? (area.params.bgImg || "") : "",
        attachImg: area.kind === "creative" && area.params ? (area.params.attachImg || "") : "",
        imgScale: 1,
        imgRadius: area.rounding,
        spacingWidth: area.spacing,
        frameBorderWidth: area.kind === "creative" ? 0 : area.border,
        jointBgWidth: area.canvasSize.width - 2 * area.border,
        jointBgHeight: area.canvasSize.height - 2 * area.border,
        translatePos: area.params && area.params.translate ? area.params.translate : { x: 0, y: 0 },
        shadowShow: area.shadow,
        shadowHoffset: 8,
        shadowVoffset: 8
    })

    // Begin, one draw per filled cell in order, end. False with the reason in message.
    function saveTo(path) {
        area.message = ""
        var items = []
        for (var i = 0; i < cellRepeater.count; ++i) {
            var item = cellRepeater.itemAt(i)
            if (item && item.visible && item.imgFile !== "")
                items.push(item)
        }
        appMainWindow.beginSavePuzzleCanvas(path, area.canvasSize.width, area.canvasSize.height)
        for (var k = 0; k < items.length; ++k) {
            if (!appMainWindow.drawItemCanvas(items[k].buildMap(k + 1, items.length)))
                return false
        }
        if (appMainWindow.endSavePuzzleCanvas())
            return true
        area.message = Theme.tr("IDS_PUZZLE_SAVE_FAILED", "The puzzle could not be saved: %1")
                           .arg(appMainWindow.puzzleCanvasError())
        return false
    }

    // The canvas, fitted into the space above the controls.
    Item {
        id: stage
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: controls.top
        anchors.margins: Theme.px(16)
        clip: true

        readonly property real fit: Math.min(width / area.canvasSize.width, height / area.canvasSize.height)

        Item {
            id: board
            objectName: "puzzleBoard"
            width: area.canvasSize.width
            height: area.canvasSize.height
            scale: stage.fit
            transformOrigin: Item.TopLeft
            x: (stage.width - width * scale) / 2
            y: (stage.height - height * scale) / 2

            Rectangle {
                anchors.fill: parent
                color: area.bgColor
            }
            Image {
                anchors.fill: parent
                visible: area.common.bgImgFile !== ""
                source: area.common.bgImgFile
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
            }
            Repeater {
                id: cellRepeater
                model: pictures
                delegate: PuzzleImg {
                    index: model.index
                    uid: model.uid
                    visible: model.index < area.cellRects.length
                    common: area.common
                    cellRect: {
                        var r = area.cellRects[model.index]
                        return r ? r : Qt.rect(0, 0, 0, 0)
                    }
                    extra: {
                        var cells = area.templateCells()
                        var data = (area.kind !== "joint" ? cells[model.index] : null) || {}
                        return {
                            imgBgColor: data.color || "",
                            regionPath: data.path || [],
                            maxRect: { x: cellRect.x, y: cellRect.y, w: cellRect.width, h: cellRect.height }
                        }
                    }
                    Component.onCompleted: setPicture(model.source)
                    onPictureReady: {
                        pictures.setProperty(model.index, "w", pictureSize.width)
                        pictures.setProperty(model.index, "h", pictureSize.height)
                    }
                    onRemoveRequested: pictures.remove(model.index)
                }
            }
            Repeater {
                model: area.kind === "smart" && area.params && area.params.splits ? area.params.splits : []
                delegate: Rectangle {
                    id: bar
                    objectName: "puzzleSplit_" + index
                    readonly property rect place: area.splitRect(modelData)
                    readonly property bool vertical: modelData.lImgList && modelData.lImgList.length > 0
                    x: place.x
                    y: place.y
                    width: place.width
                    height: place.height
                    color: Theme.color("primarySelectedColor")
                    opacity: barMouse.containsMouse || barMouse.pressed ? 0.8 : 0
                    MouseArea {
                        id: barMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: bar.vertical ? Qt.SplitHCursor : Qt.SplitVCursor
                        property real start
                        onPressed: start = bar.vertical ? mouse.x : mouse.y
                        onPositionChanged: {
                            if (!pressed)
                                return
                            var moved = (bar.vertical ? mouse.x : mouse.y) - start
                            var unit = bar.vertical ? (area.canvasSize.width - 2 * area.border) / area.unitsW
                                                    : (area.canvasSize.height - 2 * area.border) / area.unitsH
                            var units = Math.round(moved / unit)
                            if (units !== 0)
                                area.moveSplit(modelData, units)
                        }
                    }
                }
            }
            Image {
                anchors.fill: parent
                visible: area.common.attachImg !== ""
                source: area.common.attachImg
                asynchronous: true
            }
        }
    }

    VdLabel {
        objectName: "puzzleHint"
        anchors.centerIn: stage
        visible: pictures.count === 0
        colorKey: "whiteText"
        text: area.kind !== "joint" && area.cells.length === 0
              ? Theme.tr("IDS_PUZZLE_TEMPLATE_HINT", "Choose a template on the right")
              : Theme.tr("IDS_PUZZLE_HINT", "Pick pictures on the left to fill the puzzle")
    }

    Rectangle {
        objectName: "puzzleMessage"
        visible: area.message !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: Theme.px(12)
        width: messageText.implicitWidth + Theme.px(24)
        height: messageText.implicitHeight + Theme.px(16)
        radius: Theme.px(4)
        color: Theme.color("btnWarningNormal")
        VdLabel {
            id: messageText
            anchors.centerIn: parent
            colorKey: "btnWarningText"
            text: area.message
        }
        MouseArea { anchors.fill: parent; onClicked: area.message = "" }
    }

    Rectangle {
        id: controls
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: Theme.px(56)
        color: Theme.color("mainBgColor")

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Theme.px(12)
            anchors.rightMargin: Theme.px(12)
            spacing: Theme.px(10)
            VdLabel { text: Theme.tr("IDS_PUZZLE_SPACING", "Spacing"); colorKey: "mainTextColor" }
            Slider {
                objectName: "puzzleSpacing"
                Layout.preferredWidth: Theme.px(110)
                from: 0; to: 60; stepSize: 1
                value: area.spacing
                onMoved: area.spacing = value
            }
            VdLabel { text: Theme.tr("IDS_PUZZLE_BORDER", "Border"); colorKey: "mainTextColor" }
            Slider {
                objectName: "puzzleBorder"
                Layout.preferredWidth: Theme.px(110)
                from: 0; to: 60; stepSize: 1
                value: area.border
                onMoved: area.border = value
            }
            VdLabel { text: Theme.tr("IDS_PUZZLE_ROUNDING", "Rounding"); colorKey: "mainTextColor" }
            Slider {
                objectName: "puzzleRounding"
                Layout.preferredWidth: Theme.px(110)
                from: 0; to: 100; stepSize: 1
                value: area.rounding
                onMoved: area.rounding = value
            }
            CheckBox {
                objectName: "puzzleShadow"
                text: Theme.tr("IDS_PUZZLE_SHADOW", "Shadow")
                checked: area.shadow
                onToggled: area.shadow = checked
            }
            VdLabel { text: Theme.tr("IDS_PUZZLE_BACKGROUND", "Background"); colorKey: "mainTextColor" }
            Repeater {
                model: ["#ffffff", "#000000", "#f4e4c1", "#cfe3f7", "#f7cfd8", "#d8f0d0"]
                delegate: Rectangle {
                    objectName: "puzzleBg_" + index
                    width: Theme.px(24)
                    height: Theme.px(24)
                    radius: width / 2
                    color: modelData
                    border.width: Qt.colorEqual(area.bgColor, modelData) ? Theme.px(3) : 1
                    border.color: Theme.color("primaryBd")
                    MouseArea { anchors.fill: parent; onClicked: area.bgColor = modelData }
                }
            }
            Item { Layout.fillWidth: true }
        }
    }
}
