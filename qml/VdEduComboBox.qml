import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// A setting with named choices; the chosen row's index is sent.
Column {
    id: control
    property var setting: ({})
    property string tag: ""
    spacing: Theme.px(4)

    VdLabel {
        text: Theme.tr(control.setting.title || "", control.setting.title || "")
        sizeKey: "font12"
        colorKey: "rightToolBarTitleColor"
    }
    ComboBox {
        objectName: "eduCombo_" + (control.setting.id || "")
        width: control.width
        font.pixelSize: Theme.font("font12")
        model: (control.setting.options || []).map(function (option) {
            return Theme.tr(option.label || "", option.label || "")
        })
        currentIndex: Number(control.setting.value || 0)
        onActivated: appMainWindow.setEduObjValue(control.setting.id || "", String(index), control.tag)
    }
}
