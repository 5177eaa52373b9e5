import QtQuick 2.15
import "theme"

// The AI painting tab: from a prompt, from a picture, and the image-to-video page.
Item {
    id: panel
    objectName: "aiPaintingPanel"
    // "TxtMakePicKey" shows the text page, "PicMakePicKey" the picture page.
    property string aiType: "TxtMakePicKey"
    readonly property string videoPage: "./pad/aigc/VdAIGCImageToVideoMain.qml"

    function openVideoPage() {
        var r = Theme.ratio
        var w = Math.round(1100 * r)
        var h = Math.round(720 * r)
        appMainWindow.showDialog(panel.videoPage, "", false, Math.round((appSetting.getScreenWidth() - w) / 2),
                                 Math.round((appSetting.getScreenHeight() - h) / 2), w, h, true)
    }

    Connections {
        target: appMainWindow
        function onNotifyToAigcPage(strAiType) {
            if (strAiType === "")
                return
            panel.aiType = strAiType
            if (strAiType === "PicMakePicKey")
                picPage.openWith(strAiType)
        }
    }

    Flow {
        id: kinds
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: Theme.px(6)
        spacing: Theme.px(4)
        VdIconButton {
            objectName: "aiKindText"
            iconName: "draw-brush"
            text: Theme.tr("IDS_AI_TEXT_TO_PICTURE", "Text")
            checked: panel.aiType !== "PicMakePicKey"
            onClicked: appMainWindow.toAddObjctAigcPage("TxtMakePicKey")
        }
        VdIconButton {
            objectName: "aiKindPicture"
            iconName: "insert-image"
            text: Theme.tr("IDS_AI_PICTURE_TO_PICTURE", "Picture")
            checked: panel.aiType === "PicMakePicKey"
            onClicked: appMainWindow.toAddObjctAigcPage("PicMakePicKey")
        }
        VdIconButton {
            objectName: "aiKindVideo"
            iconName: "media-record"
            text: Theme.tr("IDS_AI_TO_VIDEO", "Video")
            tip: Theme.tr("IDS_AI_IMAGE_TO_VIDEO", "Image to video")
            onClicked: panel.openVideoPage()
        }
    }

    VdAddTxtMakePicParameter {
        anchors.fill: parent
        anchors.topMargin: kinds.height + Theme.px(8)
        visible: panel.aiType !== "PicMakePicKey"
    }
    VdAddPicMakePicParameter {
        id: picPage
        anchors.fill: parent
        anchors.topMargin: kinds.height + Theme.px(8)
        visible: panel.aiType === "PicMakePicKey"
    }
}
