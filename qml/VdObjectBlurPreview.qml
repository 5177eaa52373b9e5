import QtQuick 2.15
import QtGraphicalEffects 1.15
import "theme"
import "theme/PageString.js" as PageString

// A look at the selected picture blurred, before a blur is chosen: the picture at its own
// proportions with a strength to try. Nothing of the document changes; closing it gives the
// window its keyboard shortcuts back.
Rectangle {
    id: page
    objectName: "blurPreviewPage"
    readonly property string pageName: "VdObjectBlurPreview.qml"
    property string effectId: ""
    property int imageWidth: 0
    property int imageHeight: 0
    // The window's picture is read once the page knows what it shows.
    property string source: ""

    color: Theme.color("primaryDialogMaskBgColor")

    function close() { appMainWindow.closeDialog(page.pageName) }

    Connections {
        target: appMainWindow
        function onSettingPageChanged(pageData) {
            if (!PageString.isFor(pageData, page.pageName))
                return
            page.effectId = PageString.value(pageData, "eid")
            page.imageWidth = parseInt(PageString.value(pageData, "imgWidth")) || 0
            page.imageHeight = parseInt(PageString.value(pageData, "imgHeight")) || 0
            page.source = "image://CodeImg/original?eid=" + page.effectId + "&w=" + page.imageWidth
                    + "&h=" + page.imageHeight
        }
    }

    focus: true
    Keys.onEscapePressed: page.close()
    Keys.onReturnPressed: page.close()
    Keys.onEnterPressed: page.close()
    // The window below takes no clicks while the preview is up.
    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; onWheel: wheel.accepted = true }

    Rectangle {
        id: panel
        objectName: "blurPreviewPanel"
        anchors.centerIn: parent
        width: Math.min(page.width - Theme.px(80), Theme.px(900))
        height: Math.min(page.height - Theme.px(80), Theme.px(680))
        radius: Theme.px(6)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")

        VdLabel {
            id: title
            anchors { left: parent.left; top: parent.top; margins: Theme.px(16) }
            text: Theme.tr("IDS_BLUR_PREVIEW", "Blur preview")
            sizeKey: "font16"
            colorKey: "dialogTitle"
        }
        VdIconButton {
            objectName: "blurPreviewClose"
            anchors { right: parent.right; top: parent.top; margins: Theme.px(6) }
            iconName: "dialog-close"
            tip: Theme.tr("IDS_BTN_CLOSE", "Close")
            onClicked: page.close()
        }

        Item {
            id: stage
            anchors { left: parent.left; right: parent.right; top: title.bottom; bottom: strength.top
                      margins: Theme.px(16) }
            clip: true

            Image {
                id: picture
                objectName: "blurPreviewPicture"
                anchors.centerIn: parent
                // The picture's own proportions, fitted into the stage.
                readonly property real aspect: page.imageWidth > 0 && page.imageHeight > 0
                                               ? page.imageWidth / page.imageHeight : 1
                width: Math.min(stage.width, stage.height * aspect)
                height: width / aspect
                source: page.source
                fillMode: Image.PreserveAspectFit
                cache: false
                visible: false
            }
            GaussianBlur {
                objectName: "blurPreviewBlur"
                anchors.fill: picture
                source: picture
                radius: strength.value
                samples: Math.min(64, Math.round(strength.value) * 2 + 1)
            }
        }

        VdEffectSlider {
            id: strength
            objectName: "blurPreviewStrength"
            anchors { left: parent.left; bottom: footer.top; margins: Theme.px(16) }
            width: Theme.px(320)
            label: Theme.tr("IDS_BLUR_STRENGTH", "Strength")
            from: 0
            to: 32
            stepSize: 1
            value: 8
        }

        Item {
            id: footer
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: Theme.px(16) }
            height: closeButton.height

            VdLabel {
                objectName: "blurPreviewSize"
                anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                text: page.imageWidth + " × " + page.imageHeight + " " + Theme.tr("IDS_LABEL_PIXEL", "pixel")
                sizeKey: "font12"
                colorKey: "dialogText"
            }
            VdTextButton {
                id: closeButton
                objectName: "blurPreviewDone"
                anchors.right: parent.right
                primary: true
                text: Theme.tr("IDS_BTN_CLOSE", "Close")
                onClicked: page.close()
            }
        }
    }
}
