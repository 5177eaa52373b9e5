import QtQuick 2.15
import "theme"

// Brightness and contrast of the selected picture: the sliders preview on the canvas,
// OK makes it one undo step, Cancel shows the picture as it was.
VdEffectDialogFrame {
    id: page
    objectName: "photoBrightnessPage"
    panelName: "photoBrightness"
    readonly property string pageName: "VdObjectPhotoBrightness.qml"
    title: Theme.tr("IDS_IMAGE_BRIGHTNESS_CONTRAST", "Brightness / Contrast")

    function send(action) {
        appMainWindow.doImageBrightnessAndContrast(Math.round(brightness.value), 1 + contrast.value / 127.0,
                                                   action, page.pageName)
    }

    onAccepted: send("confirm")
    onRejected: send("cancel")

    Column {
        width: parent.width
        spacing: Theme.px(8)
        VdEffectSlider {
            id: brightness
            objectName: "brightness"
            width: parent.width
            label: Theme.tr("IDS_IMAGE_BRIGHTNESS", "Brightness")
            from: -127; to: 127; value: 0
            onMoved: page.send("preview")
        }
        VdEffectSlider {
            id: contrast
            objectName: "contrast"
            width: parent.width
            label: Theme.tr("IDS_IMAGE_CONTRAST", "Contrast")
            from: -127; to: 127; value: 0
            onMoved: page.send("preview")
        }
        VdTextButton {
            objectName: "photoBrightnessAuto"
            text: Theme.tr("IDS_BTN_AUTO", "Auto")
            onClicked: {
                var values = appMainWindow.getAutoBrightContrastValue()
                if (values.contrast === undefined)
                    return
                contrast.value = values.contrast * 127 - 127
                brightness.value = values.bright * 127
                page.send("preview")
            }
        }
    }
}
