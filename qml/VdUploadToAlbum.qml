import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "theme"
import "theme/PageString.js" as PageString

// Uploading the page's picture into one of the user's online albums, under a title.
Rectangle {
    id: page
    objectName: "uploadToAlbumDialog"
    readonly property string pageName: "VdUploadToAlbum.qml"
    property string picResource: ""
    property string picturePath: ""
    property bool waiting: false
    property string message: ""

    color: Theme.color("primaryDialogMaskBgColor")

    function close() {
        appMainWindow.closeDialog(page.pageName, {})
    }

    function upload() {
        page.message = ""
        var albumId = parseInt(albumField.text, 10)
        if (isNaN(albumId) || albumId < 0) {
            page.message = Theme.tr("IDS_UPLOAD_ALBUM_NUMBER", "Enter the number of an album.")
            return
        }
        if (!appSetting.getUserLogon()) {
            page.message = Theme.tr("IDS_UPLOAD_SIGN_IN", "Sign in to upload a picture.")
            return
        }
        page.waiting = true
        appMainWindow.uploadToAlbum(page.picturePath, titleField.text, albumId)
    }

    function showReply(replyText) {
        page.waiting = false
        var reply = null
        try {
            reply = JSON.parse(replyText)
        } catch (e) {
            reply = null
        }
        page.message = reply && reply.code === 0
            ? Theme.tr("IDS_UPLOAD_DONE", "The picture is in the album.")
            : Theme.tr("IDS_UPLOAD_FAILED", "The picture could not be uploaded. Please try again.")
    }

    Connections {
        target: appMainWindow
        function onSettingPageChanged(pageData) {
            if (!PageString.isFor(pageData, page.pageName))
                return
            page.picResource = PageString.value(pageData, "picResource")
            page.picturePath = ""
            page.message = ""
            page.waiting = false
            if (page.picResource === "edit")
                appMainWindow.saveFileForShare()
        }
        function onNotifyShareImgSaved(filePath) {
            page.picturePath = filePath
        }
        function onHttpPostEnd(apiType, strReply) {
            if (apiType === "uploadToAlbum" && page.waiting)
                page.showReply(strReply)
        }
    }

    focus: true
    Keys.onEscapePressed: page.close()

    // Clicks beside the panel stay here: the dialog is modal.
    MouseArea { anchors.fill: parent }

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(page.width - Theme.px(40), Theme.px(560))
        height: content.implicitHeight + Theme.px(40)
        radius: Theme.px(6)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")

        ColumnLayout {
            id: content
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(20) }
            spacing: Theme.px(12)

            VdLabel {
                text: Theme.tr("IDS_UPLOAD_TITLE", "Upload to album")
                sizeKey: "font16"
                colorKey: "dialogTitle"
                font.bold: true
            }
            Rectangle {
                Layout.fillWidth: true
                Layout.preferredHeight: Theme.px(260)
                color: Theme.color("darkBg")
                Image {
                    objectName: "uploadPicture"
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
            GridLayout {
                columns: 2
                columnSpacing: Theme.px(8)
                rowSpacing: Theme.px(8)
                VdLabel { text: Theme.tr("IDS_UPLOAD_ALBUM", "Album number"); colorKey: "dialogText" }
                TextField {
                    id: albumField
                    objectName: "uploadAlbumId"
                    Layout.fillWidth: true
                    selectByMouse: true
                    validator: IntValidator { bottom: 0 }
                    font.pixelSize: Theme.font("font13")
                }
                VdLabel { text: Theme.tr("IDS_UPLOAD_PHOTO_TITLE", "Title"); colorKey: "dialogText" }
                TextField {
                    id: titleField
                    objectName: "uploadPhotoTitle"
                    Layout.fillWidth: true
                    selectByMouse: true
                    maximumLength: 100
                    font.pixelSize: Theme.font("font13")
                }
            }
            VdLabel {
                objectName: "uploadMessage"
                Layout.fillWidth: true
                visible: text !== ""
                text: page.waiting ? Theme.tr("IDS_UPLOAD_WAITING", "Uploading…") : page.message
                colorKey: "dialogText"
                wrapMode: Text.WordWrap
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: Theme.px(12)
                VdTextButton {
                    objectName: "uploadCancel"
                    text: Theme.tr("IDS_BTN_CLOSE", "Close")
                    onClicked: page.close()
                }
                VdTextButton {
                    objectName: "uploadConfirm"
                    primary: true
                    enabled: page.picturePath !== "" && !page.waiting && albumField.text !== ""
                    opacity: enabled ? 1 : 0.5
                    text: Theme.tr("IDS_UPLOAD", "Upload")
                    onClicked: page.upload()
                }
            }
        }
    }
}
