import QtQuick 2.15
import QtQuick.Controls 2.15
import "../theme"
import ".."

// The advanced settings of the brush or eraser preset in use: each change goes to the
// painter at once and is kept for that preset.
VdEffectDialogFrame {
    id: page
    objectName: "brushAdvancePage"
    panelName: "brushAdvance"
    readonly property string pageName: "./pad/VdBrushAdvanceSettingDialogPC.qml"
    readonly property bool erase: appMainWindow.eraseMode
    title: Theme.tr("IDS_LABEL_ADVANCED", "Advanced")
    property var params: ({})
    property string mode: "normal"

    function presetKey() {
        var chosen = appSetting.get_painter_current_param(page.erase)
        return (chosen.catalog || 0) + "/" + (chosen.item || 0)
    }
    function change(key, value) {
        appSetting.change_painter_advance_param(key, value)
        var p = page.params
        p[key] = value
        page.params = p
        padController.loadAdvanceParams(page.params)
    }

    Component.onCompleted: {
        page.params = appSetting.get_painter_advance_param(presetKey(), page.erase)
        padController.loadAdvanceParams(page.params)
        page.mode = padController.getCurrentCompositeOp()
    }
    // Each change is applied as it is made: both buttons only close.
    onAccepted: appMainWindow.closeDialog(page.pageName)
    onRejected: appMainWindow.closeDialog(page.pageName)

    Connections {
        target: appMainWindow
        function onNotifyPainterBrushMixedModeChanged(name, value, index) { page.mode = value }
    }

    Column {
        width: parent.width
        spacing: Theme.px(4)
        Row {
            spacing: Theme.px(8)
            VdLabel { anchors.verticalCenter: parent.verticalCenter; text: Theme.tr("IDS_LABEL_MIXED_MODE", "Mode"); sizeKey: "font12"; colorKey: "dialogTitle" }
            VdTextButton {
                objectName: "brushAdvanceMode"
                text: page.mode
                onClicked: appMainWindow.showDialog("./pad/VdBrushMixedModeSelectorDialog.qml", "", true, 0, 0,
                                                    appMainWindow.width, appMainWindow.height, true)
            }
        }
        VdEffectSlider {
            objectName: "brushAdvanceFlow"
            width: parent.width
            label: Theme.tr("IDS_LABEL_FLOW", "Flow")
            from: 1; to: 100; value: Math.round((page.params.flow || 1) * 100)
            onReleased: page.change("flow", value / 100.0)
        }
        VdEffectSlider {
            objectName: "brushAdvanceSpacing"
            width: parent.width
            label: Theme.tr("IDS_LABEL_SPACING", "Spacing")
            from: 1; to: 200; value: Math.round((page.params.spacing || 0.1) * 100)
            onReleased: page.change("spacing", value / 100.0)
        }
        VdEffectSlider {
            objectName: "brushAdvanceDensity"
            width: parent.width
            label: Theme.tr("IDS_LABEL_DENSITY", "Density")
            from: 1; to: 100; value: Math.round((page.params.density || 1) * 100)
            onReleased: page.change("density", value / 100.0)
        }
        VdEffectSlider {
            objectName: "brushAdvanceRandomness"
            width: parent.width
            label: Theme.tr("IDS_LABEL_RANDOMNESS", "Randomness")
            from: 0; to: 100; value: page.params.randomness !== undefined ? page.params.randomness : 10
            onReleased: page.change("randomness", Math.round(value))
        }
        VdEffectSlider {
            objectName: "brushAdvanceSpikes"
            width: parent.width
            label: Theme.tr("IDS_LABEL_SPIKES", "Spikes")
            from: 2; to: 20; value: page.params.spikes || 2
            onReleased: page.change("spikes", Math.round(value))
        }
        VdEffectSlider {
            objectName: "brushAdvanceAngle"
            width: parent.width
            label: Theme.tr("IDS_LABEL_ANGLE", "Angle")
            from: 0; to: 360; value: page.params.angle || 0
            onReleased: page.change("angle", Math.round(value))
        }
        Row {
            spacing: Theme.px(8)
            Repeater {
                model: [{ "value": "default", "id": "IDS_LABEL_MASK_DEFAULT" }, { "value": "soft", "id": "IDS_LABEL_MASK_SOFT" },
                        { "value": "gauss", "id": "IDS_LABEL_MASK_GAUSS" }]
                RadioButton {
                    objectName: "brushAdvanceMask_" + modelData.value
                    text: Theme.tr(modelData.id, modelData.value)
                    checked: (page.params.maskType || "default") === modelData.value
                    onToggled: if (checked) page.change("maskType", modelData.value)
                }
            }
        }
        CheckBox {
            objectName: "brushAdvancePreserveAlpha"
            text: Theme.tr("IDS_LABEL_PRESERVE_ALPHA", "Keep transparency")
            checked: page.params.preserve_alpha === true
            onToggled: page.change("preserve_alpha", checked)
        }
        CheckBox {
            objectName: "brushAdvanceAutoSpacing"
            text: Theme.tr("IDS_LABEL_AUTO_SPACING", "Automatic spacing")
            checked: page.params.useAutoSpacing === true
            onToggled: page.change("useAutoSpacing", checked)
        }
    }
}
