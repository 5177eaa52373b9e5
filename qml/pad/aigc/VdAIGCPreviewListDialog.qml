import QtQuick 2.15
import QtQuick.Layouts 1.15
import "../../theme"

// The pictures generated for the page on screen, oldest first; a click opens the large
// preview of one.
Rectangle {
    id: dialog
    objectName: "aigcPreviewList"
    readonly property string pageName: "./pad/aigc/VdAIGCPreviewListDialog.qml"
    readonly property string previewPage: "./pad/aigc/VdAIGCPreviewDialog.qml"

    color: Theme.color("bottomToolBarBackgroundColor")
    radius: Theme.px(8)

    function statusText(status) {
        switch (status) {
        case 2: return Theme.tr("IDS_AIGC_STATUS_PREVIEW", "Preview")
        case 3: case 6: return Theme.tr("IDS_AIGC_STATUS_FAILED", "Enlarging failed")
        case 4: case 7: return Theme.tr("IDS_AIGC_STATUS_LOADING", "Enlarging…")
        case 5: return Theme.tr("IDS_AIGC_STATUS_LARGE", "Large")
        case 8: return Theme.tr("IDS_AIGC_STATUS_PRO", "Professional")
        case 11: return Theme.tr("IDS_AIGC_STATUS_FINE", "Fine")
        default: return ""
        }
    }
    function open(uuid) {
        var size = appMainWindow.getMainWindowSize()
        var w = Math.min(size.width - Theme.px(80), Theme.px(900))
        var h = Math.min(size.height - Theme.px(80), Theme.px(700))
        appMainWindow.showDialog(dialog.previewPage, "", false, (size.width - w) / 2, (size.height - h) / 2, w, h, true)
        padAITaskScheduler.doCurrentTaskUUID(uuid)
    }

    Connections {
        target: appMainWindow
        function onAigcContextChanged() { grid.positionViewAtEnd() }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.px(10)
        spacing: Theme.px(6)
        RowLayout {
            Layout.fillWidth: true
            VdLabel {
                Layout.fillWidth: true
                colorKey: "bottomToolBarFontColor"
                text: Theme.tr("IDS_AIGC_HISTORY", "Generated pictures") + " (" + grid.count + ")"
            }
            VdIconButton {
                objectName: "aigcPreviewListClose"
                iconName: "window-close"
                onClicked: appMainWindow.closeDialog(dialog.pageName)
            }
        }
        ListView {
            id: grid
            objectName: "aigcHistoryList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            orientation: ListView.Horizontal
            spacing: Theme.px(8)
            clip: true
            model: padAIGCListModel
            onCountChanged: positionViewAtEnd()
            VdLabel {
                anchors.centerIn: parent
                visible: grid.count === 0
                colorKey: "bottomToolBarFontColor"
                text: Theme.tr("IDS_AIGC_HISTORY_EMPTY", "No pictures yet")
            }
            delegate: Rectangle {
                objectName: "aigcHistoryItem" + index
                width: grid.height * 0.8
                height: grid.height
                color: "transparent"
                border.color: mouse.containsMouse ? Theme.color("primarySelectedColor") : "transparent"
                radius: Theme.px(4)
                Image {
                    id: picture
                    anchors.fill: parent
                    anchors.margins: Theme.px(2)
                    anchors.bottomMargin: Theme.px(20)
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    sourceSize: Qt.size(Theme.px(200), Theme.px(200))
                    readonly property string file: resultThumbnailFilePath ? resultThumbnailFilePath
                                                                           : (resultImageFilePathFine || "")
                    source: file !== "" ? "file://" + file : ""
                }
                VdLabel {
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    sizeKey: "font12"
                    colorKey: "bottomToolBarFontColor"
                    text: dialog.statusText(status)
                }
                MouseArea {
                    id: mouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: dialog.open(uuid)
                }
            }
        }
    }
}
