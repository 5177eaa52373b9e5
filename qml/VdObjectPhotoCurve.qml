import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// Curves: one tone curve per channel; each change previews on the canvas.
VdEffectDialogFrame {
    id: page
    objectName: "photoCurvePage"
    panelName: "photoCurve"
    readonly property string pageName: "VdObjectPhotoCurve.qml"
    readonly property bool cmyk: appMainWindow.getDocColorSpace() === 1
    panelWidth: Theme.px(340)
    title: Theme.tr("IDS_IMAGE_CURVE", "Curves")

    onAccepted: advance.curve.doImageCurve("confirm", page.pageName)
    onRejected: advance.curve.doImageCurve("cancel", page.pageName)

    Column {
        width: parent.width
        spacing: Theme.px(8)
        ComboBox {
            objectName: "curveChannel"
            width: parent.width
            model: page.cmyk
                   ? [Theme.tr("IDS_EPS_MODEL_CMYK", "CMYK"), Theme.tr("IDS_MODEL_FILTER_CYAN", "Cyan"),
                      Theme.tr("IDS_COLOR_MAGENTA", "Magenta"), Theme.tr("IDS_COLOR_YELLOW", "Yellow"),
                      Theme.tr("IDS_MODEL_COLOR_BLACK", "Black")]
                   : [Theme.tr("IDS_LABEL_RGB", "RGB"), Theme.tr("IDS_MODEL_COLOR_RED", "R"),
                      Theme.tr("IDS_MODEL_COLOR_GREEN", "G"), Theme.tr("IDS_MODEL_COLOR_BLUE", "B")]
            onActivated: advance.curve.setRGBChannel(index)
        }
        VdObjectPhotoBrightnessAdvanceSetting {
            id: advance
        }
    }

    Connections {
        target: advance.curve
        function onCurveChanged(bDraging) {
            advance.curve.doImageCurve("preview", "")
        }
    }

    // The plot takes its size once the dialog is laid out.
    Component.onCompleted: Qt.callLater(advance.curve.init)
}
