import QtQuick 2.15
import "../../theme"

// One picture in the same style at full size: it can be evaluated in turn, shared, saved or
// put on the canvas (which ends the evaluation).
Rectangle {
    id: preview
    objectName: "evaluatePreviewPage"
    readonly property bool isDetail: false
    readonly property var controller: typeof evaluateController !== "undefined" ? evaluateController : null
    property var stackPage: null
    property var picture: ({})
    // The evaluation this page asked for, while it runs.
    property string pendingId: ""

    color: Theme.color("homePageBgColor")

    function pictureId() { return picture && picture.id !== undefined ? String(picture.id) : "" }
    function pictureUrl() { return picture && picture.original_url !== undefined ? String(picture.original_url) : "" }

    function evaluate() {
        if (!controller)
            return
        var id = controller.generateEvaluateForSameStylePicture(pictureUrl())
        if (controller.getEvalluateState() === 1)
            pendingId = id
        else
            controller.showAlertMessage(controller.getLastErrorMessage(), "")
    }
    function copy(action) {
        if (controller)
            controller.downloadFileToLocalStorageDirectory(action, pictureId(), pictureUrl())
    }

    Connections {
        target: preview.controller
        function onNotifyPicEvaluateCompleted(uuid) {
            if (uuid !== preview.pendingId)
                return
            preview.pendingId = ""
            preview.controller.pushEvaluateInfoToStack()
            if (preview.stackPage)
                preview.stackPage.pushDetail(uuid)
        }
        function onNotifyEvaluateStateChanged(uuid, state) {
            if (uuid !== preview.pendingId || state === 1 || state === 3)
                return
            preview.pendingId = ""
            if (state === 2 || state === 4)
                preview.controller.showAlertMessage(preview.controller.getLastErrorMessage(), "")
        }
    }

    Row {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(16) }
        height: Theme.px(40)
        spacing: Theme.px(12)
        VdIconButton {
            objectName: "evaluatePreviewBack"
            iconName: "go-previous"
            tip: Theme.tr("IDS_BTN_BACK", "Back")
            enabled: preview.pendingId === ""
            onClicked: if (preview.stackPage) preview.stackPage.back()
        }
        VdLabel {
            anchors.verticalCenter: parent.verticalCenter
            text: Theme.tr("IDS_WORK_COMMENT_PREVIEW", "Picture in the same style")
            sizeKey: "font18"
        }
    }

    Image {
        objectName: "evaluatePreviewPicture"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: actions.top; margins: Theme.px(24) }
        fillMode: Image.PreserveAspectFit
        asynchronous: true
        source: preview.pictureUrl()
    }

    Row {
        id: actions
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: Theme.px(24) }
        spacing: Theme.px(12)
        VdTextButton {
            objectName: "evaluatePreviewEvaluate"
            primary: true
            text: Theme.tr("IDS_WORK_COMMENT_EVALUATE", "Evaluate")
            onClicked: preview.evaluate()
        }
        VdTextButton {
            objectName: "evaluatePreviewShare"
            text: Theme.tr("IDS_SHARE", "Share")
            onClicked: preview.copy("shareQRCode")
        }
        VdTextButton {
            objectName: "evaluatePreviewSave"
            text: Theme.tr("IDS_SAVE", "Save")
            onClicked: preview.copy("saveImage")
        }
        VdTextButton {
            objectName: "evaluatePreviewImport"
            text: Theme.tr("IDS_WORK_COMMENT_IMPORT", "Import")
            onClicked: {
                preview.copy("insert")
                if (preview.controller)
                    preview.controller.exitEvaluateModule()
            }
        }
    }

    VdEvaluateSameStyleLoadingPage {
        anchors.fill: parent
        visible: preview.pendingId !== ""
        text: Theme.tr("IDS_WORK_COMMENT_EVALUATING", "Evaluating the picture…")
    }
}
