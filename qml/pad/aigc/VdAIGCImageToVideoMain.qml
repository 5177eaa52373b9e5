import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "../../theme"

// Image to video: a reference picture, a style and a prompt become a short video made by
// the cloud service; the account's generations are listed beside the form.
Rectangle {
    id: page
    // Escape closes, as the close button does.
    focus: true
    Keys.onEscapePressed: appMainWindow.closeDialog(page.pageName)
    objectName: "aigcImageToVideoPage"
    readonly property string pageName: "./pad/aigc/VdAIGCImageToVideoMain.qml"
    readonly property string videoGroup: "gcmotionimg"
    // QMessageBox's Yes, as the platform's question box answers it.
    readonly property int answerYes: 0
    readonly property int expiredLogin: 12
    readonly property bool hasController: typeof AIGCController !== "undefined" && AIGCController !== null
    property string picture: ""
    property string styleEname: ""
    property string styleName: ""
    property bool starting: false

    color: Theme.color("rightToolBarItemBgColor")
    border.color: Theme.color("inputBorderColor")
    radius: Theme.px(8)

    function message(text) { appMainWindow.showMessageDialog(Theme.tr("IDS_SETUP_MSG_TITLE", "Message"), text, "ok", true) }

    function choosePicture() {
        var path = appMainWindow.getOpenFileForAddName()
        if (path !== "")
            page.picture = path
    }

    function start() {
        if (!page.hasController || page.picture === "" || page.starting)
            return
        if (!AIGCController.checkImageSizeValid(page.picture)) {
            page.message(Theme.tr("IDS_AIGC_VIDEO_SIZE_INVALID", "The picture must be 300 to 10000 pixels wide and high."))
            return
        }
        if (!AIGCController.checkImageRatioVaild(page.picture)) {
            appMainWindow.askMessage(Theme.tr("IDS_SETUP_MSG_TITLE", "Message"),
                                     Theme.tr("IDS_AIGC_VIDEO_RATIO_CROP", "The picture is too wide or too tall for a video. Crop it to fit?"),
                                     "YESNO", "QUESTION", false, function(answer) {
                if (answer !== page.answerYes)
                    return
                AIGCController.imageCrop(page.picture, page, function(cropped) {
                    if (cropped === "")
                        page.message(Theme.tr("IDS_AIGC_VIDEO_CROP_FAILED", "The picture could not be cropped."))
                    else
                        page.send(cropped)
                })
            })
            return
        }
        page.send(page.picture)
    }

    function send(path) {
        var jpeg = padController.convertToFormat(path, "jpg")
        if (jpeg === "") {
            page.message(Theme.tr("IDS_AIGC_VIDEO_PICTURE_UNREADABLE", "The picture could not be read."))
            return
        }
        page.starting = true
        AIGCController.doStartAIGCImageToVideo({"type": page.videoGroup, "style": page.styleEname,
                                                   "prompt": promptField.text, "file": jpeg}, page, function(reply) {
            page.starting = false
            var code = typeof reply === "object" ? reply.code : -1
            if (code === 0) {
                records.reload()
                return
            }
            if (code === page.expiredLogin)
                return
            var text = typeof reply === "object" ? (reply.result || reply.message || "") : ""
            page.message(text !== "" ? text : Theme.tr("IDS_TEXT_NETWORK_ERROR", "Network error, please try again!"))
        })
    }

    Connections {
        target: page.hasController ? AIGCController : null
        function onNotifyCurStyleChanged(aiType, styleEname, styleName, styleImageUrl) {
            if (aiType !== page.videoGroup)
                return
            page.styleEname = styleEname
            page.styleName = styleName
        }
    }

    Component.onCompleted: {
        if (!page.hasController)
            return
        if (AIGCStyleModelImgVideo.length() === 0)
            AIGCController.doGetAIGCStyleList(page.videoGroup)
        records.reload()
    }

    VdLabel {
        id: title
        anchors { left: parent.left; top: parent.top; margins: Theme.px(16) }
        sizeKey: "font16"
        colorKey: "mainText"
        font.bold: true
        text: Theme.tr("IDS_AI_IMAGE_TO_VIDEO", "Image to video")
    }
    VdIconButton {
        objectName: "aigcVideoClose"
        anchors { right: parent.right; top: parent.top; margins: Theme.px(8) }
        iconName: "window-close"
        onClicked: appMainWindow.closeDialog(page.pageName)
    }

    ColumnLayout {
        id: form
        anchors { left: parent.left; top: title.bottom; bottom: parent.bottom; margins: Theme.px(16) }
        width: Theme.px(340)
        spacing: Theme.px(8)

        VdLabel { text: Theme.tr("IDS_AIGC_REFERENCE_PICTURE", "Reference picture"); colorKey: "mainText" }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: Theme.px(150)
            color: Theme.color("btnDefaultNormal")
            radius: Theme.px(4)
            Image {
                objectName: "aigcVideoPicturePreview"
                anchors.fill: parent
                anchors.margins: Theme.px(4)
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                source: page.picture !== "" ? appMainWindow.toFileUrl(page.picture) : ""
            }
            VdIconButton {
                objectName: "aigcVideoChoosePicture"
                anchors.centerIn: parent
                visible: page.picture === ""
                iconName: "document-open"
                text: Theme.tr("IDS_BTN_CHOOSE_PICTURE", "Choose…")
                onClicked: page.choosePicture()
            }
            MouseArea {
                anchors.fill: parent
                enabled: page.picture !== ""
                onClicked: page.choosePicture()
            }
        }

        VdLabel { text: Theme.tr("IDS_LABEL_STYLE", "Style") + (page.styleName !== "" ? ": " + page.styleName : ""); colorKey: "mainText" }
        Flickable {
            Layout.fillWidth: true
            Layout.preferredHeight: Theme.px(110)
            clip: true
            contentHeight: styles.implicitHeight
            Flow {
                id: styles
                objectName: "aigcVideoStyles"
                width: parent.width
                spacing: Theme.px(6)
                Repeater {
                    model: typeof AIGCStyleModelImgVideo !== "undefined" ? AIGCStyleModelImgVideo : null
                    delegate: Repeater {
                        model: list
                        delegate: Rectangle {
                            objectName: "aigcVideoStyle_" + (modelData.ename || "")
                            width: Theme.px(76)
                            height: Theme.px(48)
                            radius: Theme.px(4)
                            color: page.styleEname === modelData.ename ? Theme.color("primarySelectedColor")
                                                                       : Theme.color("btnDefaultNormal")
                            Image {
                                anchors.fill: parent
                                anchors.margins: Theme.px(3)
                                fillMode: Image.PreserveAspectCrop
                                asynchronous: true
                                opacity: 0.6
                                source: modelData.url || ""
                            }
                            VdLabel {
                                anchors.centerIn: parent
                                width: parent.width - Theme.px(6)
                                horizontalAlignment: Text.AlignHCenter
                                sizeKey: "font12"
                                colorKey: "mainText"
                                text: modelData.name || modelData.ename || ""
                            }
                            MouseArea {
                                anchors.fill: parent
                                onClicked: AIGCController.notifyCurStyleChanged(page.videoGroup, modelData.ename || "",
                                                                                modelData.name || "", modelData.url || "")
                            }
                        }
                    }
                }
            }
        }

        VdLabel { text: Theme.tr("IDS_LABEL_PROMPT", "Prompt"); colorKey: "mainText" }
        TextArea {
            id: promptField
            objectName: "aigcVideoPrompt"
            Layout.fillWidth: true
            Layout.preferredHeight: Theme.px(80)
            wrapMode: TextEdit.Wrap
            selectByMouse: true
            placeholderText: Theme.tr("IDS_AIGC_VIDEO_PROMPT_HINT", "What happens in the video")
            font.pixelSize: Theme.font("font13")
            color: Theme.color("mainText")
            background: Rectangle { color: Theme.color("btnDefaultNormal"); radius: Theme.px(4) }
        }
        VdTextButton {
            objectName: "aigcVideoStart"
            Layout.fillWidth: true
            primary: true
            enabled: page.hasController && page.picture !== "" && page.styleEname !== "" && !page.starting
            opacity: enabled ? 1.0 : 0.4
            text: Theme.tr("IDS_AIGC_VIDEO_START", "Start")
            onClicked: page.start()
        }
        Item { Layout.fillHeight: true }
    }

    VdAIGCImageToVideoRecordsGrid {
        id: records
        anchors { left: form.right; right: parent.right; top: title.bottom; bottom: parent.bottom; margins: Theme.px(16) }
    }
}
