import QtQuick 2.15
import QtQuick.Controls 2.15
import "../../theme"

// The canvas cutting bar: the crop frame's width and height, fixed ratios, the ratio
// lock, centring, Cut and Cancel. A double click on the frame cuts as well.
Rectangle {
    id: bar
    objectName: "canvasCuttingBar"
    readonly property string pageName: "./pad/toolbar/VdMeCanvasCuttingToolBar.qml"
    implicitWidth: row.implicitWidth + Theme.px(24)
    radius: Theme.px(8)
    color: Theme.color("topToolBarBackgroundColor")
    border.color: Theme.color("topToolBarBorderColor")

    // 0 × 0: free; otherwise the frame keeps this ratio of width to height.
    property int ratioW: 0
    property int ratioH: 0
    readonly property var ratios: [
        { w: 0, h: 0, text: "IDS_CUT_FREE", fallback: "Free" },
        { w: 1, h: 1, text: "", fallback: "1:1" },
        { w: 4, h: 3, text: "", fallback: "4:3" },
        { w: 16, h: 9, text: "", fallback: "16:9" }
    ]

    function resize() {
        if (bar.ratioW > 0)
            appMainWindow.doUpdateCutterSize(true, true, bar.ratioW, bar.ratioH)
        else
            appMainWindow.doUpdateCutterSize(false, true, widthBox.value, heightBox.value)
    }
    function cut() {
        appMainWindow.doCutCanvas(false, widthBox.value, heightBox.value)
        appMainWindow.closeDialog(bar.pageName)
        appMainWindow.setShortcutEnabled(true)
    }
    function cancel() {
        appMainWindow.leaveCanvasCutting()
    }

    // The fields show the frame: its size when the bar opens, and wherever a drag takes it.
    Component.onCompleted: {
        var frame = appMainWindow.cutterFrameSize()
        widthBox.value = frame.width > 0 ? frame.width : appMainWindow.docInfo.docWidth
        heightBox.value = frame.height > 0 ? frame.height : appMainWindow.docInfo.docHeight
    }
    Connections {
        target: appMainWindow
        function onNotifyCutCanvas() { bar.cut() }
        function onCutterFrameChanged(width, height) {
            widthBox.value = width
            heightBox.value = height
        }
    }

    Row {
        id: row
        anchors.left: parent.left
        anchors.leftMargin: Theme.px(12)
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.px(8)

        VdLabel { anchors.verticalCenter: parent.verticalCenter; sizeKey: "font12"; text: Theme.tr("IDS_WIDTH", "Width") }
        SpinBox {
            id: widthBox
            objectName: "cuttingWidth"
            anchors.verticalCenter: parent.verticalCenter
            width: Theme.px(110)
            from: 1
            to: 30000
            editable: true
            onValueModified: { bar.ratioW = 0; bar.resize() }
        }
        VdLabel { anchors.verticalCenter: parent.verticalCenter; sizeKey: "font12"; text: Theme.tr("IDS_HEIGHT", "Height") }
        SpinBox {
            id: heightBox
            objectName: "cuttingHeight"
            anchors.verticalCenter: parent.verticalCenter
            width: Theme.px(110)
            from: 1
            to: 30000
            editable: true
            onValueModified: { bar.ratioW = 0; bar.resize() }
        }
        Repeater {
            model: bar.ratios
            delegate: VdIconButton {
                objectName: "cuttingRatio_" + modelData.w + "_" + modelData.h
                anchors.verticalCenter: parent.verticalCenter
                text: Theme.tr(modelData.text, modelData.fallback)
                checked: bar.ratioW === modelData.w && bar.ratioH === modelData.h
                onClicked: {
                    bar.ratioW = modelData.w
                    bar.ratioH = modelData.h
                    if (modelData.w > 0)
                        bar.resize()
                }
            }
        }
        CheckBox {
            objectName: "cuttingLockRatio"
            anchors.verticalCenter: parent.verticalCenter
            onToggled: appMainWindow.doLockCutterScale(false, checked)
        }
        VdLabel {
            anchors.verticalCenter: parent.verticalCenter
            sizeKey: "font12"
            text: Theme.tr("IDS_CUT_LOCK_RATIO", "Lock ratio")
        }
        VdIconButton {
            objectName: "cuttingCentre"
            anchors.verticalCenter: parent.verticalCenter
            iconName: "align-horizontal-center"
            onClicked: bar.resize()
        }
        VdTextButton {
            objectName: "cuttingCancel"
            anchors.verticalCenter: parent.verticalCenter
            text: Theme.tr("IDS_BTN_CANCEL", "Cancel")
            onClicked: bar.cancel()
        }
        VdTextButton {
            objectName: "cuttingCut"
            anchors.verticalCenter: parent.verticalCenter
            primary: true
            text: Theme.tr("IDS_CUT", "Cut")
            onClicked: bar.cut()
        }
    }
}
