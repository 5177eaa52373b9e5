import QtQuick 2.15

// The AI generation parameter bar.
Rectangle {
    id: bar
    color: "#262626"
    radius: 8

    property string status: ""

    Connections {
        target: appMainWindow
        function onNotifyAigcStatus(currentStatus) { bar.status = currentStatus }
    }

    Text {
        anchors.centerIn: parent
        color: "#d0d0d0"
        text: bar.status
    }
}
