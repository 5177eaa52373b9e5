import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "theme"
import "theme/PageString.js" as PageString

// Sharing a picture through a link: the picture, how long the link stays valid, and the
// link with its access code once the service made it. Both share pages are this page in
// their own skin.
Rectangle {
    id: page
    objectName: "shareImageDialog"
    property string pageName: "VdShareImage.qml"
    property bool cute: false
    // The normal page renders the page picture itself; the cute page is handed it.
    property bool rendersItself: true
    property string picResource: ""
    property string picturePath: ""
    property bool waiting: false
    property string shareLink: ""
    property string password: ""
    property string message: ""
    readonly property var periods: [1, 7, 30]

    color: Theme.color("primaryDialogMaskBgColor")

    function close() {
        appMainWindow.closeDialog(page.pageName, {})
    }

    function share() {
        page.message = ""
        page.shareLink = ""
        page.password = ""
        if (!appMainWindow.createShareLink(page.picturePath, page.periods[validityBox.currentIndex])) {
            page.message = appSetting.getUserLogon()
                ? Theme.tr("IDS_SHARE_CANNOT_SEND", "This picture cannot be shared.")
                : Theme.tr("IDS_SHARE_SIGN_IN", "Sign in to share a picture.")
            return
        }
        page.waiting = true
    }

    function showReply(replyText) {
        page.waiting = false
        var reply = null
        try {
            reply = JSON.parse(replyText)
        } catch (e) {
            reply = null
        }
        var data = reply && reply.code === 0 ? reply.data : null
        if (!data || !data.shareLink) {
            page.message = Theme.tr("IDS_SHARE_FAILED", "The link could not be made. Please try again.")
            return
        }
        page.shareLink = data.shareLink
        page.password = data.password || ""
    }

    Connections {
        target: appMainWindow
        function onSettingPageChanged(pageData) {
            if (!PageString.isFor(pageData, page.pageName))
                return
            page.picResource = PageString.value(pageData, "picResource")
            page.picturePath = ""
            page.shareLink = ""
            page.message = ""
            if (page.picResource === "edit" && page.rendersItself)
                appMainWindow.saveFileForShare()
        }
        function onNotifyShareImgSaved(filePath) {
            page.picturePath = filePath
        }
        function onHttpPostEnd(apiType, strReply) {
            if (apiType === "createShareLink" && page.waiting)
                page.showReply(strReply)
        }
    }

    focus: true
    Keys.onEscapePressed: page.close()

    // Clicks beside the panel stay here: the dialog is modal.
    MouseArea { anchors.fill: parent }

    // The text the copy button puts on the clipboard.
    TextEdit {
        id: clipboardText
        visible: false
        text: page.shareLink + (page.password !== ""
              ? " " + Theme.tr("IDS_SHARE_PASSWORD", "Access code") + ": " + page.password : "")
    }

    Rectangle {
        id: panel
        anchors.centerIn: parent
        width: Math.min(page.width - Theme.px(40), Theme.px(560))
        height: content.implicitHeight + Theme.px(40)
        radius: page.cute ? Theme.px(18) : Theme.px(6)
        color: Theme.color("dialogBg")
        border.color: page.cute ? Theme.color("primarySelectedColor") : Theme.color("dialogBd")
        border.width: page.cute ? 2 : 1

        ColumnLayout {
            id: content
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(20) }
            spacing: Theme.px(12)

            VdLabel {
                text: Theme.tr("IDS_SHARE_TITLE", "Share")
                sizeKey: "font16"
                colorKey: "dialogTitle"
                font.bold: true
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: Theme.px(280)
                radius: page.cute ? Theme.px(12) : 0
                color: Theme.color("darkBg")
                Image {
                    id: picture
                    objectName: "sharePicture"
                    anchors.fill: parent
                    anchors.margins: Theme.px(8)
                    fillMode: Image.PreserveAspectFit
                    cache: false
                    source: page.picturePath !== "" ? appMainWindow.toFileUrl(page.picturePath) : ""
                }
                BusyIndicator {
                    anchors.centerIn: parent
                    running: page.picturePath === ""
                }
            }
            RowLayout {
                spacing: Theme.px(8)
                VdLabel { text: Theme.tr("IDS_SHARE_VALIDITY", "Link valid for"); colorKey: "dialogText" }
                ComboBox {
                    id: validityBox
                    objectName: "shareValidity"
                    Layout.fillWidth: true
                    model: [Theme.tr("IDS_SHARE_ONE_DAY", "1 day"),
                            Theme.tr("IDS_SHARE_SEVEN_DAYS", "7 days"),
                            Theme.tr("IDS_SHARE_THIRTY_DAYS", "30 days")]
                    currentIndex: 1
                    font.pixelSize: Theme.font("font13")
                }
            }
            RowLayout {
                visible: page.shareLink !== ""
                spacing: Theme.px(8)
                TextField {
                    objectName: "shareLink"
                    Layout.fillWidth: true
                    readOnly: true
                    selectByMouse: true
                    text: page.shareLink
                    font.pixelSize: Theme.font("font13")
                }
                VdLabel {
                    objectName: "sharePassword"
                    text: Theme.tr("IDS_SHARE_PASSWORD", "Access code") + ": " + page.password
                    colorKey: "dialogText"
                    visible: page.password !== ""
                }
                VdTextButton {
                    objectName: "shareCopy"
                    text: Theme.tr("IDS_SHARE_COPY", "Copy")
                    onClicked: {
                        clipboardText.selectAll()
                        clipboardText.copy()
                    }
                }
            }
            VdLabel {
                objectName: "shareMessage"
                Layout.fillWidth: true
                visible: text !== ""
                text: page.waiting ? Theme.tr("IDS_SHARE_WAITING", "Making the link…") : page.message
                colorKey: "dialogText"
                wrapMode: Text.WordWrap
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: Theme.px(12)
                VdTextButton {
                    objectName: "shareCancel"
                    text: Theme.tr("IDS_BTN_CLOSE", "Close")
                    onClicked: page.close()
                }
                VdTextButton {
                    objectName: "shareConfirm"
                    primary: true
                    enabled: page.picturePath !== "" && !page.waiting
                    opacity: enabled ? 1 : 0.5
                    text: Theme.tr("IDS_SHARE_SHARE", "Share")
                    onClicked: page.share()
                }
            }
        }
    }
}
