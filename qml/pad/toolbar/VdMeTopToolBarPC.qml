import QtQuick 2.15
import QtQml.Models 2.15
import QtQuick.Controls 2.15
import Qt.labs.platform 1.1 as Platform
import com.lumaroo.mainwindow 1.0
import "../../theme"

// The top tool bar, hosted over the canvas: undo and redo, the zoom presets, and an
// options area that the tools fill per mode key.
Item {
    id: bar
    objectName: "topToolBar"

    property string modeKey: ""
    property bool canUndo: false
    property bool canRedo: false
    property int currentAction: appMainWindow.getAction()
    property string currentTool: ""
    // Liquefy's options stay while the deform tool's liquefy is on.
    property bool liquefyShown: false
    // The same announcement as the status line's readout, so the two always agree.
    property string zoomText: Theme.startZoom
    // One options bar at a time: the active tool's, else the selected object's.
    readonly property string optionsBar: liquefyShown ? "liquefy" : barFor(currentAction, modeKey, currentTool)
    // The page buttons leave their room to the wider options bars.
    readonly property bool pageButtonsShown: optionsBar === "" || optionsBar === "painter"
    // The text options are the widest: the picture and crop buttons leave them their room.
    readonly property bool canvasButtonsShown: optionsBar !== "text"

    // A bar too short for its commands (a small window, a wide zoom text, a tool's options)
    // folds the least used of them into the more menu, which stays in reach without
    // scrolling. The commands that fold carry their rank: the lowest goes first.
    readonly property int foldedCount: {
        var room = strip.width - (options.ownWidth > 0 ? options.ownWidth + Theme.px(8) : 0)
        var used = 0
        var foldable = []
        for (var i = 0; i < actions.children.length; ++i) {
            var child = actions.children[i]
            if (child === moreButton)
                continue
            if (child.foldRank === undefined) {
                if (child.visible)
                    used += child.width + actions.spacing
            } else if (child.offered) {
                foldable.push(child)
                used += child.implicitWidth + actions.spacing
            }
        }
        foldable.sort(function(a, b) { return a.foldRank - b.foldRank })
        var folded = 0
        if (used > room) {
            used += moreButton.implicitWidth + actions.spacing
            while (folded < foldable.length && used > room)
                used -= foldable[folded++].implicitWidth + actions.spacing
        }
        return folded === 0 ? 0 : foldable[folded - 1].foldRank + 1
    }
    function folds(rank) { return rank < foldedCount }

    // The operation guide points at the material button from below; a hidden button
    // is not reported.
    Connections {
        target: typeof operGuideController !== "undefined" ? operGuideController : null
        ignoreUnknownSignals: true
        function onNotifyRecordStepGeometryInfo() {
            if (!materialButton.visible)
                return
            var origin = appMainWindow.getDialogPosToMainWindow("./pad/toolbar/VdMeTopToolBarPC.qml")
            var centre = materialButton.mapToItem(null, materialButton.width / 2, materialButton.height / 2)
            operGuideController.recordStepLayoutInfoForTarget("add_material_tool", origin.x + centre.x,
                                                              origin.y + centre.y, Theme.px(36), Theme.px(36),
                                                              "toBottomOfTarget", "alignTargetLeft", Theme.px(16))
        }
    }

    function barFor(action, key, tool) {
        // The adjust pens drive the brush engine from the picture's page, under any action.
        if (tool === "adjustPen")
            return "adjustPen"
        var toolBar = appMainWindow.toolRow(action).optionBar
        if (toolBar)
            return toolBar
        // Other tools: the selected object's bar, by its mode key; a tool left behind
        // keeps none.
        var byKey = {"adjustPen": "adjustPen", "sign": "sign", "signset": "sign", "shape": "shape",
                     "selection": "selection", "Graffiti": "pen", "paintbucket": "bucket", "text": "text"}
        return byKey[key] || ""
    }

    // A cleared page says so over the canvas.
    Connections {
        target: typeof padController !== "undefined" ? padController : null
        function onNotifyClearCanvasComplete() {
            padController.showPageTips("text=" + encodeURIComponent(
                Theme.tr("IDS_PAGE_CLEARED_TIPS", "Page cleared")))
        }
    }
    Connections {
        target: appMainWindow
        function onObjectSelectionChanged(objectType) {
            bar.modeKey = objectType
            if (objectType !== "transform")
                bar.liquefyShown = false
        }
        function onCurrentToolChanged(toolName) {
            bar.currentTool = toolName
            if (toolName !== "transform")
                bar.liquefyShown = false
        }
        function onNotifyTransformClicked(type) { bar.liquefyShown = type === "liquefy" }
        function onNotifyDeformToolClicked(type) { bar.liquefyShown = type === "liquefy" }
        function onLeftToolBarChanged(action) { bar.currentAction = action }
        function onUpdateViewZoomRate(strRate, fRate) { bar.zoomText = Theme.zoomText(strRate) }
        function onUndoredoStatusChanged(canUndo, canRedo) {
            bar.canUndo = canUndo
            bar.canRedo = canRedo
        }
    }

    Rectangle {
        id: panel
        objectName: "topToolBarPanel"
        // Clear of the left tool bar's column.
        x: Theme.px(96)
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - x - Theme.px(8)
        height: Theme.px(44)
        radius: Theme.px(8)
        color: Theme.color("topToolBarBackgroundColor")
        border.color: Theme.color("topToolBarBorderColor")

        // The commands and the tool's options in one strip: when the window leaves the bar
        // less than they need (a narrow window, a long zoom text), the strip scrolls sideways
        // and nothing is drawn past the bar's end.
        Flickable {
            id: strip
            objectName: "topToolBarStrip"
            anchors.fill: parent
            anchors.leftMargin: Theme.px(8)
            contentWidth: options.x + options.width
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            // A thin bar in the strip's bottom margin, clear of the controls.
            ScrollBar.horizontal: ScrollBar {
                objectName: "topToolBarScroll"
                policy: strip.contentWidth > strip.width ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                padding: 0
                contentItem: Rectangle {
                    implicitHeight: Theme.px(4)
                    radius: height / 2
                    color: Theme.color("topToolBarDividerColor")
                }
            }

        Row {
            id: actions
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.px(2)

            VdIconButton {
                objectName: "topUndo"
                iconName: "edit-undo"
                tip: Theme.tr("IDS_TOOL_UNDO", "Undo")
                shortcut: "Ctrl+Z"
                enabled: bar.canUndo
                onClicked: appMainWindow.undo()
            }
            VdIconButton {
                objectName: "topRedo"
                iconName: "edit-redo"
                tip: Theme.tr("IDS_TOOL_REDO", "Redo")
                shortcut: "Shift+Ctrl+Z"
                enabled: bar.canRedo
                onClicked: appMainWindow.redo()
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: Theme.px(1)
                height: Theme.px(24)
                color: Theme.color("topToolBarDividerColor")
            }
            // The zoom as the status line shows it; a click offers the zoom presets.
            VdIconButton {
                id: zoomButton
                objectName: "topZoomMenu"
                text: bar.zoomText
                tip: Theme.tr("IDS_TOOL_ZOOM_PRESETS", "Zoom")
                onClicked: zoomMenu.open(zoomButton)
                // A menu of its own window: the bar's view is too low to hold the list.
                Platform.Menu {
                    id: zoomMenu
                    Instantiator {
                        model: appMainWindow.getZoomModel()
                        delegate: Platform.MenuItem {
                            text: modelData.zoomText
                            onTriggered: appMainWindow.changeViewZoom(modelData.zoomIndex)
                        }
                        onObjectAdded: zoomMenu.insertItem(index, object)
                        onObjectRemoved: zoomMenu.removeItem(object)
                    }
                }
            }
            VdIconButton {
                objectName: "topZoomNormal"
                iconName: "zoom-original"
                tip: Theme.tr("IDS_TOOL_ZOOM_ACTUAL", "Actual size")
                shortcut: "Ctrl+1"
                onClicked: appMainWindow.zoomNormal()
            }
            VdIconButton {
                objectName: "topZoomFit"
                iconName: "zoom-fit-best"
                tip: Theme.tr("IDS_TOOL_ZOOM_FIT", "Fit the page")
                shortcut: "Ctrl+0"
                onClicked: appMainWindow.changeViewZoom(-20)
            }
            VdIconButton {
                id: insertPictureButton
                objectName: "topInsertPicture"
                readonly property int foldRank: 6
                readonly property bool offered: bar.canvasButtonsShown
                visible: offered && !bar.folds(foldRank)
                iconName: "insert-image"
                tip: Theme.tr("IDS_INSERT_PICTURE", "Insert picture…")
                onClicked: {
                    var path = appMainWindow.getOpenFileForAddName()
                    if (path !== "")
                        appMainWindow.doLoadImage(path)
                }
            }
            VdIconButton {
                id: materialButton
                objectName: "add_material_tool"
                readonly property int foldRank: 5
                // A tool's own options need the room.
                readonly property bool offered: bar.optionsBar === ""
                visible: offered && !bar.folds(foldRank)
                iconName: "folder-images"
                tip: Theme.tr("IDS_ADD_MATERIAL", "Add material")
                onClicked: appMainWindow.showMaterialList("sticker")
            }
            VdIconButton {
                id: insertButton
                objectName: "topInsertMenu"
                readonly property int foldRank: 4
                // Inserting returns to the select tool; a tool's own options need the room.
                readonly property bool offered: bar.optionsBar === ""
                visible: offered && !bar.folds(foldRank)
                iconName: "document-import"
                tip: Theme.tr("IDS_INSERT_MENU", "Insert")
                onClicked: insertMenu.open(insertButton)
                Platform.Menu {
                    id: insertMenu
                    function pickAndLoad(kind) {
                        var path = appMainWindow.getOpenFileForAddName()
                        if (path !== "")
                            appMainWindow.doLoadImage(path, kind)
                    }
                    Platform.MenuItem {
                        text: Theme.tr("IDS_INSERT_STICKER", "Sticker…")
                        onTriggered: insertMenu.pickAndLoad("sticker")
                    }
                    Platform.MenuItem {
                        text: Theme.tr("IDS_INSERT_FRAME", "Frame…")
                        onTriggered: insertMenu.pickAndLoad("frame")
                    }
                    Platform.MenuItem {
                        text: Theme.tr("IDS_INSERT_ANIMATED", "Animated picture…")
                        onTriggered: {
                            var path = appMainWindow.getOpenFileForAddName()
                            if (path !== "")
                                appMainWindow.doInsertAnimatedImage(path)
                        }
                    }
                    Platform.MenuItem {
                        text: Theme.tr("IDS_INSERT_SOUND", "Sound…")
                        onTriggered: appMainWindow.doInsertSoundFile()
                    }
                    Platform.MenuItem {
                        text: Theme.tr("IDS_INSERT_CAMERA", "Camera…")
                        onTriggered: {
                            if (appMainWindow.checkCameraAvailable())
                                appMainWindow.cameraCapture()
                        }
                    }
                    Platform.MenuItem {
                        text: Theme.tr("IDS_INSERT_BLANK_LAYER", "Blank layer")
                        onTriggered: {
                            var info = appMainWindow.docInfo
                            appMainWindow.createBlankImage(Theme.tr("IDS_USER_NULL_IMAGENAME", "Blank image"),
                                                           info.docWidth, info.docHeight, "transparent")
                        }
                    }
                }
            }
            VdIconButton {
                id: canvasButton
                objectName: "topCanvas"
                readonly property int foldRank: 8
                readonly property bool offered: true
                visible: offered && !bar.folds(foldRank)
                iconName: "transform-crop-and-resize"
                // Icons only: the tools' options need the row's width.
                tip: Theme.tr("IDS_LABEL_CANVAS", "Canvas")
                // The canvas panel: its mode key, and the Properties tab that shows it.
                onClicked: {
                    appMainWindow.objectSelectionChanged("adjustcanvas")
                    appMainWindow.rightPanelTabRequested("properties")
                }
            }
            VdIconButton {
                id: cropButton
                objectName: "topCrop"
                readonly property int foldRank: 7
                readonly property bool offered: bar.canvasButtonsShown
                visible: offered && !bar.folds(foldRank)
                iconName: "transform-crop"
                tip: Theme.tr("IDS_LABEL_CROP", "Crop")
                onClicked: {
                    appMainWindow.setCutCanvasOriginalSize()
                    appMainWindow.doSetCutterVisable(true)
                    appMainWindow.showCanvasCuttingBar()
                }
            }
            VdIconButton {
                id: clearButton
                objectName: "topClearPage"
                readonly property int foldRank: 2
                readonly property bool offered: bar.pageButtonsShown
                visible: offered && !bar.folds(foldRank)
                iconName: "edit-clear-all"
                tip: Theme.tr("IDS_CLEAR_PAGE", "Clear")
                onClicked: padController.clearCurrentFocusEditingPage()
            }
            // Turns and mirrors of the whole page, and its background picture.
            VdIconButton {
                id: imageButton
                objectName: "topImageMenu"
                readonly property int foldRank: 3
                readonly property bool offered: bar.pageButtonsShown
                visible: offered && !bar.folds(foldRank)
                iconName: "object-rotate-right"
                tip: Theme.tr("IDS_MENU_IMAGE", "Image")
                onClicked: imageMenu.open(imageButton)
                Platform.Menu {
                    id: imageMenu
                    Platform.MenuItem {
                        text: Theme.tr("IDS_ROTATE_RIGHT_90", "Rotate 90° right")
                        onTriggered: appMainWindow.rotateCanvas(false, false, 90)
                    }
                    Platform.MenuItem {
                        text: Theme.tr("IDS_ROTATE_LEFT_90", "Rotate 90° left")
                        onTriggered: appMainWindow.rotateCanvas(false, false, 270)
                    }
                    Platform.MenuItem {
                        text: Theme.tr("IDS_MIRROR", "Mirror")
                        onTriggered: appMainWindow.rotateCanvas(true, false, 0)
                    }
                    Platform.MenuItem {
                        text: Theme.tr("IDS_FLIP", "Flip")
                        onTriggered: appMainWindow.rotateCanvas(false, true, 0)
                    }
                    Platform.MenuSeparator {}
                    Platform.MenuItem {
                        text: Theme.tr("IDS_PAGE_BACKGROUND_PICTURE", "Page background picture…")
                        onTriggered: appMainWindow.setBackground()
                    }
                }
            }
            // Asks the service to judge the canvas; the evaluation pages open when it answers.
            VdIconButton {
                id: evaluateButton
                objectName: "topEvaluate"
                readonly property var controller: typeof evaluateController !== "undefined" ? evaluateController : null
                // The evaluation this bar follows, while it runs.
                property string pendingId: ""
                readonly property int foldRank: 1
                // A tool's own options need the room.
                readonly property bool offered: controller !== null && bar.optionsBar === ""
                visible: offered && !bar.folds(foldRank)
                iconName: "rating"
                checked: pendingId !== ""
                tip: pendingId !== "" ? Theme.tr("IDS_WORK_COMMENT_EVALUATING", "Evaluating the picture…")
                                      : Theme.tr("IDS_WORK_COMMENT_EVALUATE", "Evaluate")
                onClicked: {
                    if (pendingId !== "")
                        return
                    var id = controller.generateEvaluateForCanvasSnapShot()
                    controller.doNotifyUUID(id)
                    if (controller.getEvalluateState() === 2)
                        controller.showAlertMessage(controller.getLastErrorMessage(), "")
                    else
                        pendingId = id
                }
                Connections {
                    target: evaluateButton.controller
                    function onNotifyPicEvaluateCompleted(uuid) {
                        if (uuid !== evaluateButton.pendingId)
                            return
                        evaluateButton.pendingId = ""
                        evaluateButton.controller.pushEvaluateInfoToStack()
                        appMainWindow.doShowDialog("./pad/evaluate/VdEvaluateStackViewPage.qml", "uuid=" + uuid, true, 0, 0,
                                                   appSetting.getScreenWidth(), appSetting.getScreenHeight(), true)
                    }
                    function onNotifyEvaluateStateChanged(uuid, state) {
                        if (uuid !== evaluateButton.pendingId || (state !== 2 && state !== 4))
                            return
                        evaluateButton.pendingId = ""
                        evaluateButton.controller.showAlertMessage(evaluateButton.controller.getLastErrorMessage(), "")
                    }
                }
            }
            VdIconButton {
                id: historyButton
                objectName: "topEvaluateHistory"
                readonly property var controller: typeof evaluateController !== "undefined" ? evaluateController : null
                property bool hasHistory: controller ? controller.hasEvaluateHistoryData() : false
                readonly property int foldRank: 0
                readonly property bool offered: controller !== null && bar.optionsBar === ""
                visible: offered && !bar.folds(foldRank)
                enabled: hasHistory
                iconName: "view-history"
                tip: Theme.tr("IDS_WORK_COMMENT_HISTORY", "Evaluation history")
                onClicked: appMainWindow.doShowDialog("./pad/evaluate/VdEvaluateStackViewPage.qml", "mode=history", true, 0, 0,
                                                      appSetting.getScreenWidth(), appSetting.getScreenHeight(), true)
                Connections {
                    target: historyButton.controller
                    function onNotifyHistoryDataChanged() { historyButton.hasHistory = historyButton.controller.hasEvaluateHistoryData() }
                    function onNotifyReadHistoryListCompleted() { historyButton.hasHistory = historyButton.controller.hasEvaluateHistoryData() }
                }
            }
            VdIconButton {
                id: pageBarButton
                objectName: "topPageBar"
                readonly property int foldRank: 9
                readonly property bool offered: bar.pageButtonsShown
                visible: offered && !bar.folds(foldRank)
                iconName: "view-pages-overview"
                tip: Theme.tr("IDS_PAGE_BAR", "Page bar")
                checked: appMainWindow.pageBarShown
                onClicked: appMainWindow.setPageBarShown(!appMainWindow.pageBarShown)
            }
            // The commands a short bar folded, in their order on the bar.
            VdIconButton {
                id: moreButton
                objectName: "topMore"
                visible: bar.foldedCount > 0
                iconName: "overflow-menu"
                tip: Theme.tr("IDS_TOOL_MORE", "More")
                onClicked: moreMenu.open(moreButton)
                Platform.Menu {
                    id: moreMenu
                    // A folded command's menu opens from the more button once this one closed.
                    function openFrom(menu) { Qt.callLater(function() { menu.open(moreButton) }) }
                    Platform.MenuItem {
                        visible: insertPictureButton.offered && !insertPictureButton.visible
                        text: insertPictureButton.tip
                        onTriggered: insertPictureButton.clicked()
                    }
                    Platform.MenuItem {
                        visible: materialButton.offered && !materialButton.visible
                        text: materialButton.tip
                        onTriggered: materialButton.clicked()
                    }
                    Platform.MenuItem {
                        visible: insertButton.offered && !insertButton.visible
                        text: insertButton.tip
                        onTriggered: moreMenu.openFrom(insertMenu)
                    }
                    Platform.MenuItem {
                        visible: canvasButton.offered && !canvasButton.visible
                        text: canvasButton.tip
                        onTriggered: canvasButton.clicked()
                    }
                    Platform.MenuItem {
                        visible: cropButton.offered && !cropButton.visible
                        text: cropButton.tip
                        onTriggered: cropButton.clicked()
                    }
                    Platform.MenuItem {
                        visible: clearButton.offered && !clearButton.visible
                        text: clearButton.tip
                        onTriggered: clearButton.clicked()
                    }
                    Platform.MenuItem {
                        visible: imageButton.offered && !imageButton.visible
                        text: imageButton.tip
                        onTriggered: moreMenu.openFrom(imageMenu)
                    }
                    Platform.MenuItem {
                        visible: evaluateButton.offered && !evaluateButton.visible
                        text: evaluateButton.tip
                        onTriggered: evaluateButton.clicked()
                    }
                    Platform.MenuItem {
                        visible: historyButton.offered && !historyButton.visible
                        enabled: historyButton.hasHistory
                        text: historyButton.tip
                        onTriggered: historyButton.clicked()
                    }
                    Platform.MenuItem {
                        visible: pageBarButton.offered && !pageBarButton.visible
                        checkable: true
                        checked: appMainWindow.pageBarShown
                        text: pageBarButton.tip
                        onTriggered: pageBarButton.clicked()
                    }
                }
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: Theme.px(1)
                height: Theme.px(24)
                color: Theme.color("topToolBarDividerColor")
            }
        }

        Item {
            id: options
            objectName: "topToolBarOptions"
            x: actions.width + Theme.px(8)
            height: strip.height
            // The room the commands leave, or what the tool's options need when that is more
            // (the strip then scrolls, with its bar in sight).
            width: Math.max(strip.width - x, ownWidth)
            readonly property real ownWidth: {
                // A loader keeps its size after its bar went: only a loaded bar counts. The
                // text and liquefy options fill the room and tell their need by their content.
                var widest = 0
                for (var i = 0; i < children.length; ++i) {
                    var child = children[i]
                    if (!(("item" in child) ? child.item !== null : child.visible))
                        continue
                    if (child.anchors.fill !== options)
                        widest = Math.max(widest, child.width)
                    else if (child.item.contentWidth !== undefined)
                        widest = Math.max(widest, child.item.contentWidth + child.anchors.rightMargin)
                }
                return widest
            }

            Loader {
                objectName: "adjustBrushLoader"
                anchors.verticalCenter: parent.verticalCenter
                active: bar.optionsBar === "adjustPen"
                source: "../../VdObjectPhotoAdjustBrush.qml"
                onLoaded: item.columns = 10
            }
            Row {
                objectName: "signOptions"
                anchors.verticalCenter: parent.verticalCenter
                spacing: Theme.px(8)
                visible: signSettingLoader.active
                Loader {
                    id: signShapeListLoader
                    objectName: "signShapeListLoader"
                    anchors.verticalCenter: parent.verticalCenter
                    active: signSettingLoader.active && bar.currentAction !== CVDMainWindow.BEZIER_PEN
                    source: "../../VdSignSelectShape.qml"
                }
                Loader {
                    id: signSettingLoader
                    objectName: "signSettingLoader"
                    anchors.verticalCenter: parent.verticalCenter
                    // The open shape list takes the row.
                    visible: !(signShapeListLoader.item && signShapeListLoader.item.open)
                    active: bar.optionsBar === "sign"
                    source: "../../VdSignSetting.qml"
                }
            }
            Loader {
                objectName: "shapeToolBarLoader"
                anchors.verticalCenter: parent.verticalCenter
                active: shapeToolController !== null && bar.optionsBar === "shape"
                source: "VdMeShapeToolBarPC.qml"
            }
            Loader {
                objectName: "liquefyBarLoader"
                anchors.fill: parent
                anchors.rightMargin: Theme.px(8)
                active: bar.optionsBar === "liquefy"
                // The options keep to the bar's room; a narrow window scrolls them sideways.
                sourceComponent: Flickable {
                    objectName: "liquefyBarArea"
                    contentWidth: liquefyOptions.implicitWidth
                    contentHeight: height
                    flickableDirection: Flickable.HorizontalFlick
                    boundsBehavior: Flickable.StopAtBounds
                    clip: true
                    Loader {
                        id: liquefyOptions
                        anchors.verticalCenter: parent.verticalCenter
                        source: "../../VdObjectLiquefy.qml"
                    }
                }
            }
            Loader {
                objectName: "painterToolBarLoader"
                anchors.verticalCenter: parent.verticalCenter
                active: bar.optionsBar === "painter"
                source: "VdMePainterToolBarPC.qml"
            }
            Loader {
                objectName: "selectionBarLoader"
                anchors.verticalCenter: parent.verticalCenter
                active: bar.optionsBar === "selection"
                source: "../../VdObjectPhotoSelection.qml"
            }
            Loader {
                objectName: "penBarLoader"
                anchors.verticalCenter: parent.verticalCenter
                active: bar.optionsBar === "pen"
                source: "VdMePenToolBar.qml"
            }
            Loader {
                objectName: "bucketBarLoader"
                anchors.verticalCenter: parent.verticalCenter
                active: bar.optionsBar === "bucket"
                source: "VdMeBucketToolBar.qml"
            }
            Loader {
                objectName: "textToolBarLoader"
                anchors.fill: parent
                anchors.rightMargin: Theme.px(8)
                active: bar.optionsBar === "text"
                source: "VdMeTextToolBarPC.qml"
            }
        }
        } // strip

        // Where the strip runs past the bar, a wheel turned over it runs it sideways; the
        // controls keep their clicks.
        MouseArea {
            objectName: "topToolBarWheel"
            anchors.fill: strip
            acceptedButtons: Qt.NoButton
            enabled: strip.contentWidth > strip.width
            readonly property real notch: 120
            onWheel: {
                var delta = wheel.angleDelta.y !== 0 ? wheel.angleDelta.y : wheel.angleDelta.x
                var last = Math.max(0, strip.contentWidth - strip.width)
                strip.contentX = Math.max(0, Math.min(strip.contentX - delta / notch * Theme.px(80), last))
            }
        }
    }
}
