import QtQuick 2.15
import QtQuick.Controls 2.15
import com.lumaroo.mainwindow 1.0
import "../../theme"

// The left tool bar, hosted over the canvas. Its column spans the window's height; the
// bar itself starts below the top tool bar and ends above the AI button in the window's
// bottom corner. A low window lays the tools out two abreast; what still does not fit scrolls.
Item {
    id: bar
    objectName: "leftToolBar"

    property int currentAction: appMainWindow.getAction()

    // Set while the page's colour is offered beside a bucket taken with nothing chosen.
    property bool offeringPageColour: false

    Connections {
        target: appMainWindow
        function onLeftToolBarChanged(action) { bar.currentAction = action }
        // The bucket without a chosen layer offers the page's colour too; the offer goes
        // with the next tool or a click on the page.
        function onObjectSelectionChanged(objectType) {
            if (objectType !== "canvasbgfill" || !padController)
                return
            bar.offeringPageColour = true
            padController.showObjBackgroundColorSelectorDialog()
            bar.offeringPageColour = false
        }
    }

    Connections {
        target: padController
        ignoreUnknownSignals: true
        function onNotifyShowObjBackgroundColorSelectorDialog(strColor) {
            var w = Theme.px(300)
            appMainWindow.showDialog("pad/colorselector/VdMeColorSelectorDialog.qml",
                                     "optype=color&opkey=canvasfillcolor&isBackground=true&opColor="
                                     + encodeURIComponent(strColor) + (bar.offeringPageColour ? "&offer=true" : ""),
                                     false, Theme.px(96), Theme.px(117), w, Theme.px(640), true)
        }
    }

    // The operation guide points at the brush from the right.
    Connections {
        target: typeof operGuideController !== "undefined" ? operGuideController : null
        ignoreUnknownSignals: true
        function onNotifyRecordStepGeometryInfo() {
            var origin = appMainWindow.getDialogPosToMainWindow("./pad/toolbar/VdMeLeftToolBarDialog.qml")
            var centre = brushButton.mapToItem(null, brushButton.width / 2, brushButton.height / 2)
            operGuideController.recordStepLayoutInfoForTarget("brush_tool", origin.x + centre.x, origin.y + centre.y,
                                                              Theme.px(36), Theme.px(36), "toRightOfTarget",
                                                              "alignTargetVerticalCenter", Theme.px(16))
        }
    }

    // The deform type chosen last; the deform button enters it again.
    property string deformType: "deform"
    readonly property var deformTypes: [
        { type: "deform", icon: "node-transform" },
        { type: "free_stretch", icon: "transform-scale" },
        { type: "horizontal_stretch", icon: "transform-scale-horizontal" },
        { type: "vertical_stretch", icon: "transform-scale-vertical" },
        { type: "liquefy", icon: "distortionfx" }
    ]

    // Each button's icon, tip and shortcut come from the window's tool table.
    function row(action) { return appMainWindow.toolRow(action) }
    function tipOf(action) {
        var r = row(action)
        return Theme.tr(r.tipId, r.tip)
    }

    // Tools that can refuse are entered with the record protocol.
    function choose(action, select, refusable) {
        appMainWindow.quitBezierPenIfNeeded()
        if (refusable)
            appMainWindow.recordCurentMode()
        appMainWindow.setAction(action)
        var accepted = select()
        if (refusable && accepted === false)
            appMainWindow.resetRecordMode()
    }

    // A tool with a precondition on the selection asks first; a refusal keeps the tool.
    // The pen's dialog sits beside the bar; the window dims everything but the canvas.
    function openMagicPen() {
        var x = bar.width + Theme.px(8)
        var y = Theme.px(110)
        appMainWindow.showDialog("./pad/VdMeAiMagicPenDialog.qml", "", false, x, y, Theme.px(320), Theme.px(280), true)
        appMainWindow.initAiMagicPen("elimination", x, y)
    }

    function chooseChecked(toolName, action, select) {
        appMainWindow.adjustLayerWhetherSupportToolsPad(toolName, bar, function(value) {
            if (value && value.result)
                bar.choose(action, select, true)
        })
    }

    // The selection tools enter the shape each chose last, at first the first of its popup
    // (the rectangle, the magic wand, the freehand lasso); the popup changes it.
    property string selectionKey: "rectangle"
    property string lassoKey: "magic"
    property string polygonKey: "lasso"
    // A shape picked from a corner arrow's popup also enters its tool.
    Connections {
        target: appMainWindow
        function onNotifySelectionShapeChanged(shapekey, toolname, iconurl) {
            bar.selectionKey = shapekey
            if (bar.currentAction !== CVDMainWindow.SELECTION)
                bar.chooseSelection("selection", CVDMainWindow.SELECTION, shapekey, "SELECTION")
        }
        function onNotifyLassoChanged(shapekey, toolname, iconurl) {
            bar.lassoKey = shapekey
            if (bar.currentAction !== CVDMainWindow.LASSO)
                bar.chooseSelection("lasso", CVDMainWindow.LASSO, shapekey, "LASSO")
        }
        function onNotifyPolygonChanged(shapekey, toolname, iconurl) {
            bar.polygonKey = shapekey
            if (bar.currentAction !== CVDMainWindow.POLYGON)
                bar.chooseSelection("polygon", CVDMainWindow.POLYGON, shapekey, "POLYGON")
        }
    }
    function chooseSelection(toolName, action, key, type) {
        bar.chooseChecked(toolName, action, function() { appMainWindow.doInsertSelection(key, false, type, false) })
    }

    // The retouch pens (clone, erase, restore and the others) enter the pen chosen last,
    // at first the first of their popup; the popup changes it.
    property string adjustPenKey: "finger"
    function chooseAdjustPen(key) {
        bar.adjustPenKey = key
        bar.chooseChecked("ADJUSTPEN", CVDMainWindow.ADJUSTPEN,
                          function() { return appMainWindow.doSelectAdjustPen(key) })
    }
    Connections {
        target: appMainWindow
        function onNotifyAdjustPenTypeChanged(pentype, toolname, iconurl) { bar.chooseAdjustPen(pentype) }
    }

    function chooseDeform(type) {
        bar.deformType = type
        bar.chooseChecked("DEFORMTOOL", CVDMainWindow.DEFORM,
                          function() { return appMainWindow.doSelectDeformTool(type) })
    }

    // The AI button's height, its margin to the window's edge and a gap.
    readonly property int bottomReserve: Theme.px(64 + 26 + 8)
    readonly property int padding: Theme.px(8)

    // A window too low for one column of tools lays them out two abreast, smaller, so
    // that every tool stays in sight without scrolling.
    readonly property int room: bar.height - panel.y - bar.bottomReserve - 2 * bar.padding
    readonly property int toolCount: {
        var n = 0
        for (var i = 0; i < tools.children.length; ++i)
            if (String(tools.children[i].objectName).indexOf("tool") === 0)
                ++n
        return n
    }
    readonly property int oneColumnHeight: toolCount * (Theme.px(40) + Theme.px(3))
                                           + (deformTypesColumn.visible ? 5 * (Theme.px(28) + Theme.px(2)) : 0)
    readonly property bool compact: oneColumnHeight > room
    readonly property int cell: compact ? Theme.px(28) : Theme.px(40)
    readonly property int cellIcon: compact ? Theme.px(18) : Theme.px(22)
    readonly property int gap: compact ? Theme.px(2) : Theme.px(3)

    Rectangle {
        id: panel
        objectName: "leftToolBarPanel"
        y: Theme.px(117)
        width: parent.width
        height: Math.max(Math.min(tools.implicitHeight, bar.height - y - bar.bottomReserve - 2 * bar.padding), 0)
                + 2 * bar.padding
        radius: Theme.px(8)
        color: Theme.color("topToolBarBackgroundColor")
        border.color: Theme.color("topToolBarBorderColor")

        Flickable {
            id: toolArea
            objectName: "leftToolBarArea"
            anchors.fill: parent
            anchors.topMargin: bar.padding
            anchors.bottomMargin: bar.padding
            contentWidth: width
            contentHeight: tools.implicitHeight
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            // The tools laid out anew may all fit: nothing stays scrolled away.
            onContentHeightChanged: returnToBounds()
            // Shown while tools are out of sight, so that a person knows to scroll.
            ScrollBar.vertical: ScrollBar {
                objectName: "leftToolBarScroll"
                policy: toolArea.contentHeight > toolArea.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

        Flow {
            id: tools
            objectName: "leftToolBarTools"
            anchors.horizontalCenter: parent.horizontalCenter
            width: bar.compact ? 2 * bar.cell + bar.gap : bar.cell
            spacing: bar.gap

            VdIconButton {
                implicitWidth: bar.cell
                implicitHeight: bar.cell
                iconSize: bar.cellIcon
                objectName: "toolSelect"
                tip: bar.tipOf(CVDMainWindow.SELECT)
                shortcut: bar.row(CVDMainWindow.SELECT).shortcut
                iconName: bar.row(CVDMainWindow.SELECT).icon
                checked: bar.currentAction === CVDMainWindow.SELECT
                onClicked: bar.choose(CVDMainWindow.SELECT, function() { appMainWindow.doSelect() }, false)
            }
            VdIconButton {
                implicitWidth: bar.cell
                implicitHeight: bar.cell
                iconSize: bar.cellIcon
                objectName: "toolHand"
                tip: bar.tipOf(CVDMainWindow.MOVE)
                shortcut: bar.row(CVDMainWindow.MOVE).shortcut
                iconName: bar.row(CVDMainWindow.MOVE).icon
                checked: bar.currentAction === CVDMainWindow.MOVE
                onClicked: bar.choose(CVDMainWindow.MOVE, function() { appMainWindow.doRoam() }, false)
            }
            VdIconButton {
                implicitWidth: bar.cell
                implicitHeight: bar.cell
                iconSize: bar.cellIcon
                id: brushButton
                objectName: "toolBrush"
                tip: bar.tipOf(CVDMainWindow.NEWGRAFFITI)
                shortcut: bar.row(CVDMainWindow.NEWGRAFFITI).shortcut
                iconName: bar.row(CVDMainWindow.NEWGRAFFITI).icon
                checked: bar.currentAction === CVDMainWindow.NEWGRAFFITI
                onClicked: bar.choose(CVDMainWindow.NEWGRAFFITI, function() { return appMainWindow.doSelectBrush(false) }, true)
            }
            VdIconButton {
                implicitWidth: bar.cell
                implicitHeight: bar.cell
                iconSize: bar.cellIcon
                objectName: "toolEraser"
                tip: bar.tipOf(CVDMainWindow.ERASEBRUSH)
                shortcut: bar.row(CVDMainWindow.ERASEBRUSH).shortcut
                iconName: bar.row(CVDMainWindow.ERASEBRUSH).icon
                checked: bar.currentAction === CVDMainWindow.ERASEBRUSH
                onClicked: bar.choose(CVDMainWindow.ERASEBRUSH, function() { return appMainWindow.doSelectBrush(true) }, true)
            }
            VdIconButton {
                implicitWidth: bar.cell
                implicitHeight: bar.cell
                iconSize: bar.cellIcon
                objectName: "toolPen"
                tip: bar.tipOf(CVDMainWindow.GRAFFITI)
                shortcut: bar.row(CVDMainWindow.GRAFFITI).shortcut
                iconName: bar.row(CVDMainWindow.GRAFFITI).icon
                checked: bar.currentAction === CVDMainWindow.GRAFFITI
                onClicked: bar.choose(CVDMainWindow.GRAFFITI, function() { appMainWindow.doSelectGraffiti() }, false)
            }
            VdIconButton {
                implicitWidth: bar.cell
                implicitHeight: bar.cell
                iconSize: bar.cellIcon
                objectName: "toolBucket"
                tip: bar.tipOf(CVDMainWindow.BUCKETPEN)
                shortcut: bar.row(CVDMainWindow.BUCKETPEN).shortcut
                iconName: bar.row(CVDMainWindow.BUCKETPEN).icon
                checked: bar.currentAction === CVDMainWindow.BUCKETPEN
                onClicked: bar.choose(CVDMainWindow.BUCKETPEN, function() { return appMainWindow.doPaintBucket() }, true)
            }
            VdIconButton {
                implicitWidth: bar.cell
                implicitHeight: bar.cell
                iconSize: bar.cellIcon
                objectName: "toolAdjustPen"
                tip: bar.tipOf(CVDMainWindow.ADJUSTPEN)
                iconName: bar.row(CVDMainWindow.ADJUSTPEN).icon
                checked: bar.currentAction === CVDMainWindow.ADJUSTPEN
                onClicked: bar.chooseAdjustPen(bar.adjustPenKey)
                // The corner arrow lists the pens.
                Rectangle {
                    objectName: "toolAdjustPen_more"
                    anchors { right: parent.right; bottom: parent.bottom }
                    width: Theme.px(10)
                    height: Theme.px(10)
                    color: "transparent"
                    Image {
                        anchors.fill: parent
                        source: Theme.icon("arrow-down")
                        sourceSize: Qt.size(width, height)
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: appMainWindow.showMoreSelection("ADJUSTPEN")
                    }
                }
            }
            VdIconButton {
                implicitWidth: bar.cell
                implicitHeight: bar.cell
                iconSize: bar.cellIcon
                objectName: "toolSign"
                tip: bar.tipOf(CVDMainWindow.SIGN)
                shortcut: bar.row(CVDMainWindow.SIGN).shortcut
                iconName: bar.row(CVDMainWindow.SIGN).icon
                checked: bar.currentAction === CVDMainWindow.SIGN
                onClicked: bar.choose(CVDMainWindow.SIGN, function() { appMainWindow.doSelectSign() }, false)
            }
            Repeater {
                model: [
                    { name: "selection", type: "SELECTION", action: CVDMainWindow.SELECTION },
                    { name: "lasso", type: "LASSO", action: CVDMainWindow.LASSO },
                    { name: "polygon", type: "POLYGON", action: CVDMainWindow.POLYGON }
                ]
                delegate: VdIconButton {
                    implicitWidth: bar.cell
                    implicitHeight: bar.cell
                    iconSize: bar.cellIcon
                    objectName: "tool_" + modelData.name
                    tip: bar.tipOf(modelData.action)
                    iconName: bar.row(modelData.action).icon
                    checked: bar.currentAction === modelData.action
                    onClicked: bar.chooseSelection(modelData.name, modelData.action,
                                                   modelData.type === "SELECTION" ? bar.selectionKey
                                                   : modelData.type === "LASSO" ? bar.lassoKey : bar.polygonKey,
                                                   modelData.type)
                    // The corner arrow opens the shape popup of this tool.
                    Rectangle {
                        objectName: "tool_" + modelData.name + "_more"
                        anchors { right: parent.right; bottom: parent.bottom }
                        width: Theme.px(10)
                        height: Theme.px(10)
                        color: "transparent"
                        Image {
                            anchors.fill: parent
                            source: Theme.icon("arrow-down")
                            sourceSize: Qt.size(width, height)
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: appMainWindow.showMoreSelection(modelData.type)
                        }
                    }
                }
            }
            VdIconButton {
                implicitWidth: bar.cell
                implicitHeight: bar.cell
                iconSize: bar.cellIcon
                objectName: "toolVectorShapes"
                tip: bar.tipOf(CVDMainWindow.SHAPE)
                shortcut: bar.row(CVDMainWindow.SHAPE).shortcut
                iconName: bar.row(CVDMainWindow.SHAPE).icon
                checked: bar.currentAction === CVDMainWindow.SHAPE
                onClicked: bar.choose(CVDMainWindow.SHAPE, function() { shapeToolController.doActivateShapeTool() }, false)
            }
            VdIconButton {
                implicitWidth: bar.cell
                implicitHeight: bar.cell
                iconSize: bar.cellIcon
                objectName: "toolBezierPen"
                tip: bar.tipOf(CVDMainWindow.BEZIER_PEN)
                shortcut: bar.row(CVDMainWindow.BEZIER_PEN).shortcut
                iconName: bar.row(CVDMainWindow.BEZIER_PEN).icon
                checked: bar.currentAction === CVDMainWindow.BEZIER_PEN
                onClicked: bar.choose(CVDMainWindow.BEZIER_PEN, function() { appMainWindow.selectBezierPen() }, false)
            }
            VdIconButton {
                implicitWidth: bar.cell
                implicitHeight: bar.cell
                iconSize: bar.cellIcon
                objectName: "toolText"
                tip: bar.tipOf(CVDMainWindow.TEXT)
                shortcut: bar.row(CVDMainWindow.TEXT).shortcut
                iconName: bar.row(CVDMainWindow.TEXT).icon
                checked: bar.currentAction === CVDMainWindow.TEXT
                onClicked: bar.choose(CVDMainWindow.TEXT, function() { appMainWindow.doInsertTextV2() }, false)
            }
            VdIconButton {
                implicitWidth: bar.cell
                implicitHeight: bar.cell
                iconSize: bar.cellIcon
                objectName: "toolArtText"
                tip: bar.tipOf(CVDMainWindow.ARTTEXT)
                shortcut: bar.row(CVDMainWindow.ARTTEXT).shortcut
                iconName: bar.row(CVDMainWindow.ARTTEXT).icon
                checked: bar.currentAction === CVDMainWindow.ARTTEXT
                // The new art text is selected with the select tool, which is chosen first: a
                // tool chosen after it would end its editing, and the keys typed next would
                // go to the tools instead of its words.
                onClicked: bar.choose(CVDMainWindow.ARTTEXT, function() {
                    appMainWindow.setAction(CVDMainWindow.SELECT)
                    appMainWindow.doInsertArtText()
                }, false)
            }
            VdIconButton {
                implicitWidth: bar.cell
                implicitHeight: bar.cell
                iconSize: bar.cellIcon
                objectName: "toolDeform"
                tip: bar.tipOf(CVDMainWindow.DEFORM)
                shortcut: bar.row(CVDMainWindow.DEFORM).shortcut
                iconName: bar.deformTypes.filter(function(t) { return t.type === bar.deformType })[0].icon
                checked: bar.currentAction === CVDMainWindow.DEFORM
                onClicked: bar.chooseDeform(bar.deformType)
            }
            // The five deform types while the deform tool is on.
            Flow {
                id: deformTypesColumn
                objectName: "deformTypes"
                width: tools.width
                visible: bar.currentAction === CVDMainWindow.DEFORM
                spacing: Theme.px(2)
                Repeater {
                    model: bar.deformTypes
                    VdIconButton {
                        objectName: "deformType_" + modelData.type
                        iconName: modelData.icon
                        iconSize: Theme.px(18)
                        implicitWidth: bar.compact ? bar.cell : Theme.px(40)
                        implicitHeight: Theme.px(28)
                        checked: bar.deformType === modelData.type
                        onClicked: bar.chooseDeform(modelData.type)
                    }
                }
            }
            VdIconButton {
                implicitWidth: bar.cell
                implicitHeight: bar.cell
                iconSize: bar.cellIcon
                objectName: "toolAiMagicPen"
                tip: bar.tipOf(CVDMainWindow.AIMAGICPEN)
                shortcut: bar.row(CVDMainWindow.AIMAGICPEN).shortcut
                iconName: bar.row(CVDMainWindow.AIMAGICPEN).icon
                checked: bar.currentAction === CVDMainWindow.AIMAGICPEN
                onClicked: {
                    if (appMainWindow.checkObjectBeforeUseAIMagicPen())
                        bar.chooseChecked("aiMagicPen", CVDMainWindow.AIMAGICPEN, function() { bar.openMagicPen() })
                }
            }
            VdIconButton {
                implicitWidth: bar.cell
                implicitHeight: bar.cell
                iconSize: bar.cellIcon
                objectName: "toolLoupe"
                tip: bar.tipOf(CVDMainWindow.LOUPE)
                shortcut: bar.row(CVDMainWindow.LOUPE).shortcut
                iconName: bar.row(CVDMainWindow.LOUPE).icon
                checked: bar.currentAction === CVDMainWindow.LOUPE
                onClicked: appMainWindow.zoomIn()
            }
        }
        } // toolArea
    }
}
