import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// The progress of long work: title by kind, a bar that follows the work and a cancel
// button. It closes itself when the work finishes, with "cancel" when it was cancelled.
Item {
    id: page
    objectName: "progressDialog"
    readonly property string pageName: "VdProgressDialog.qml"
    readonly property int psdImportKind: 4
    property int kind: typeof ProgressDialogType !== "undefined" ? ProgressDialogType : 0
    property string title: appMainWindow.getProgressDialogParam().title || ""
    property bool cancelled: false
    property int percent: 0

    Connections {
        target: appMainWindow
        function onNotifyProgressTitleChanged() {
            page.percent = 0
            page.cancelled = false
            var param = appMainWindow.getProgressDialogParam()
            page.title = param.title || ""
            if (param.kind !== undefined)
                page.kind = param.kind
        }
        function onNotifyImageProcessProgress(value) { page.percent = value }
        function onNotifyImageProcessFinished() {
            appMainWindow.closeDialog(page.pageName, page.cancelled ? {"modal_result": "cancel"} : {})
        }
    }

    Rectangle {
        objectName: "progressPanel"
        anchors.centerIn: parent
        width: Theme.px(420)
        height: Theme.px(170)
        radius: Theme.px(6)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")

        VdLabel {
            id: titleLabel
            objectName: "progressTitle"
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(20) }
            text: page.title
            sizeKey: "font16"
            colorKey: "dialogTitle"
        }

        ProgressBar {
            id: bar
            objectName: "progressBar"
            anchors { left: parent.left; right: percentLabel.left; top: titleLabel.bottom; margins: Theme.px(20) }
            from: 0
            to: 1
            value: page.percent / 100
            // Work that tells no share yet (a picture's decoding) shows that it runs, not a 0 %.
            indeterminate: page.percent <= 0
        }

        VdLabel {
            id: percentLabel
            objectName: "progressPercent"
            anchors { right: parent.right; rightMargin: Theme.px(20); verticalCenter: bar.verticalCenter }
            text: page.percent > 0 ? page.percent + "%" : ""
            colorKey: "dialogText"
        }

        VdTextButton {
            objectName: "progressCancel"
            anchors { right: parent.right; bottom: parent.bottom; margins: Theme.px(16) }
            text: Theme.tr("IDS_BTN_CANCEL", "Cancel")
            enabled: !page.cancelled
            onClicked: {
                if (page.kind === page.psdImportKind) {
                    appMainWindow.closeDialog(page.pageName, {"modal_result": "cancel"})
                    return
                }
                page.cancelled = true
                // Only the document the load was filling goes; an export or an effect
                // leaves every document open.
                var loading = appMainWindow.loadingDocumentIndex()
                if (padController && loading >= 0)
                    padController.closeDocumentAsync(loading)
                appMainWindow.afterProgressDialogClose(page.pageName)
            }
        }
    }
}
