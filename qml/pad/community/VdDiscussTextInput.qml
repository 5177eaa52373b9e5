import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "../../theme"
import "../../theme/PageString.js" as PageString

// A comment with a picture on a work (page data "gcid=", and "parentid=" for a reply): the
// text, a JPG picked from the disk, then the picture goes to cloud storage, the service
// checks its address and the comment is posted. The comment list of the work takes the
// new comment from the page string it is handed.
Rectangle {
    id: page
    objectName: "discussTextInput"
    readonly property string pageName: "./pad/community/VdDiscussTextInput.qml"
    readonly property string listPage: "./pad/community/VdDiscussListPage.qml"
    readonly property string pickedMarker: "&imageFilePath="
    property string gcid: ""
    property string parentid: "0"
    property string imagePath: ""
    // "", "uploading", "checking" or "saving".
    property string step: ""
    property string notice: ""
    readonly property bool busy: step !== ""

    color: Theme.color("primaryDialogMaskBgColor")

    function close() { appMainWindow.closeDialog(page.pageName, {}) }
    function failed() {
        page.step = ""
        page.notice = Theme.tr("IDS_COMMUNITY_POST_FAILED", "The comment could not be posted.")
    }
    function post() {
        if (page.busy || input.text.trim() === "")
            return
        page.notice = ""
        if (page.imagePath === "") {
            page.save("")
            return
        }
        page.step = "uploading"
        var dot = page.imagePath.lastIndexOf(".")
        platformAPI.uploadPublishedPict(dot >= 0 ? page.imagePath.substring(dot + 1) : "", page.imagePath)
    }
    function check(url) {
        page.step = "checking"
        communityController.checkfileurl(url, page, function(reply) {
            if (typeof reply === "object" && reply.code === 0) {
                page.save(url)
            } else if (typeof reply === "object" && reply.code === 481) {
                page.step = ""
                page.notice = reply.result || ""
            } else {
                page.failed()
            }
        })
    }
    function save(url) {
        page.step = "saving"
        communityController.saveDiscuss(page.gcid, page.parentid, input.text.trim(), url, page, function(reply) {
            if (typeof reply !== "object" || reply.code !== 0 || !reply.data) {
                page.failed()
                return
            }
            page.step = ""
            appMainWindow.settingPageChanged("pageName=" + page.listPage + "&gcid=" + encodeURIComponent(page.gcid)
                                             + "&parentid=" + encodeURIComponent(page.parentid)
                                             + "&posted=" + encodeURIComponent(JSON.stringify(reply.data)))
            page.close()
        })
    }

    Connections {
        target: appMainWindow
        function onSettingPageChanged(pageData) {
            if (!PageString.isFor(pageData, page.pageName))
                return
            // The picker hands the picked file over in a string of its own.
            if (pageData.indexOf(page.pickedMarker) >= 0) {
                page.imagePath = PageString.value(pageData, "imageFilePath")
                page.notice = ""
                return
            }
            page.gcid = PageString.value(pageData, "gcid")
            page.parentid = PageString.value(pageData, "parentid") || "0"
            page.imagePath = ""
            page.notice = ""
            page.step = ""
            input.text = ""
            input.forceActiveFocus()
        }
    }
    Connections {
        target: padController
        function onNotifyCommunityPhotoUploadComplete(key, remoteUrl, success) {
            if (page.step !== "uploading")
                return
            if (success && remoteUrl !== "")
                page.check(remoteUrl)
            else
                page.failed()
        }
    }

    focus: true
    Keys.onEscapePressed: page.close()
    // Clicks beside the panel stay here: the page is modal.
    MouseArea { anchors.fill: parent }

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(page.width - Theme.px(40), Theme.px(520))
        height: content.implicitHeight + Theme.px(40)
        radius: Theme.px(8)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")

        ColumnLayout {
            id: content
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(20) }
            spacing: Theme.px(12)

            VdLabel {
                text: page.parentid === "0" ? Theme.tr("IDS_COMMUNITY_WRITE_COMMENT", "Write a comment…")
                                            : Theme.tr("IDS_COMMUNITY_WRITE_REPLY", "Write a reply…")
                sizeKey: "font16"
                colorKey: "dialogTitle"
                font.bold: true
            }
            TextArea {
                id: input
                objectName: "discussTextInputText"
                Layout.fillWidth: true
                Layout.preferredHeight: Theme.px(90)
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                enabled: !page.busy
                font.pixelSize: Theme.font("font14")
                color: Theme.color("dialogText")
                background: Rectangle {
                    radius: Theme.px(4)
                    color: Theme.color("darkBg")
                    border.color: input.activeFocus ? Theme.color("primarySelectedColor") : Theme.color("inputBorderColor")
                }
            }
            RowLayout {
                spacing: Theme.px(10)
                Rectangle {
                    Layout.preferredWidth: Theme.px(120)
                    Layout.preferredHeight: Theme.px(90)
                    radius: Theme.px(4)
                    color: Theme.color("darkBg")
                    border.color: Theme.color("mainBd")
                    Image {
                        objectName: "discussTextInputPicture"
                        anchors { fill: parent; margins: Theme.px(4) }
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                        source: page.imagePath !== "" ? appMainWindow.toFileUrl(page.imagePath) : ""
                    }
                    Image {
                        anchors.centerIn: parent
                        visible: page.imagePath === ""
                        source: Theme.icon("insert-image")
                        sourceSize: Qt.size(Theme.px(32), Theme.px(32))
                        opacity: 0.6
                    }
                }
                ColumnLayout {
                    spacing: Theme.px(8)
                    VdTextButton {
                        objectName: "discussTextInputPick"
                        enabled: !page.busy
                        opacity: enabled ? 1 : 0.5
                        text: page.imagePath === "" ? Theme.tr("IDS_COMMUNITY_ADD_PICTURE", "Add a picture")
                                                    : Theme.tr("IDS_COMMUNITY_CHANGE_PICTURE", "Another picture")
                        onClicked: platformAPI.openImagePicker("discssTextInput", "")
                    }
                    VdTextButton {
                        objectName: "discussTextInputDrop"
                        visible: page.imagePath !== ""
                        enabled: !page.busy
                        opacity: enabled ? 1 : 0.5
                        text: Theme.tr("IDS_COMMUNITY_REMOVE_PICTURE", "No picture")
                        onClicked: page.imagePath = ""
                    }
                }
            }
            RowLayout {
                visible: page.busy || page.notice !== ""
                spacing: Theme.px(8)
                BusyIndicator {
                    Layout.preferredWidth: Theme.px(24)
                    Layout.preferredHeight: Theme.px(24)
                    visible: page.busy
                    running: page.busy
                }
                VdLabel {
                    objectName: "discussTextInputNotice"
                    Layout.fillWidth: true
                    colorKey: "dialogText"
                    wrapMode: Text.WordWrap
                    text: page.busy ? Theme.tr("IDS_COMMUNITY_POSTING", "Posting…") : page.notice
                }
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: Theme.px(12)
                VdTextButton {
                    objectName: "discussTextInputCancel"
                    text: Theme.tr("IDS_BTN_CANCEL", "Cancel")
                    onClicked: page.close()
                }
                VdTextButton {
                    objectName: "discussTextInputPost"
                    primary: true
                    enabled: !page.busy && input.text.trim() !== ""
                    opacity: enabled ? 1 : 0.5
                    text: Theme.tr("IDS_COMMUNITY_POST", "Post")
                    onClicked: page.post()
                }
            }
        }
    }
}
