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
    title: appTranslator.getString("IDS_IMAGE_CURVE", "Curves")

    onAccepted: advance.curve.doImageCurve("confirm", page.pageName)
    onRejected: advance.curve.doImageCurve("cancel", page.pageName)

    Column {
        width: parent.width
        spacing: Theme.px(8)
        ComboBox {
            objectName: "curveChannel"
            width: parent.width
            model: page.cmyk
                   ? [appTranslator.getString("IDS_EPS_MODEL_CMYK", "CMYK"), appTranslator.getString("IDS_MODEL_FILTER_CYAN", "Cyan"),
                      appTranslator.getString("IDS_COLOR_MAGENTA", "Magenta"), appTranslator.getString("IDS_COLOR_YELLOW", "Yellow"),
                      appTranslator.getString("IDS_MODEL_COLOR_BLACK", "Black")]
                   : [appTranslator.getString("IDS_LABEL_RGB", "RGB"), appTranslator.getString("IDS_MODEL_COLOR_RED", "R"),
                      appTranslator.getString("IDS_MODEL_COLOR_GREEN", "G"), appTranslator.getString("IDS_MODEL_COLOR_BLUE", "B")]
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
