import QtQuick 2.15
import QtQuick.Controls 2.15
import "../../theme"
import "../.."
import "../../theme/PageString.js" as PageString

// A user's personal page (page data "userID="): avatar, name and, for another user,
// follow or un-follow. One's own page shows the signed-in profile and the works made with
// the AI creation pages; a finished work opens its page.
Rectangle {
    id: page
    objectName: "personalHomePage"
    readonly property string pageName: "./pad/community/VdPersonalHomePage.qml"
    property string userID: ""
    property string nickname: ""
    property string headimgurl: ""
    property bool isfollow: false
    property bool busy: false
    readonly property bool mine: appSetting && userID !== "" && userID === String(appSetting.getUserId())
    readonly property var works: typeof AIGCImageToVideoRecords !== "undefined" ? AIGCImageToVideoRecords : null
    readonly property int videoRecords: 5
    readonly property int workReady: 2
    color: Theme.color("darkBg")

    function toggleFollow() {
        if (busy)
            return
        var wanted = !isfollow
        busy = true
        isfollow = wanted
        var done = function(reply) {
            page.busy = false
            if (typeof reply === "object" && reply.code === 0)
                appMainWindow.updateFansList = !appMainWindow.updateFansList
            else
                page.isfollow = !wanted
        }
        if (wanted)
            communityController.userFollowById(userID, page, done)
        else
            communityController.userCancelFollowById(userID, page, done)
    }
    function close() { appMainWindow.closeDialog(pageName, {}) }
    function loadWorks() {
        if (!works || works.length() > 0 || typeof AIGCController === "undefined" || !AIGCController)
            return
        AIGCController.setUserAIGCRecordsListCurrPage(1)
        AIGCController.getUserAIGCRecordsList({"aiType": videoRecords, "pageSize": AIGCController.getUserAIGCRecordsListPageSize(),
                                               "currentPage": 1}, page, function(reply) {})
    }
    function openWork(gcid) {
        appMainWindow.showDialog("./pad/community/VdProductDetailsPage.qml", "gcid=" + encodeURIComponent(gcid), false,
                                 0, 0, page.width, page.height, true)
    }

    Connections {
        target: appMainWindow
        function onSettingPageChanged(pageData) {
            // Several personal pages may be open: each keeps the user it opened with.
            if (page.userID !== "" || !PageString.isFor(pageData, page.pageName))
                return
            page.userID = PageString.value(pageData, "userID")
            page.nickname = PageString.value(pageData, "nickname")
            page.headimgurl = PageString.value(pageData, "headimgurl")
            page.isfollow = PageString.value(pageData, "isfollow") === "1"
            if (page.mine) {
                page.nickname = appSetting.getUserName()
                page.headimgurl = appSetting.getUserAvatar()
                page.loadWorks()
            }
        }
    }

    focus: true
    Keys.onEscapePressed: close()
    MouseArea { anchors.fill: parent }

    VdIconButton {
        id: back
        objectName: "personalBack"
        anchors { left: parent.left; top: parent.top; margins: Theme.px(12) }
        iconName: "go-previous"
        tip: Theme.tr("IDS_BACK", "Back")
        onClicked: page.close()
    }

    // The page covers the window's header: it brings the window's own buttons.
    VdWindowButtons {
        namePrefix: "personalWindow"
        anchors { right: parent.right; top: parent.top; margins: Theme.px(8) }
    }

    Row {
        id: profile
        anchors { left: parent.left; top: back.bottom; leftMargin: Theme.px(40); topMargin: Theme.px(12) }
        spacing: Theme.px(20)
        Image {
            id: avatar
            objectName: "personalAvatar"
            width: Theme.px(96)
            height: width
            source: page.headimgurl
            fillMode: Image.PreserveAspectCrop
            // Without a picture of the user, the theme's stands in.
            Image {
                anchors.fill: parent
                visible: avatar.status !== Image.Ready
                source: Theme.icon("user-identity")
                sourceSize: Qt.size(width, height)
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.px(10)
            VdLabel {
                objectName: "personalName"
                text: page.nickname
                sizeKey: "font16"
                colorKey: "mainText"
                font.bold: true
            }
            VdTextButton {
                objectName: "personalFollow"
                visible: !page.mine && page.userID !== ""
                primary: !page.isfollow
                text: page.isfollow ? Theme.tr("IDS_COMMUNITY_UNFOLLOW", "Following")
                                    : Theme.tr("IDS_COMMUNITY_FOLLOW", "Follow")
                onClicked: page.toggleFollow()
            }
        }
    }

    Rectangle {
        anchors { left: parent.left; right: parent.right; top: profile.bottom; bottom: parent.bottom; margins: Theme.px(40) }
        radius: Theme.px(8)
        border.color: Theme.color("mainBd")
        color: "transparent"
        GridView {
            id: workGrid
            objectName: "personalWorks"
            anchors { fill: parent; margins: Theme.px(12) }
            visible: page.mine
            clip: true
            cellWidth: Theme.px(180)
            cellHeight: Theme.px(200)
            model: page.mine ? page.works : null
            ScrollBar.vertical: ScrollBar {}
            delegate: Rectangle {
                objectName: "personalWork_" + index
                readonly property bool ready: model.status === page.workReady
                width: workGrid.cellWidth - Theme.px(10)
                height: workGrid.cellHeight - Theme.px(10)
                radius: Theme.px(6)
                color: workMouse.containsMouse && ready ? Theme.color("btnDefaultHover") : Theme.color("btnDefaultNormal")
                opacity: ready ? 1 : 0.6
                Image {
                    id: workCover
                    objectName: "personalWorkCover"
                    anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(6) }
                    height: parent.height - Theme.px(40)
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    source: model.surl || ""
                    Image {
                        anchors.centerIn: parent
                        visible: workCover.status !== Image.Ready
                        source: Theme.icon("image-x-generic")
                        sourceSize: Qt.size(Theme.px(48), Theme.px(48))
                    }
                }
                VdLabel {
                    anchors { left: parent.left; right: parent.right; top: workCover.bottom; margins: Theme.px(6) }
                    sizeKey: "font12"
                    colorKey: "mainText"
                    text: model.prompt || ""
                }
                MouseArea {
                    id: workMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    enabled: parent.ready
                    onClicked: page.openWork(model.gcid)
                }
            }
        }
        VdLabel {
            objectName: "personalWorksEmpty"
            anchors.centerIn: parent
            visible: workGrid.count === 0 || !page.mine
            text: Theme.tr("IDS_COMMUNITY_NO_WORKS", "No works yet")
            colorKey: "mainText"
            opacity: 0.6
        }
    }
}
