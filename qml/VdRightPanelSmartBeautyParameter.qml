import QtQuick 2.15
import "theme"
import "SmartBeautyTools.js" as Tools

// The sliders of one smart beauty tool and its Apply button: the request goes out with
// the slider values, on the source picture or on the current effect.
Column {
    id: panel
    objectName: "smartBeautyParameter"
    spacing: Theme.px(6)

    property int appId: 1
    // Work on the unedited source rather than the current effect.
    property bool original: false
    // Greyed out: the picture is outside the tool's size limits.
    property bool allowed: true
    property bool busy: false
    property var values: []
    // A request went out; the dialog waits for its reply.
    signal requested()

    function reset() {
        panel.values = Tools.sliders(panel.appId).map(function (s) { return s.value })
    }
    function apply() {
        if (!panel.allowed || panel.busy || !Tools.sends(panel.appId, panel.values))
            return
        var call = Tools.request(panel.appId, panel.values, panel.original)
        if (!call)
            return
        appMainWindow[call.op].apply(appMainWindow, call.args)
        panel.requested()
    }
    onAppIdChanged: reset()
    Component.onCompleted: reset()

    Repeater {
        model: Tools.sliders(panel.appId)
        delegate: VdEffectSlider {
            objectName: "smartBeautySlider_" + modelData.key
            width: panel.width
            enabled: panel.allowed
            label: Theme.tr(modelData.textId, modelData.text)
            from: modelData.from; to: modelData.to; value: modelData.value
            onMoved: {
                var v = panel.values.slice()
                v[index] = Math.round(value)
                panel.values = v
            }
        }
    }
    VdTextButton {
        objectName: "smartBeautyApply"
        primary: true
        enabled: panel.allowed && !panel.busy
        opacity: enabled ? 1 : 0.4
        text: Theme.tr("IDS_BTN_APPLY", "Apply")
        onClicked: panel.apply()
    }
}
