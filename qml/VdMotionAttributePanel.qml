import QtQuick 2.15
import "theme"

// The motion settings of the selected object, with the controls of the object settings.
VdEduObjectAttributePanel {
    objectName: "motionAttributePanel"
    settings: appMainWindow.motionSettingList
    tag: "motionobj"
    Connections {
        target: appMainWindow
        function onMotionPanelToast(text) { appMainWindow.showMessageDialog("", text, "toast", true) }
    }
}
