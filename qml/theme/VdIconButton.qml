import QtQuick 2.15
import com.lumaroo.RestTimer 1.0

// A square button with a theme icon, an optional caption and a checked state.
Rectangle {
    id: button
    property string iconName: ""
    property string text: ""
    property bool checked: false
    property string tip: ""
    // The caption's skin colour: a button on a dialog's light face takes the dialog's text colour.
    property string textColorKey: "mainText"
    // Shown under the name in the tooltip, as "Shortcut: B".
    property string shortcut: ""
    property int iconSize: Theme.px(22)
    signal clicked()
    // Press, drag and release, for buttons that are held.
    signal pressedAt(real x, real y)
    signal movedTo(real x, real y)
    signal released()
    signal canceled()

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
            colorKey: button.textColorKey
        }
    }

    // The tool tip waits for a resting pointer, as the platform's own does; after a press it
    // waits for the pointer to leave and come back.
    readonly property int tipDelay: typeof mtoolTip !== "undefined" && mtoolTip ? mtoolTip.restDelay : 700
    readonly property bool tipPending: tipTimer.running
    property bool tipSpent: false
    property bool tipShown: false
    readonly property bool hasWindow: typeof appMainWindow !== "undefined" && appMainWindow !== null
    function hideTip() {
        tipTimer.stop()
        tipShown = false
        if (button.hasWindow)
            appMainWindow.hideTooltip()
    }
    RestTimer {
        id: tipTimer
        interval: button.tipDelay
        onTriggered: {
            if (!button.hasWindow || !mouse.containsMouse || button.tip === "" || button.tipSpent || !button.visible)
                return
            var at = button.mapToGlobal(button.width + Theme.px(4), 0)
            var note = button.shortcut === "" ? ""
                     : Theme.tr("IDS_TIP_SHORTCUT", "Shortcut: %1").arg(button.shortcut)
            appMainWindow.showTooltip(Qt.point(Math.round(at.x), Math.round(at.y)), button.tip, note)
            button.tipShown = true
        }
    }
    // A button that goes (a tool's options taking its place) takes its tip along.
    onVisibleChanged: if (!visible && tipShown) hideTip()
    Component.onDestruction: if (mouse.containsMouse) hideTip()

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        // Any press spends the tip: a right press opens the window's menu beside the button,
        // which the tip would cover. The right press itself goes on to whatever takes it.
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        onContainsMouseChanged: {
            if (!containsMouse)
                button.tipSpent = false
            if (containsMouse && button.tip !== "" && !button.tipSpent)
                tipTimer.restart()
            else
                button.hideTip()
        }
        // The delay counts from where the pointer came to rest.
        onPositionChanged: {
            if (pressed)
                button.movedTo(mouse.x, mouse.y)
            else if (button.tip !== "" && !button.tipSpent)
                tipTimer.restart()
        }
        onPressed: {
            button.tipSpent = true
            button.hideTip()
            if (mouse.button !== Qt.LeftButton) {
                mouse.accepted = false
                return
            }
            button.pressedAt(mouse.x, mouse.y)
        }
        onReleased: button.released()
        onCanceled: button.canceled()
        onClicked: button.clicked()
    }
}
