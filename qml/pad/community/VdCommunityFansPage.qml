import QtQuick 2.15
import "../../theme"
import "../../theme/PageString.js" as PageString

// A followed user's card (page data "userID=", "nickname=", "headimgurl=", "isfollow="),
// opened from an author row, with its follow button.
Rectangle {
    id: page
    objectName: "communityFansPage"
    readonly property string pageName: "./pad/community/VdCommunityFansPage.qml"
    property string userID: ""
    property string nickname: ""
    property string headimgurl: ""
    property bool isfollow: false
    property bool busy: false
    readonly property bool mine: appSetting && userID === String(appSetting.getUserId())
    color: Theme.color("primaryDialogMaskBgColor")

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
            if (!PageString.isFor(pageData, page.pageName))
                return
            page.userID = PageString.value(pageData, "userID")
            page.nickname = PageString.value(pageData, "nickname")
            page.headimgurl = PageString.value(pageData, "headimgurl")
            page.isfollow = PageString.value(pageData, "isfollow") === "1"
        }
    }

    focus: true
    Keys.onEscapePressed: close()
    MouseArea { anchors.fill: parent; onClicked: page.close() }

    Rectangle {
        anchors.centerIn: parent
        width: Theme.px(360)
        height: card.implicitHeight + Theme.px(40)
        radius: Theme.px(10)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")
        MouseArea { anchors.fill: parent }

        Column {
            id: card
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(20) }
            spacing: Theme.px(12)
            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Theme.px(88)
                height: width
                source: page.headimgurl
                fillMode: Image.PreserveAspectCrop
            }
            VdLabel {
                objectName: "fansName"
                anchors.horizontalCenter: parent.horizontalCenter
                text: page.nickname
                sizeKey: "font16"
                colorKey: "dialogTitle"
                font.bold: true
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: Theme.px(10)
                VdTextButton {
                    objectName: "fansFollow"
                    visible: !page.mine && page.userID !== ""
                    primary: !page.isfollow
                    text: page.isfollow ? Theme.tr("IDS_COMMUNITY_UNFOLLOW", "Following")
                                        : Theme.tr("IDS_COMMUNITY_FOLLOW", "Follow")
                    onClicked: page.toggleFollow()
                }
                VdTextButton {
                    objectName: "fansHome"
                    text: Theme.tr("IDS_COMMUNITY_HOME", "Home page")
                    onClicked: appMainWindow.showDialog("./pad/community/VdPersonalHomePage.qml",
                                                        "userID=" + encodeURIComponent(page.userID)
                                                        + "&nickname=" + encodeURIComponent(page.nickname)
                                                        + "&headimgurl=" + encodeURIComponent(page.headimgurl)
                                                        + "&isfollow=" + (page.isfollow ? 1 : 0),
                                                        false, 0, 0, page.width, page.height, true)
                }
            }
        }
    }
}
