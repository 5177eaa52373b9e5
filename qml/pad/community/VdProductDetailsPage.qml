import QtQuick 2.15
import QtQuick.Controls 2.15
import "../../theme"
import "../../theme/PageString.js" as PageString

// A published work (page data "gcid="): its picture and source picture, title and text,
// the author with a follow button, likes and favourites with their counts, delete for
// one's own work, report, and the comments. Counters change at once and are put back
// when the service says no.
Rectangle {
    id: page
    objectName: "productDetailsPage"
    readonly property string pageName: "./pad/community/VdProductDetailsPage.qml"
    property string gcid: ""
    property var work: ({})
    property bool loaded: false
    property bool islove: false
    property bool iscollect: false
    property bool isfollow: false
    property int lovenum: 0
    property int collectnum: 0
    property int discussnum: 0
    property string notice: ""
    readonly property bool mine: loaded && appSetting && String(work.uid) === String(appSetting.getUserId())
    color: Theme.color("darkBg")

    function load() {
        if (gcid === "" || !communityController)
            return
        communityController.getProductDetailsById(gcid, page, function(reply) {
            if (typeof reply !== "object" || reply.code !== 0 || !reply.data) {
                page.notice = Theme.tr("IDS_COMMUNITY_LOAD_FAILED", "The work could not be loaded.")
                return
            }
            var d = reply.data
            page.work = d
            page.islove = Number(d.islove || 0) === 1
            page.iscollect = Number(d.iscollect || 0) === 1
            page.isfollow = Number(d.isuserfollow || 0) === 1
            page.lovenum = Number(d.lovenum || 0)
            page.collectnum = Number(d.collectnum || 0)
            page.discussnum = Number(d.discussnum || 0)
            page.loaded = true
        })
    }
    // Changes the mark and its count now; the reply puts them back on a refusal. on and
    // off name the controller's calls.
    function toggle(markName, countName, on, off) {
        var wanted = !page[markName]
        page[markName] = wanted
        page[countName] += wanted ? 1 : -1
        var undo = function(reply) {
            if (typeof reply === "object" && reply.code === 0)
                return
            page[markName] = !wanted
            page[countName] += wanted ? -1 : 1
        }
        communityController[wanted ? on : off](gcid, page, undo)
    }
    function toggleFollow() {
        var wanted = !isfollow
        var uid = String(work.uid)
        isfollow = wanted
        var done = function(reply) {
            if (typeof reply === "object" && reply.code === 0)
                appMainWindow.updateFansList = !appMainWindow.updateFansList
            else
                page.isfollow = !wanted
        }
        if (wanted)
            communityController.userFollowById(uid, page, done)
        else
            communityController.userCancelFollowById(uid, page, done)
    }
    function deleteWork() {
        communityController.deleteProductDetailsById(gcid, page, function(reply) {
            if (typeof reply === "object" && reply.code === 0)
                appMainWindow.closeDialog(page.pageName, {"deleted": page.gcid})
            else
                page.notice = Theme.tr("IDS_PUBLISHEDPAGE_TIP9", "The work could not be deleted.")
        })
    }

    Connections {
        target: appMainWindow
        function onSettingPageChanged(pageData) {
            // Several details pages may be open: each keeps the work it opened with.
            if (page.gcid !== "" || !PageString.isFor(pageData, page.pageName))
                return
            page.gcid = PageString.value(pageData, "gcid")
            page.load()
        }
        function onUpdateFansListChanged() { page.load() }
    }

    focus: true
    Keys.onEscapePressed: appMainWindow.closeDialog(page.pageName, {})
    MouseArea { anchors.fill: parent }

    Row {
        id: top
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(12) }
        spacing: Theme.px(8)
        VdIconButton {
            objectName: "productBack"
            iconName: "go-previous"
            tip: Theme.tr("IDS_BACK", "Back")
            onClicked: appMainWindow.closeDialog(page.pageName, {})
        }
        VdLabel {
            objectName: "productTitle"
            height: Theme.px(40)
            width: top.width - Theme.px(48)
            text: page.work.title || ""
            sizeKey: "font16"
            colorKey: "mainText"
            font.bold: true
        }
    }

    Item {
        id: pictures
        anchors { left: parent.left; top: top.bottom; bottom: parent.bottom; margins: Theme.px(16) }
        width: parent.width * 0.58
        Image {
            id: picture
            objectName: "productPicture"
            anchors.fill: parent
            source: page.work.surl || ""
            fillMode: Image.PreserveAspectFit
            asynchronous: true
        }
        // The picture it was made from, in the corner.
        Rectangle {
            visible: (page.work.ourl || "") !== ""
            anchors { left: parent.left; bottom: parent.bottom }
            width: Theme.px(140)
            height: Theme.px(140)
            color: Theme.color("mainBd")
            radius: Theme.px(6)
            Image {
                objectName: "productSource"
                anchors { fill: parent; margins: Theme.px(3) }
                source: page.work.ourl || ""
                fillMode: Image.PreserveAspectFit
                asynchronous: true
            }
        }
        BusyIndicator {
            anchors.centerIn: parent
            running: !page.loaded && page.notice === ""
        }
    }

    Column {
        id: side
        anchors { left: pictures.right; right: parent.right; top: top.bottom; margins: Theme.px(16) }
        spacing: Theme.px(10)

        // The author: avatar, name and the follow button; the row opens the author's card.
        Rectangle {
            objectName: "productAuthor"
            width: side.width
            height: Theme.px(56)
            radius: Theme.px(6)
            color: authorMouse.containsMouse ? Theme.color("btnDefaultHover") : "transparent"
            MouseArea {
                id: authorMouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: appMainWindow.showDialog("./pad/community/VdCommunityFansPage.qml",
                                                    "userID=" + encodeURIComponent(String(page.work.uid || ""))
                                                    + "&nickname=" + encodeURIComponent(page.work.nickname || "")
                                                    + "&headimgurl=" + encodeURIComponent(page.work.headimgurl || "")
                                                    + "&isfollow=" + (page.isfollow ? 1 : 0),
                                                    true, 0, 0, page.width, page.height, true)
            }
            Row {
                anchors { left: parent.left; verticalCenter: parent.verticalCenter; leftMargin: Theme.px(6) }
                spacing: Theme.px(10)
                Image {
                    width: Theme.px(44)
                    height: width
                    source: page.work.headimgurl || ""
                    fillMode: Image.PreserveAspectCrop
                }
                VdLabel {
                    objectName: "productAuthorName"
                    anchors.verticalCenter: parent.verticalCenter
                    text: page.work.nickname || ""
                    colorKey: "mainText"
                }
            }
            VdTextButton {
                objectName: "productFollow"
                visible: page.loaded && !page.mine
                anchors { right: parent.right; verticalCenter: parent.verticalCenter; rightMargin: Theme.px(6) }
                primary: !page.isfollow
                text: page.isfollow ? Theme.tr("IDS_COMMUNITY_UNFOLLOW", "Following")
                                    : Theme.tr("IDS_COMMUNITY_FOLLOW", "Follow")
                onClicked: page.toggleFollow()
            }
        }

        VdLabel {
            objectName: "productDescription"
            width: side.width
            text: page.work.description || ""
            colorKey: "mainText"
            wrapMode: Text.WordWrap
            elide: Text.ElideNone
            maximumLineCount: 4
        }

        Row {
            spacing: Theme.px(6)
            VdIconButton {
                objectName: "productLike"
                iconName: page.islove ? "emblem-favorite" : "emblem-favorite-symbolic"
                checked: page.islove
                text: String(page.lovenum)
                tip: Theme.tr("IDS_COMMUNITY_LIKE", "Like")
                onClicked: page.toggle("islove", "lovenum", "likeProductById", "canceLikeProductById")
            }
            VdIconButton {
                objectName: "productCollect"
                iconName: page.iscollect ? "rating" : "rating-unrated"
                checked: page.iscollect
                text: String(page.collectnum)
                tip: Theme.tr("IDS_COMMUNITY_COLLECT", "Favourite")
                onClicked: page.toggle("iscollect", "collectnum", "collectProductById",
                                       "cancelCollectProductById")
            }
            VdIconButton {
                objectName: "productComments"
                iconName: "mail-message"
                text: String(page.discussnum)
                tip: Theme.tr("IDS_COMMUNITY_COMMENTS", "Comments")
            }
            VdIconButton {
                objectName: "productReport"
                iconName: "flag"
                tip: Theme.tr("IDS_COMMUNITY_REPORT", "Report")
                onClicked: appMainWindow.showDialog("./pad/community/VdCommunityReportDialog.qml",
                                                    "gcid=" + encodeURIComponent(page.gcid)
                                                    + "&surl=" + encodeURIComponent(page.work.surl || ""),
                                                    true, 0, 0, page.width, page.height, true)
            }
            VdIconButton {
                objectName: "productDelete"
                visible: page.mine
                iconName: "edit-delete"
                tip: Theme.tr("IDS_DELETE", "Delete")
                onClicked: page.deleteWork()
            }
        }

        VdLabel {
            objectName: "productNotice"
            visible: page.notice !== ""
            width: side.width
            text: page.notice
            colorKey: "mainText"
            wrapMode: Text.WordWrap
        }
    }

    VdDiscussListPage {
        objectName: "productDiscussList"
        embedded: true
        gcid: page.loaded ? page.gcid : ""
        anchors { left: pictures.right; right: parent.right; top: side.bottom; bottom: parent.bottom
                  leftMargin: Theme.px(16); rightMargin: Theme.px(16); bottomMargin: Theme.px(16) }
        radius: Theme.px(6)
        border.color: Theme.color("mainBd")
        onCommentsChanged: page.discussnum = Math.max(0, page.discussnum + delta)
    }
}
