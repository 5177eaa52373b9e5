import QtQuick 2.15
import QtQuick.Controls 2.15
import "../../theme"
import "../../theme/PageString.js" as PageString

// The evaluation pages over the whole window: the detail page of the evaluation that
// opened it (or the history list), previews of same-style pictures and the detail pages of
// their evaluations, each on top of the one it came from. The controller keeps one saved
// record per detail page, so going back makes that page's evaluation current again.
Rectangle {
    id: page
    objectName: "evaluateStackPage"
    readonly property string pageName: "./pad/evaluate/VdEvaluateStackViewPage.qml"
    readonly property var controller: typeof evaluateController !== "undefined" ? evaluateController : null
    property string uuid: ""
    // The end of the module waits for the answer to this question.
    property bool askingToLeave: false

    color: Theme.color("homePageBgColor")

    function open(pageData) {
        if (!PageString.isFor(pageData, page.pageName))
            return
        page.uuid = PageString.value(pageData, "uuid")
        stack.clear()
        if (PageString.value(pageData, "mode") === "history")
            stack.push(historyPage)
        else
            stack.push(detailPage, {"eid": page.uuid})
    }

    function pushDetail(eid) { stack.push(detailPage, {"eid": eid}) }
    function pushPreview(picture) { stack.push(previewPage, {"picture": picture}) }
    function showShare() { overlay.sourceComponent = shareView }
    function closeOverlay() { overlay.sourceComponent = undefined }

    // Back from the top page: a detail page gives its record back; the last page asks first.
    function back() {
        if (!page.controller)
            return
        if (overlay.item) {
            page.closeOverlay()
            return
        }
        var top = stack.currentItem
        if (top && top.isDetail && page.controller.getEvalluateState() === 5) {
            page.controller.showAlertMessage(Theme.tr("IDS_WORK_COMMENT_GENERATING", "Pictures in the same style are being made. Please wait."), "")
            return
        }
        if (stack.depth > 1) {
            if (top && top.isDetail)
                page.controller.popEvaluateInfoFromStack()
            stack.pop()
            return
        }
        if (top && !top.isDetail) {
            page.controller.exitEvaluateModule()
            return
        }
        page.askingToLeave = true
        overlay.sourceComponent = tipPage
    }

    Connections {
        target: appMainWindow
        function onSettingPageChanged(pageData) { page.open(pageData) }
    }
    Connections {
        target: page.controller
        function onNotifyConfirmDialogAction(confirm) {
            if (!page.askingToLeave)
                return
            page.askingToLeave = false
            page.closeOverlay()
            if (confirm === "Yes") {
                page.controller.popEvaluateInfoFromStack()
                page.controller.exitEvaluateModule()
            }
        }
    }

    focus: true
    Keys.onEscapePressed: page.back()
    MouseArea { anchors.fill: parent }

    StackView {
        id: stack
        objectName: "evaluateStackView"
        anchors.fill: parent
    }

    Loader {
        id: overlay
        objectName: "evaluateOverlay"
        anchors.fill: parent
    }

    Component {
        id: detailPage
        VdEvaluateDetailPage {
            stackPage: page
        }
    }
    Component {
        id: previewPage
        VdEvaluatePicturePreviewPage {
            stackPage: page
        }
    }
    Component {
        id: historyPage
        VdEvaluateHistoryPage {
            stackPage: page
        }
    }
    Component {
        id: tipPage
        VdEvaluateTipPage {
            question: Theme.tr("IDS_WORK_COMMENT_GENERATE_TIP1", "Do you want to end the comment?")
        }
    }
    Component {
        id: shareView
        VdEvaluateShareView {
            stackPage: page
        }
    }
}
