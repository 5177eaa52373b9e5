import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// An on/off setting of an object, sent as "true" or "false".
Item {
    id: control
    property var setting: ({})
    property string tag: ""
    implicitHeight: Theme.px(32)

    VdLabel {
        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
        text: Theme.tr(control.setting.title || "", control.setting.title || "")
        sizeKey: "font12"
        colorKey: "rightToolBarTitleColor"
    }
    Switch {
        objectName: "eduSwitch_" + (control.setting.id || "")
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        checked: String(control.setting.value) === "true"
        onToggled: appMainWindow.setEduObjValue(control.setting.id || "", checked ? "true" : "false", control.tag)
    }
}
