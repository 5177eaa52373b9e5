import QtQuick 2.15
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

    Connections {
        target: appMainWindow
        function onObjectSelectionChanged(objectType) { bar.modeKey = objectType }
        function onCurrentToolChanged(toolName) { bar.currentTool = toolName }
        function onLeftToolBarChanged(action) { bar.currentAction = action }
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
        width: parent.width - x - Theme.px(16)
        height: Theme.px(44)
        radius: Theme.px(8)
        color: Theme.color("topToolBarBackgroundColor")
        border.color: Theme.color("topToolBarBorderColor")

        Row {
            id: actions
            anchors.left: parent.left
            anchors.leftMargin: Theme.px(8)
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.px(4)

            VdIconButton {
                objectName: "topUndo"
                iconName: "edit-undo"
                enabled: bar.canUndo
                onClicked: appMainWindow.undo()
            }
            VdIconButton {
                objectName: "topRedo"
                iconName: "edit-redo"
                enabled: bar.canRedo
                onClicked: appMainWindow.redo()
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: Theme.px(1)
                height: Theme.px(24)
                color: Theme.color("topToolBarDividerColor")
            }
            VdIconButton {
                objectName: "topZoomNormal"
                iconName: "zoom-original"
                text: "100 %"
                onClicked: appMainWindow.zoomNormal()
            }
            VdIconButton {
                objectName: "topZoomFit"
                iconName: "zoom-fit-best"
                onClicked: appMainWindow.changeViewZoom(-20)
            }
            VdIconButton {
                objectName: "topInsertPicture"
                iconName: "insert-image"
                tip: appTranslator.getString("IDS_INSERT_PICTURE", "Insert picture…")
                onClicked: {
                    var path = appMainWindow.getOpenFileForAddName()
                    if (path !== "")
                        appMainWindow.doLoadImage(path)
                }
            }
            VdIconButton {
                objectName: "topCanvas"
                iconName: "transform-crop-and-resize"
                // Icons only: the tools' options need the row's width.
                tip: appTranslator.getString("IDS_LABEL_CANVAS", "Canvas")
                // The canvas panel opens on its mode key, as after a click on an empty page.
                onClicked: appMainWindow.objectSelectionChanged("adjustcanvas")
            }
            VdIconButton {
                objectName: "topCrop"
                iconName: "transform-crop"
                tip: appTranslator.getString("IDS_LABEL_CROP", "Crop")
                onClicked: {
                    appMainWindow.setCutCanvasOriginalSize()
                    appMainWindow.doSetCutterVisable(true)
                    appMainWindow.showCanvasCuttingBar()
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
            anchors.left: actions.right
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.leftMargin: Theme.px(8)

            Loader {
                objectName: "adjustBrushLoader"
                anchors.verticalCenter: parent.verticalCenter
                active: bar.modeKey === "adjustPen"
                source: "../../VdObjectPhotoAdjustBrush.qml"
                onLoaded: item.columns = 8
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
                    active: bar.modeKey === "sign" || bar.modeKey === "signset"
                            || bar.currentAction === CVDMainWindow.SIGN || bar.currentAction === CVDMainWindow.BEZIER_PEN
                    source: "../../VdSignSetting.qml"
                }
            }
            Loader {
                objectName: "shapeToolBarLoader"
                anchors.verticalCenter: parent.verticalCenter
                active: shapeToolController !== null && !signSettingLoader.active
                        && (bar.modeKey === "shape" || bar.currentTool === "shape")
                source: "VdMeShapeToolBarPC.qml"
            }
            Loader {
                objectName: "painterToolBarLoader"
                anchors.verticalCenter: parent.verticalCenter
                active: bar.currentTool === "painter" || bar.currentTool === "eraser"
                source: "VdMePainterToolBarPC.qml"
            }
            Loader {
                objectName: "selectionBarLoader"
                anchors.verticalCenter: parent.verticalCenter
                active: bar.modeKey === "selection"
                source: "../../VdObjectPhotoSelection.qml"
            }
            Loader {
                objectName: "penBarLoader"
                anchors.verticalCenter: parent.verticalCenter
                active: bar.modeKey === "Graffiti"
                source: "VdMePenToolBar.qml"
            }
            Loader {
                objectName: "bucketBarLoader"
                anchors.verticalCenter: parent.verticalCenter
                active: bar.modeKey === "paintbucket"
                source: "VdMeBucketToolBar.qml"
            }
            Loader {
                objectName: "textToolBarLoader"
                anchors.fill: parent
                anchors.rightMargin: Theme.px(8)
                active: bar.modeKey === "text" || bar.currentTool === "text"
                source: "VdMeTextToolBarPC.qml"
            }
        }
    }
}
