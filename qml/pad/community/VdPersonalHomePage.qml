import QtQuick 2.15
import "../../theme"
import "../../theme/PageString.js" as PageString

// A user's personal page (page data "userID="): avatar, name and, for another user,
// follow or un-follow. One's own page shows the signed-in profile. The works list comes
// with the AI creation pages; until then it is empty.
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

    Row {
        id: profile
        anchors { left: parent.left; top: back.bottom; leftMargin: Theme.px(40); topMargin: Theme.px(12) }
        spacing: Theme.px(20)
        Image {
            objectName: "personalAvatar"
            width: Theme.px(96)
            height: width
            source: page.headimgurl
            fillMode: Image.PreserveAspectCrop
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
        VdLabel {
            objectName: "personalWorksEmpty"
            anchors.centerIn: parent
            text: Theme.tr("IDS_COMMUNITY_NO_WORKS", "No works yet")
            colorKey: "mainText"
            opacity: 0.6
        }
    }
}
