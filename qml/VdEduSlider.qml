import QtQuick 2.15
import "theme"

// A numeric setting of an object between its bounds; sent when the handle is let go.
VdEffectSlider {
    id: control
    property var setting: ({})
    property string tag: ""
    objectName: "eduSlider_" + (setting.id || "")
    label: Theme.tr(setting.title || "", setting.title || "")
    colorKey: "rightToolBarTitleColor"
    from: Number(setting.minvalue || 0)
    to: Number(setting.maxvalue || 100)
    stepSize: Number(setting.stepvalue || 1)
    value: Number(setting.value || 0)
    onReleased: appMainWindow.setEduObjValue(setting.id || "", String(value), tag)
}
