import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// The watermark preview at the window's size; the batch page keeps drawing into it while
// it is open.
Rectangle {
    id: root
    objectName: "waterMarkLargePreview"

    readonly property var colors: appSetting ? appSetting.themeColor : ({})
    readonly property var fonts: appSetting ? appSetting.fontSizes : ({})
    readonly property real ratio: appSetting ? appSetting.widthRatio : 1
    property int serial: 0

    color: colors["primaryDialogMaskBgColor"] || "#99000000"

    Connections {
        target: appMainWindow
        function onCallQmlRefeshImg() {
            root.serial++
        }
    }

    MouseArea {
        anchors.fill: parent
    }
    Image {
        objectName: "waterMarkLargeImage"
        anchors.fill: parent
        anchors.margins: 40 * ratio
        fillMode: Image.PreserveAspectFit
        cache: false
        source: root.serial > 0 ? "image://WatermarkPreviewImage/" + root.serial : ""
    }
    ToolButton {
        objectName: "waterMarkLargeClose"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 8 * ratio
        icon.source: "image://icon/window-close"
        onClicked: appMainWindow.closeDialog("VdPageMoreWaterMarkPreview.qml")
    }
}
