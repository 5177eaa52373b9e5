import QtQuick 2.15

Rectangle {
    color: "#f4f1ea"
    Text {
        anchors.centerIn: parent
        text: "A minimal Qt Quick window"
        font.pixelSize: 24
        color: "#303030"
    }
}
