import QtQuick 2.15
import "theme"

// A colour setting of an object; the colour selector's answer goes to the object, and a
// colour handed over for this control's id becomes its colour.
Item {
    id: control
    property var setting: ({})
    property string tag: ""
    implicitHeight: Theme.px(36)

    function send(value) { appMainWindow.setEduObjValue(control.setting.id || "", value, control.tag) }

    Connections {
        target: appMainWindow
        function onEduObjValueChanged() {
            var entries = appMainWindow.eduObjValue
            if (entries.length > 0 && entries[0].id === control.setting.id)
                swatch.current = entries[0].value
        }
    }
    VdLabel {
        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
        text: Theme.tr(control.setting.title || "", control.setting.title || "")
        sizeKey: "font12"
        colorKey: "rightToolBarTitleColor"
    }
    VdColorSwatch {
        id: swatch
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        colorKey: "eduobj_" + (control.setting.id || "")
        current: control.setting.value || "transparent"
        onPicked: {
            if (action === "preview" || action === "confirm" || action === "cancel")
                control.send(color)
        }
    }
}
