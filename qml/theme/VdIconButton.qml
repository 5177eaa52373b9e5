import QtQuick 2.15

// A square button with a theme icon, an optional caption and a checked state.
Rectangle {
    id: button
    property string iconName: ""
    property string text: ""
    property bool checked: false
    property string tip: ""
    property int iconSize: Theme.px(22)
    signal clicked()

    implicitWidth: text === "" ? Theme.px(40) : row.implicitWidth + Theme.px(20)
    implicitHeight: Theme.px(40)
    radius: Theme.px(6)
    opacity: enabled ? 1.0 : 0.4
    color: checked ? Theme.color("primarySelectedColor")
                   : (mouse.containsMouse ? Theme.color("btnDefaultHover") : "transparent")

    Row {
        id: row
        anchors.centerIn: parent
        spacing: Theme.px(6)
        Image {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.iconName !== ""
            source: button.iconName !== "" ? Theme.icon(button.iconName) : ""
            sourceSize: Qt.size(button.iconSize, button.iconSize)
            width: button.iconSize
            height: button.iconSize
        }
        VdLabel {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.text !== ""
            text: button.text
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
