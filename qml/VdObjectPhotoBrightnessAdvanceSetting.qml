import QtQuick 2.15
import com.lumaroo.CBezierPanel 1.0
import "theme"

// The tone-curve editor over a 4 x 4 grid, with the level gradients beside and below it.
Item {
    id: setting
    property alias curve: curve
    implicitWidth: Theme.px(300)
    implicitHeight: Theme.px(320)

    Rectangle {
        id: plot
        anchors { left: parent.left; top: parent.top; leftMargin: Theme.px(16) }
        width: Theme.px(284)
        height: width
        color: Theme.color("moreDarkBg")
        Grid {
            anchors.fill: parent
            columns: 4
            Repeater {
                model: 16
                delegate: Rectangle {
                    width: plot.width / 4
                    height: plot.height / 4
                    color: "transparent"
                    border.color: Theme.color("darkBd")
                    border.width: 1
                }
            }
        }
        CBezierPanel {
            id: curve
            objectName: "curveEditor"
            anchors.fill: parent
            border: 4
        }
    }
    Rectangle {
        anchors { left: parent.left; top: plot.top; bottom: plot.bottom }
        width: Theme.px(10)
        gradient: Gradient {
            GradientStop { position: 0.0; color: "white" }
            GradientStop { position: 1.0; color: "black" }
        }
    }
    Rectangle {
        anchors { left: plot.left; right: plot.right; top: plot.bottom; topMargin: Theme.px(6) }
        height: Theme.px(10)
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: "black" }
            GradientStop { position: 1.0; color: "white" }
        }
    }
}
