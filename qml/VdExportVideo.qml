import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "theme"

// Recording a show as a video: its size, file name and folder. Confirm starts the
// recorded show; the video is written when the show ends.
Rectangle {
    id: page
    objectName: "exportVideoDialog"
    readonly property string pageName: "VdExportVideo.qml"
    readonly property var resolutions: ["640*480", "1280*720", "1920*1080"]
    readonly property int smallestSide: 16
    readonly property int largestSide: 4096
    readonly property int answerYes: 0
    property string resolution: resolutions[1]

    color: Theme.color("primaryDialogMaskBgColor")

    function close() {
        appMainWindow.closeDialog(page.pageName, {"modal_result": "cancel"})
    }
    function warn(id, text) {
        appMainWindow.askMessage(Theme.tr("IDS_SETUP_MSG_TITLE", "Message"),
                                 Theme.tr(id, text), "OK", "WARNING", false, null)
    }
    function nameIsUsable(name) {
        return name !== "" && name !== "." && name !== ".." && !/[\/\\\x00-\x1f\x7f]/.test(name)
    }
    function sizeIsUsable(text) {
        var parts = text.split("*")
        if (parts.length !== 2)
            return false
        var w = parseInt(parts[0]), h = parseInt(parts[1])
        return w >= smallestSide && h >= smallestSide && w <= largestSide && h <= largestSide
    }
    function confirm() {
        var name = nameField.text.trim()
        var folder = folderField.text.trim()
        if (!sizeIsUsable(page.resolution)) {
            warn("IDS_EXPORT_VIDEO_BAD_SIZE", "Please choose a video size between 16 and 4096 pixels.")
            return
        }
        if (!nameIsUsable(name)) {
            warn("IDS_EXPORT_VIDEO_BAD_NAME", "Please enter a file name without / or \\.")
            return
        }
        if (folder === "" || !appMainWindow.checkFileExists(folder)) {
            warn("IDS_EXPORT_VIDEO_BAD_FOLDER", "Please choose an existing folder.")
            return
        }
        var file = name.toLowerCase().endsWith(".mp4") ? name : name + ".mp4"
        var target = folder.replace(/\/+$/, "") + "/" + file
        var request = {"resolution": page.resolution, "filename": name, "destDir": folder}
        if (!appMainWindow.checkFileExists(target)) {
            appMainWindow.videoExport(request)
            return
        }
        appMainWindow.askMessage(Theme.tr("IDS_SETUP_MSG_TITLE", "Message"),
                                 Theme.tr("IDS_EXPORT_VIDEO_REPLACE", "%1 exists already. Replace it?").arg(file),
                                 "YESNO", "WARNING", false, function(answer) {
                                     if (answer === answerYes)
                                         appMainWindow.videoExport(request)
                                 })
    }

    focus: true
    Keys.onEscapePressed: page.close()

    MouseArea { anchors.fill: parent }

    Rectangle {
        anchors.centerIn: parent
        width: Math.max(Theme.px(520), content.implicitWidth + Theme.px(40))
        height: content.implicitHeight + Theme.px(40)
        radius: Theme.px(6)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")

        ColumnLayout {
            id: content
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(20) }
            spacing: Theme.px(12)

            VdLabel {
                text: Theme.tr("IDS_EXPORT_VIDEO", "Record the show as a video")
                sizeKey: "font16"
                colorKey: "dialogTitle"
                font.bold: true
            }
            VdLabel {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: Theme.tr("IDS_EXPORT_VIDEO_HINT",
                                              "The show starts when you confirm; the video is written when it ends.")
                colorKey: "dialogText"
            }

            VdLabel {
                text: Theme.tr("IDS_EXPORT_VIDEO_SIZE", "Size")
                colorKey: "dialogText"
            }
            ButtonGroup { id: sizeGroup }
            RowLayout {
                spacing: Theme.px(8)
                Repeater {
                    model: page.resolutions
                    RadioButton {
                        objectName: "exportVideoSize" + modelData.split("*")[0]
                        ButtonGroup.group: sizeGroup
                        checked: page.resolution === modelData
                        onClicked: page.resolution = modelData
                        text: modelData.replace("*", " × ")
                        font.pixelSize: Theme.font("font13")
                    }
                }
            }

            GridLayout {
                columns: 3
                columnSpacing: Theme.px(8)
                rowSpacing: Theme.px(8)
                VdLabel {
                    text: Theme.tr("IDS_EXPORT_VIDEO_NAME", "File name")
                    colorKey: "dialogText"
                }
                TextField {
                    id: nameField
                    objectName: "exportVideoName"
                    Layout.fillWidth: true
                    Layout.columnSpan: 2
                    selectByMouse: true
                    font.pixelSize: Theme.font("font14")
                    text: Theme.tr("IDS_EXPORT_VIDEO_DEFAULT_NAME", "presentation")
                }
                VdLabel {
                    text: Theme.tr("IDS_EXPORT_VIDEO_FOLDER", "Folder")
                    colorKey: "dialogText"
                }
                TextField {
                    id: folderField
                    objectName: "exportVideoFolder"
                    Layout.fillWidth: true
                    selectByMouse: true
                    font.pixelSize: Theme.font("font14")
                    text: appMainWindow.curDirectory
                }
                VdTextButton {
                    objectName: "exportVideoBrowse"
                    text: Theme.tr("IDS_EDIT_BROWSE", "Browse")
                    onClicked: {
                        var chosen = appMainWindow.getExistingDirectory(folderField.text)
                        if (chosen !== "")
                            folderField.text = chosen
                    }
                }
            }

            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: Theme.px(10)
                VdTextButton {
                    objectName: "exportVideoCancel"
                    text: Theme.tr("IDS_BTN_CANCEL", "Cancel")
                    onClicked: page.close()
                }
                VdTextButton {
                    objectName: "exportVideoConfirm"
                    primary: true
                    text: Theme.tr("IDS_BTN_CONFIRM", "Confirm")
                    onClicked: page.confirm()
                }
            }
        }
    }
}
