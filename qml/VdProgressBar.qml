import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// Covers the window while the image worker runs: a centred busy indicator.
Item {
    objectName: "progressBarPage"

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
    }

    BusyIndicator {
        objectName: "progressBusy"
        anchors.centerIn: parent
        width: Theme.px(128)
        height: Theme.px(128)
        running: true
    }
}
