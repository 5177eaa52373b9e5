import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// Binarisation: pixels darker than the threshold take the first colour, the others the
// second; the threshold starts at the picture's automatic one.
VdEffectDialogFrame {
    id: page
    objectName: "binarizationPage"
    panelName: "binarization"
    readonly property string pageName: "VdBinarizationSetting.qml"
    title: Theme.tr("IDS_IMAGE_BINARIZATION", "Threshold")

    property string colour0: "red"
    property string colour1: "transparent"

    function params(action) {
        return {"doFlag": action, "threshold": Math.round(threshold.value), "enable_blur": blur.checked ? 1 : 0,
                "outputcolor0": page.colour0, "outputcolor1": page.colour1}
    }
    function reset() {
        var info = appMainWindow.colorInfo
        if (info.binarycolor0 && info.binarycolor0.color)
            page.colour0 = info.binarycolor0.color
        if (info.binarycolor1 && info.binarycolor1.color)
            page.colour1 = info.binarycolor1.color
        threshold.value = appMainWindow.getImageDivideValue()
    }
    function finish(action) {
        appMainWindow.doColorBinary(params(action))
        appMainWindow.closeDialog(page.pageName)
    }

    onAccepted: finish("confirm")
    onRejected: finish("cancel")
    Component.onCompleted: reset()

    Column {
        width: parent.width
        spacing: Theme.px(8)
        VdEffectSlider {
            id: threshold
            objectName: "binarizationThreshold"
            width: parent.width
            label: Theme.tr("IDS_IMAGE_THRESHOLD", "Threshold")
            from: 0; to: 255
            onReleased: appMainWindow.doColorBinary(page.params("preview"))
        }
        Row {
            spacing: Theme.px(12)
            Repeater {
                model: 2
                delegate: Rectangle {
                    objectName: "binarizationColour_" + index
                    width: Theme.px(40)
                    height: Theme.px(24)
                    border.color: Theme.color("dialogBd")
                    color: index === 0 ? page.colour0 : page.colour1
                }
            }
        }
        CheckBox {
            id: blur
            objectName: "binarizationBlur"
            text: Theme.tr("IDS_IMAGE_SMOOTH_EDGES", "Smooth edges")
            onToggled: appMainWindow.doColorBinary(page.params("preview"))
        }
        VdTextButton {
            objectName: "binarizationAuto"
            text: Theme.tr("IDS_BTN_AUTO", "Auto")
            onClicked: {
                appMainWindow.doAutoBinarization()
                appMainWindow.closeDialog(page.pageName)
            }
        }
    }
}
