import QtQuick 2.15
import "theme"

// A command of an object: every press sends the command's value.
VdIconButton {
    id: control
    property var setting: ({})
    property string tag: ""
    objectName: "eduCommand_" + (setting.id || "")
    iconName: "media-playback-start"
    text: Theme.tr(setting.title || "", setting.title || "")
    onClicked: appMainWindow.setEduObjValue(setting.id || "", setting.value !== undefined ? String(setting.value) : "", tag)
}
