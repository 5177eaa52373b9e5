import QtQuick 2.15
import com.lumaroo.RestTimer 1.0

// The hover tip of an item that takes its clicks elsewhere: fills the item, takes no
// button and shows the window's tooltip once the pointer rests on it.
MouseArea {
    id: area
    property string tip: ""
    readonly property int tipDelay: typeof mtoolTip !== "undefined" && mtoolTip ? mtoolTip.restDelay : 700
    readonly property bool hasWindow: typeof appMainWindow !== "undefined" && appMainWindow !== null

    anchors.fill: parent
    acceptedButtons: Qt.NoButton
    hoverEnabled: true

    function hideTip() {
        tipTimer.stop()
        if (area.hasWindow)
            appMainWindow.hideTooltip()
    }
    onContainsMouseChanged: containsMouse && tip !== "" ? tipTimer.restart() : hideTip()
    onPositionChanged: if (tip !== "") tipTimer.restart()
    Component.onDestruction: if (containsMouse) hideTip()

    RestTimer {
        id: tipTimer
        interval: area.tipDelay
        onTriggered: {
            if (!area.hasWindow || !area.containsMouse || area.tip === "")
                return
            // Below the item; the window keeps the tip on the screen.
            var at = area.mapToGlobal(0, area.height + Theme.px(4))
            appMainWindow.showTooltip(Qt.point(Math.round(at.x), Math.round(at.y)), area.tip)
        }
    }
}
