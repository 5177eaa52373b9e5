import QtQuick 2.15
import com.lumaroo.mainwindow 1.0

// The left tool bar: one button per left-tool mode.
Rectangle {
    id: bar
    color: "#262626"
    radius: 8

    property int currentAction: CVDMainWindow.SELECT

    Connections {
        target: appMainWindow
        function onLeftToolBarChanged(action) { bar.currentAction = action }
    }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 8
        spacing: 8

        Repeater {
            model: [CVDMainWindow.SELECT, CVDMainWindow.SELECTION, CVDMainWindow.GRAFFITI,
                    CVDMainWindow.ERASEBRUSH, CVDMainWindow.TEXT]
            delegate: Rectangle {
                width: bar.width - 16
                height: width
                radius: 4
                color: bar.currentAction === modelData ? "#4a90e2" : "#3a3a3a"
                MouseArea {
                    anchors.fill: parent
                    onClicked: appMainWindow.doLeftToolBarChanged(modelData)
                }
            }
        }
    }
}
