import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// A typed setting of an object: the value goes to the object when editing ends.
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
    TextField {
        objectName: "eduInput_" + (control.setting.id || "")
        width: control.width
        text: control.setting.value !== undefined ? String(control.setting.value) : ""
        font.pixelSize: Theme.font("font12")
        color: Theme.color("dialogText")
        onEditingFinished: appMainWindow.setEduObjValue(control.setting.id || "", text, control.tag)
    }
}
