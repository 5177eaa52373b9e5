import QtQuick 2.15
import QtQuick.Controls 2.15
import "../../theme"

// The system permissions the application uses, each with what it is used for; a click
// opens the system's settings of the application.
ListView {
    id: permissions
    objectName: "settingPermissionList"
    clip: true
    spacing: Theme.px(8)
    model: typeof padUserPermissionListModel !== "undefined" ? padUserPermissionListModel : null
    ScrollBar.vertical: ScrollBar {}

    delegate: Rectangle {
        width: permissions.width
        height: rowText.implicitHeight + Theme.px(16)
        radius: Theme.px(4)
        color: rowMouse.containsMouse ? Theme.color("dialogHoverBg") : "transparent"
        border.color: Theme.color("inputBorderColor")

        Column {
            id: rowText
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter;
                      margins: Theme.px(8) }
            spacing: Theme.px(4)
            VdLabel {
                width: parent.width
                text: model.permissionNameDesc || ""
                colorKey: "dialogText"
                font.bold: true
            }
            VdLabel {
                objectName: "settingPermissionState"
                width: parent.width
                // No state is known on this system: the row shows what a denial means.
                text: (model.permissionStatus === 0 ? model.permissionGrantedDesc : model.permissionDeniedDesc) || ""
                visible: text !== ""
                colorKey: "lightText"
                sizeKey: "font12"
                wrapMode: Text.Wrap
                elide: Text.ElideNone
            }
        }
        MouseArea {
            id: rowMouse
            anchors.fill: parent
            hoverEnabled: true
            onClicked: if (typeof platformAPI !== "undefined" && platformAPI) platformAPI.openSystemAppSetting()
        }
    }
}
