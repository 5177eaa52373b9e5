import QtQuick 2.15

// The keep-feature switch of AI generation.
Rectangle {
    id: bar
    color: "#262626"
    radius: 8

    property bool keepFeature: false

    MouseArea {
        anchors.fill: parent
        onClicked: {
            bar.keepFeature = !bar.keepFeature
            appMainWindow.doUpdateKeepFeature(bar.keepFeature)
        }
    }
}
