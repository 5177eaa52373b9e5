import QtQuick 2.15
import QtQuick.Controls 2.15
import "../../theme"
import "../../theme/PageString.js" as PageString

// The comments on a work, ten to a page from page 1: the replies of a comment unfold
// under it (its id as "parentid"); a comment is posted here, or with a picture on the
// picture comment page, which hands the posted comment back ("posted=" with the work's
// gcid); one's own comments can be deleted. Used inside the work's details page and as a
// page of its own (page data "gcid=").
Rectangle {
    id: page
    objectName: "discussList"
    readonly property string pageName: "./pad/community/VdDiscussListPage.qml"
    readonly property int pageSize: 10
    property string gcid: ""
    property int currentPage: 0
    property int totalPage: 0
    property bool loading: false
    property string notice: ""
    // Inside the work's details page it takes the work from there and has no back button.
    property bool embedded: false
    readonly property bool standalone: !embedded
    signal commentsChanged(int delta)
    color: Theme.color("darkBg")

    function myId() { return appSetting ? String(appSetting.getUserId()) : "" }
    function rowOf(entry, parentId) {
        return { "id": String(entry.id), "parentid": parentId, "uid": String(entry.uid || ""),
                 "nickname": entry.nickname || "", "headimgurl": entry.headimgurl || "",
                 "content": entry.content || "", "surl": entry.surl || "", "createtime": entry.createtime || "",
                 "lovenum": Number(entry.lovenum || 0), "islove": Number(entry.islove || 0) === 1,
                 "replynum": Number(entry.replynum || 0) }
    }
    function indexOfId(id) {
        for (var i = 0; i < comments.count; ++i)
            if (comments.get(i).id === id)
                return i
        return -1
    }
    function reload() {
        comments.clear()
        currentPage = 0
        totalPage = 0
        loadMore()
    }
    function loadMore() {
        if (gcid === "" || loading || !communityController)
            return
        loading = true
        communityController.getDiscussList(gcid, "0", currentPage + 1, pageSize, page, function(reply) {
            page.loading = false
            if (typeof reply !== "object" || reply.code !== 0 || !reply.data)
                return
            var list = reply.data.list || []
            for (var i = 0; i < list.length; ++i)
                comments.append(page.rowOf(list[i], "0"))
            page.currentPage = Number(reply.data.currPage || page.currentPage + 1)
            page.totalPage = Number(reply.data.totalPage || 0)
        })
    }
    function loadReplies(id) {
        communityController.getDiscussList(gcid, id, 1, pageSize, page, function(reply) {
            if (typeof reply !== "object" || reply.code !== 0 || !reply.data)
                return
            var at = page.indexOfId(id)
            if (at < 0)
                return
            var list = reply.data.list || []
            for (var i = 0; i < list.length; ++i) {
                var row = page.rowOf(list[i], id)
                if (page.indexOfId(row.id) < 0)
                    comments.insert(at + 1 + i, row)
            }
        })
    }
    function post() {
        var text = input.text.trim()
        if (text === "")
            return
        var parentId = replyTo
        communityController.saveDiscuss(gcid, parentId, text, "", page, function(reply) {
            if (typeof reply !== "object" || reply.code !== 0 || !reply.data) {
                page.notice = Theme.tr("IDS_COMMUNITY_POST_FAILED", "The comment could not be posted.")
                return
            }
            page.addPosted(reply.data, parentId)
            input.text = ""
        })
    }
    function addPosted(entry, parentId) {
        var row = page.rowOf(entry, parentId)
        if (page.indexOfId(row.id) >= 0)
            return
        if (parentId === "0") {
            comments.insert(0, row)
        } else {
            var at = page.indexOfId(parentId)
            if (at < 0)
                return
            comments.insert(at + 1, row)
            comments.setProperty(at, "replynum", comments.get(at).replynum + 1)
        }
        page.replyTo = "0"
        page.notice = ""
        page.commentsChanged(1)
    }
    function postWithPicture() {
        appMainWindow.showDialog("./pad/community/VdDiscussTextInput.qml",
                                 "gcid=" + encodeURIComponent(gcid) + "&parentid=" + encodeURIComponent(replyTo),
                                 true, 0, 0, appMainWindow.width, appMainWindow.height, true)
    }
    function toggleLove(index) {
        var row = comments.get(index)
        var loving = !row.islove
        var id = row.id
        comments.setProperty(index, "islove", loving)
        comments.setProperty(index, "lovenum", row.lovenum + (loving ? 1 : -1))
        var undo = function(reply) {
            if (typeof reply === "object" && reply.code === 0)
                return
            var at = page.indexOfId(id)
            if (at < 0)
                return
            comments.setProperty(at, "islove", !loving)
            comments.setProperty(at, "lovenum", comments.get(at).lovenum + (loving ? -1 : 1))
        }
        if (loving)
            communityController.likeDiscussById(id, page, undo)
        else
            communityController.cancelikeDiscussById(id, page, undo)
    }
    function remove(index) {
        var id = comments.get(index).id
        communityController.discussDeleteById(id, page, function(reply) {
            if (typeof reply !== "object" || reply.code !== 0) {
                page.notice = Theme.tr("IDS_COMMUNITY_DELETE_FAILED", "The comment could not be deleted.")
                return
            }
            var at = page.indexOfId(id)
            if (at >= 0)
                comments.remove(at)
            page.commentsChanged(-1)
        })
    }
    property string replyTo: "0"

    Connections {
        target: typeof appMainWindow !== "undefined" ? appMainWindow : null
        function onSettingPageChanged(pageData) {
            if (!PageString.isFor(pageData, page.pageName))
                return
            var posted = PageString.value(pageData, "posted")
            if (posted !== "") {
                if (page.gcid !== "" && PageString.value(pageData, "gcid") === page.gcid)
                    page.addPosted(JSON.parse(posted), PageString.value(pageData, "parentid") || "0")
                return
            }
            // Another page of the same name may be opening: only the first data is ours.
            if (!page.standalone || page.gcid !== "")
                return
            page.gcid = PageString.value(pageData, "gcid")
            page.reload()
        }
    }
    onGcidChanged: if (embedded) reload()

    ListModel { id: comments }

    Column {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(12) }
        spacing: Theme.px(8)
        Row {
            spacing: Theme.px(8)
            VdIconButton {
                visible: page.standalone
                iconName: "go-previous"
                tip: Theme.tr("IDS_BACK", "Back")
                onClicked: appMainWindow.closeDialog(page.pageName, {})
            }
            VdLabel {
                text: Theme.tr("IDS_COMMUNITY_COMMENTS", "Comments")
                sizeKey: "font16"
                colorKey: "mainText"
                font.bold: true
                height: Theme.px(40)
            }
        }
        Row {
            width: parent.width
            spacing: Theme.px(6)
            TextField {
                id: input
                objectName: "discussInput"
                width: parent.width - postButton.width - Theme.px(6)
                placeholderText: page.replyTo === "0" ? Theme.tr("IDS_COMMUNITY_WRITE_COMMENT", "Write a comment…")
                                                      : Theme.tr("IDS_COMMUNITY_WRITE_REPLY", "Write a reply…")
                font.pixelSize: Theme.font("font14")
                selectByMouse: true
                onAccepted: page.post()
            }
            VdTextButton {
                id: postButton
                objectName: "discussPost"
                primary: true
                text: Theme.tr("IDS_COMMUNITY_POST", "Post")
                onClicked: page.post()
            }
        }
        VdIconButton {
            objectName: "discussPicture"
            iconName: "insert-image"
            text: Theme.tr("IDS_COMMUNITY_PICTURE_COMMENT", "Comment with a picture")
            onClicked: page.postWithPicture()
        }
        VdLabel {
            objectName: "discussNotice"
            visible: page.notice !== ""
            width: parent.width
            text: page.notice
            colorKey: "mainText"
            wrapMode: Text.WordWrap
        }
    }

    ListView {
        id: list
        objectName: "discussListView"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom; margins: Theme.px(12) }
        clip: true
        spacing: Theme.px(8)
        model: comments
        onAtYEndChanged: if (atYEnd && page.currentPage < page.totalPage) page.loadMore()
        delegate: Item {
            objectName: "discussRow_" + model.id
            width: list.width
            height: Math.max(avatar.height, text.implicitHeight) + Theme.px(4)
            readonly property int indent: model.parentid === "0" ? 0 : Theme.px(32)
            Image {
                id: avatar
                x: parent.indent
                width: Theme.px(32)
                height: width
                source: model.headimgurl
                fillMode: Image.PreserveAspectCrop
            }
            Column {
                id: text
                x: avatar.x + avatar.width + Theme.px(8)
                width: parent.width - x
                spacing: Theme.px(2)
                VdLabel { text: model.nickname + "  " + model.createtime; sizeKey: "font12"; colorKey: "mainText"; opacity: 0.7 }
                VdLabel {
                    objectName: "discussContent"
                    width: parent.width
                    text: model.content
                    colorKey: "mainText"
                    wrapMode: Text.WordWrap
                    elide: Text.ElideNone
                }
                Image {
                    visible: model.surl !== ""
                    source: model.surl
                    height: visible ? Theme.px(80) : 0
                    fillMode: Image.PreserveAspectFit
                }
                Row {
                    spacing: Theme.px(4)
                    VdIconButton {
                        objectName: "discussLove"
                        iconName: model.islove ? "emblem-favorite" : "emblem-favorite-symbolic"
                        checked: model.islove
                        text: String(model.lovenum)
                        onClicked: page.toggleLove(index)
                    }
                    VdIconButton {
                        objectName: "discussReply"
                        visible: model.parentid === "0"
                        iconName: "mail-reply-sender"
                        text: String(model.replynum)
                        onClicked: {
                            page.replyTo = model.id
                            input.forceActiveFocus()
                            if (model.replynum > 0)
                                page.loadReplies(model.id)
                        }
                    }
                    VdIconButton {
                        objectName: "discussDelete"
                        visible: model.uid === page.myId()
                        iconName: "edit-delete"
                        tip: Theme.tr("IDS_DELETE", "Delete")
                        onClicked: page.remove(index)
                    }
                }
            }
        }
        VdLabel {
            anchors.centerIn: parent
            visible: comments.count === 0 && !page.loading
            text: Theme.tr("IDS_COMMUNITY_NO_COMMENTS", "No comments yet")
            colorKey: "mainText"
            opacity: 0.6
        }
    }
}
