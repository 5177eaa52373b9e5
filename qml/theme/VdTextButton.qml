import QtQuick 2.15

// A dialog button with a caption; primary buttons take the accent colour.
Rectangle {
    id: button
    property string text: ""
    property bool primary: false
    signal clicked()

    implicitWidth: Math.max(Theme.px(96), caption.implicitWidth + Theme.px(32))
    implicitHeight: Theme.px(36)
    radius: Theme.px(4)
    // Switched off, it says so.
    opacity: enabled ? 1.0 : 0.4
    border.width: primary ? 0 : 1
    border.color: Theme.color("btnBorderColor")
    color: primary ? (mouse.containsMouse ? Theme.color("btnPrimaryHover") : Theme.color("btnPrimaryNormal"))
                   : (mouse.containsMouse ? Theme.color("btnDefaultHover") : Theme.color("btnDefaultNormal"))

    VdLabel {
        id: caption
        anchors.centerIn: parent
        text: button.text
        colorKey: button.primary ? "btnPrimaryText" : "btnDefaultText"
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
