import QtQuick 2.15
import QtQuick.Controls 2.15
import "../../theme"

// The account's image-to-video records: cover, progress while the video is made, status,
// details, Delete and Save video; further pages arrive on scrolling to the end.
GridView {
    id: grid
    objectName: "aigcVideoRecords"
    readonly property int videoRecords: 5
    readonly property bool hasController: typeof AIGCController !== "undefined" && AIGCController !== null
    property int totalPage: 1
    property bool loading: false
    // The record whose details are asked for before its video is saved.
    property string savingGcid: ""

    clip: true
    cellWidth: Theme.px(200)
    cellHeight: Theme.px(230)
    model: typeof AIGCImageToVideoRecords !== "undefined" ? AIGCImageToVideoRecords : null
    ScrollBar.vertical: ScrollBar {}

    function message(text) { appMainWindow.showMessageDialog(Theme.tr("IDS_SETUP_MSG_TITLE", "Message"), text, "ok", true) }

    function loadPage(page) {
        if (!grid.hasController)
            return
        grid.loading = true
        AIGCController.getUserAIGCRecordsList({"aiType": grid.videoRecords,
                                                  "pageSize": AIGCController.getUserAIGCRecordsListPageSize(),
                                                  "currentPage": page}, grid, function(reply) {
            grid.loading = false
            if (typeof reply !== "object" || reply.code !== 0)
                return
            var data = reply.data || {}
            grid.totalPage = data.totalPage || 1
            if (data.list && data.list.length > 0)
                AIGCController.setUserAIGCRecordsListCurrPage(page)
        })
    }

    function reload() {
        if (!grid.hasController)
            return
        AIGCController.setUserAIGCRecordsListCurrPage(1)
        grid.loadPage(1)
    }

    function saveVideo(url) {
        // The controller tells the user where the video went, or that it could not be written.
        AIGCController.saveFileByUrl(url, grid, function(result) {})
    }

    function askSave(index) {
        var gcid = AIGCImageToVideoRecords.get(index, "gcid")
        grid.savingGcid = gcid
        AIGCController.getUserAIGCRecordByGCID({"aiType": grid.videoRecords, "gcid": gcid})
    }

    onAtYEndChanged: {
        if (!atYEnd || grid.loading || !grid.hasController || count === 0)
            return
        var page = AIGCController.getUserAIGCRecordsListCurrPage()
        if (page < grid.totalPage)
            grid.loadPage(page + 1)
    }

    Connections {
        target: grid.hasController ? AIGCController : null
        function onReplyGetUserAIGCRecordByGCID(retCode) {
            if (grid.savingGcid === "")
                return
            var gcid = grid.savingGcid
            grid.savingGcid = ""
            var row = AIGCImageToVideoRecords.findItem("gcid", gcid)
            var url = row >= 0 ? AIGCImageToVideoRecords.get(row, "videoUrl") : ""
            if (retCode !== 0 || !url) {
                grid.message(Theme.tr("IDS_AIGC_VIDEO_NOT_READY", "The video is not ready yet."))
                return
            }
            grid.saveVideo(url)
        }
    }

    delegate: Rectangle {
        id: cell
        objectName: "aigcVideoRecord_" + index
        width: grid.cellWidth - Theme.px(10)
        height: grid.cellHeight - Theme.px(10)
        radius: Theme.px(6)
        color: Theme.color("btnDefaultNormal")
        readonly property bool running: model.status === 0
        readonly property bool ready: model.status === 2

        Image {
            id: cover
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(6) }
            height: Theme.px(110)
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            source: model.surl || ""
            Image {
                anchors.centerIn: parent
                visible: cover.status !== Image.Ready
                source: Theme.icon("video-x-generic")
                sourceSize: Qt.size(Theme.px(48), Theme.px(48))
            }
        }
        ProgressBar {
            objectName: "aigcVideoProgress_" + index
            anchors { left: parent.left; right: parent.right; top: cover.bottom; margins: Theme.px(6) }
            visible: cell.running
            from: 0
            to: 1
            value: model.progress || 0
        }
        VdLabel {
            id: statusLabel
            objectName: "aigcVideoStatus_" + index
            anchors { left: parent.left; right: parent.right; top: cover.bottom; margins: Theme.px(6); topMargin: Theme.px(20) }
            sizeKey: "font12"
            text: cell.running ? Theme.tr("IDS_AIGC_VIDEO_RUNNING", "Being made…")
                               : cell.ready ? Theme.tr("IDS_AIGC_VIDEO_DONE", "Ready")
                                            : Theme.tr("IDS_AIGC_VIDEO_FAILED", "Not made")
        }
        VdLabel {
            anchors { left: parent.left; right: parent.right; top: statusLabel.bottom; margins: Theme.px(6) }
            sizeKey: "font12"
            colorKey: "rightToolBarTitleColor"
            text: model.prompt || ""
        }
        Row {
            anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: Theme.px(4) }
            spacing: Theme.px(2)
            VdIconButton {
                objectName: "aigcVideoDetails_" + index
                iconName: "view-preview"
                tip: Theme.tr("IDS_AIGC_VIDEO_DETAILS", "Details")
                onClicked: AIGCController.getUserAIGCRecordByGCID({"aiType": grid.videoRecords, "gcid": model.gcid})
            }
            // The published work on the community: likes, favourites and comments.
            VdIconButton {
                objectName: "aigcVideoCommunity_" + index
                visible: cell.ready
                iconName: "system-users"
                tip: Theme.tr("IDS_AIGC_WORK_PAGE", "Work page")
                onClicked: appMainWindow.showDialog("./pad/community/VdProductDetailsPage.qml",
                                                    "gcid=" + encodeURIComponent(model.gcid), false, 0, 0,
                                                    appMainWindow.width, appMainWindow.height, true)
            }
            VdIconButton {
                objectName: "aigcVideoDelete_" + index
                iconName: "edit-delete"
                tip: Theme.tr("IDS_BTN_DELETE", "Delete")
                onClicked: {
                    var gcid = model.gcid
                    AIGCController.deletUserAIGCRecordByGCID(gcid, grid, function(reply) {
                        if (typeof reply !== "object" || reply.code !== 0)
                            return
                        var row = AIGCImageToVideoRecords.findItem("gcid", gcid)
                        if (row >= 0)
                            AIGCImageToVideoRecords.remove(row, 1)
                    })
                }
            }
            VdIconButton {
                objectName: "aigcVideoSave_" + index
                iconName: "document-save"
                enabled: cell.ready
                tip: Theme.tr("IDS_AIGC_SAVE_VIDEO", "Save video")
                onClicked: grid.askSave(index)
            }
        }
    }
}
