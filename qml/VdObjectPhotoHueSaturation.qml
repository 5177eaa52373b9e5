import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// Hue, saturation and lightness of the whole picture, or a colourise of it.
VdEffectDialogFrame {
    id: page
    objectName: "photoHueSaturationPage"
    panelName: "photoHueSaturation"
    readonly property string pageName: "VdObjectPhotoHueSaturation.qml"
    title: Theme.tr("IDS_IMAGE_HUE_SATURATION", "Hue / Saturation")

    // One row covering every hue: all range bounds 0.
    function send(action) {
        appMainWindow.doImageHSLAdjust([0], [0], [0], [0], [Math.round(hue.value)], [Math.round(saturation.value)],
                                       [Math.round(lightness.value)], colorize.checked, action, page.pageName)
    }

    onAccepted: send("confirm")
    onRejected: send("cancel")

    Column {
        width: parent.width
        spacing: Theme.px(8)
        VdEffectSlider {
            id: hue
            objectName: "hue"
            width: parent.width
            label: Theme.tr("IDS_IMAGE_HUE", "Hue")
            from: colorize.checked ? 0 : -180; to: colorize.checked ? 360 : 180; value: 0
            onReleased: page.send("preview")
        }
        VdEffectSlider {
            id: saturation
            objectName: "saturation"
            width: parent.width
            label: Theme.tr("IDS_IMAGE_SATURATION", "Saturation")
            from: -100; to: 100; value: 0
            onReleased: page.send("preview")
        }
        VdEffectSlider {
            id: lightness
            objectName: "lightness"
            width: parent.width
            label: Theme.tr("IDS_IMAGE_LIGHTNESS", "Lightness")
            from: -100; to: 100; value: 0
            onReleased: page.send("preview")
        }
        CheckBox {
            id: colorize
            objectName: "hueColorize"
            text: Theme.tr("IDS_IMAGE_COLORIZE", "Colorize")
            onToggled: page.send("preview")
        }
    }
}
