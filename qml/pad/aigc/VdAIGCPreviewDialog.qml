import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "../../theme"

// One generated picture, the best one it has, and what can be done with it: onto the
// canvas, saved, shared, made into a poster, or made larger.
Rectangle {
    id: dialog
    objectName: "aigcPreview"
    readonly property string pageName: "./pad/aigc/VdAIGCPreviewDialog.qml"
    property string uuid: ""
    property var record: ({})
    readonly property bool busy: record.status === 4 || record.status === 7 || painting
    // A poster is being painted; its page opens when it is done.
    property bool painting: false
    property string message: ""
    readonly property string picture: record.resultImageFilePathFine || record.resultImageFilePathPro
                                      || record.resultImageFilePath || record.resultThumbnailFilePath || ""

    color: Theme.color("dialogBg")
    border.color: Theme.color("dialogBd")
    radius: Theme.px(8)

    function reload() {
        dialog.record = dialog.uuid !== "" && padAITaskScheduler ? padAITaskScheduler.getTaskInfoByUUID(dialog.uuid) : ({})
    }
    function act(action) {
        dialog.message = ""
        padAITaskScheduler.fetchExtrasAIGCImage(dialog.uuid, action, true)
    }
    function paintPoster() {
        dialog.painting = true
        dialog.act("shareposter")
    }

    Connections {
        target: padController
        function onNotifySuccessUserSharePoster(posterPath) {
            if (!dialog.painting)
                return
            dialog.painting = false
            appMainWindow.showDialog("./pad/aigc/VdAIGCImageSharing.qml", "imageEff=" + encodeURIComponent(posterPath),
                                     true, 0, 0, appMainWindow.width, appMainWindow.height, true)
        }
        function onNotifyFailedUserShare() {
            if (!dialog.painting)
                return
            dialog.painting = false
            dialog.message = Theme.tr("IDS_AIGC_POSTER_FAILED", "The poster could not be made. Please try again.")
        }
    }

    Connections {
        target: padAITaskScheduler
        function onNotifyCurrentTaskUUID(taskUUID) {
            dialog.uuid = taskUUID
            dialog.reload()
        }
    }
    Connections {
        target: padAIGCListModel
        function onDataChanged() { dialog.reload() }
        function onModelReset() { dialog.reload() }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.px(12)
        spacing: Theme.px(10)
        RowLayout {
            Layout.fillWidth: true
            VdLabel {
                Layout.fillWidth: true
                colorKey: "dialogText"
                text: dialog.record.prompt ? dialog.record.prompt : Theme.tr("IDS_AIGC_PREVIEW", "Generated picture")
            }
            VdIconButton {
                objectName: "aigcPreviewClose"
                iconName: "window-close"
                onClicked: appMainWindow.closeDialog(dialog.pageName)
            }
        }
        VdLabel {
            objectName: "aigcPreviewMessage"
            Layout.fillWidth: true
            visible: dialog.message !== ""
            colorKey: "dialogText"
            wrapMode: Text.WordWrap
            text: dialog.message
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Image {
                objectName: "aigcPreviewImage"
                anchors.fill: parent
                fillMode: Image.PreserveAspectFit
                cache: false
                asynchronous: true
                source: dialog.picture !== "" ? "file://" + dialog.picture : ""
            }
            Rectangle {
                anchors.fill: parent
                visible: dialog.busy
                color: "#80000000"
                BusyIndicator {
                    objectName: "aigcPreviewBusy"
                    anchors.centerIn: parent
                    running: dialog.busy
                }
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: Theme.px(8)
            enabled: dialog.uuid !== "" && !dialog.busy
            VdTextButton { objectName: "aigcInsert"; primary: true; text: Theme.tr("IDS_AIGC_INSERT", "Insert"); onClicked: dialog.act("insert") }
            VdTextButton { objectName: "aigcSave"; text: Theme.tr("IDS_AIGC_SAVE", "Save"); onClicked: dialog.act("download") }
            VdTextButton { objectName: "aigcShare"; text: Theme.tr("IDS_AIGC_SHARE", "Share"); onClicked: dialog.act(padController.cuteTheme ? "shareQRCodeCuteTheme" : "shareQRCode") }
            VdTextButton { objectName: "aigcPoster"; text: Theme.tr("IDS_AIGC_POSTER", "Poster"); onClicked: dialog.paintPoster() }
            VdTextButton {
                objectName: "aigcLarger"
                text: Theme.tr("IDS_AIGC_LARGER", "Larger picture")
                onClicked: padAITaskScheduler.fetchExtrasAIGCImage(dialog.uuid, "preview", false)
            }
        }
    }
}
