import QtQuick 2.15
import "theme"

// The settings of the selected object, one control per setting by its kind. The list and
// the tag name which of the window's setting lists is shown and changed.
Flickable {
    id: panel
    objectName: "eduObjectAttributePanel"
    property var settings: appMainWindow.eduObjSettingList
    property string tag: "eduobj"
    readonly property var controls: ({"input": "VdEduInput.qml", "switch": "VdEduSwitch.qml",
                                      "slider": "VdEduSlider.qml", "colorpicker": "VdEduColorPicker.qml",
                                      "combobox": "VdEduComboBox.qml", "command": "VdEduBtnCommand.qml"})
    visible: settings.length > 0
    clip: true
    contentHeight: column.height

    Column {
        id: column
        width: panel.width
        spacing: Theme.px(10)
        Repeater {
            model: panel.settings
            delegate: Loader {
                width: column.width
                source: panel.controls[modelData.control] || ""
                onLoaded: {
                    item.tag = panel.tag
                    item.setting = modelData
                }
            }
        }
    }
}
