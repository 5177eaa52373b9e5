import QtQuick 2.15
import "theme"

// Frosted glass: scatters the pixels of the selected picture; the dialog closes itself.
VdEffectDialogFrame {
    id: page
    objectName: "frostedGlassPage"
    panelName: "frostedGlass"
    readonly property string pageName: "VdObjectFrostedGlass.qml"
    title: Theme.tr("IDS_EFFECT_FROSTED_GLASS", "Frosted glass")

    function finish(action) {
        appMainWindow.doImageEffectForSpreadImage(Math.round(amount.value), action)
        appMainWindow.closeDialog(page.pageName)
    }

    onAccepted: finish("confirm")
    onRejected: finish("cancel")

    VdEffectSlider {
        id: amount
        objectName: "frostedGlassAmount"
        width: parent.width
        label: Theme.tr("IDS_EFFECT_SPREAD", "Amount")
        from: 1; to: 20; value: 5
        onReleased: appMainWindow.doImageEffectForSpreadImage(Math.round(value), "preview")
    }
}
