import QtQuick 2.15
import QtQuick.Controls 2.15

// A number box of the tool bars at the skin's scale: − and + as buttons of their own at the
// ends, the value centred between them with a gap on each side, so that "− 100" never
// reads as "−100".
SpinBox {
    id: box

    readonly property int buttonWidth: Theme.px(22)
    readonly property int gap: Theme.px(4)

    implicitHeight: Theme.px(32)
    font.pixelSize: Theme.font("font12")
    leftPadding: buttonWidth + gap
    rightPadding: buttonWidth + gap
    topPadding: 0
    bottomPadding: 0

    background: Rectangle {
        radius: Theme.px(4)
        color: Theme.color("layermainBg")
        border.color: box.activeFocus ? Theme.color("primarySelectedColor") : Theme.color("topToolBarBorderColor")
    }

    contentItem: TextInput {
        objectName: box.objectName !== "" ? box.objectName + "Text" : ""
        text: box.displayText
        font: box.font
        color: Theme.color("mainText")
        selectionColor: Theme.color("primarySelectedColor")
        horizontalAlignment: Qt.AlignHCenter
        verticalAlignment: Qt.AlignVCenter
        readOnly: !box.editable
        validator: box.validator
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        clip: true
    }

    down.indicator: Rectangle {
        objectName: box.objectName !== "" ? box.objectName + "Down" : ""
        x: box.mirrored ? box.width - width : 0
        height: box.height
        width: box.buttonWidth
        radius: Theme.px(4)
        color: box.down.pressed ? Theme.color("btnDefaultHover") : "transparent"
        opacity: box.value > box.from ? 1.0 : 0.4
        Text {
            anchors.centerIn: parent
            text: "\u2212"
            font: box.font
            color: Theme.color("mainText")
        }
    }

    up.indicator: Rectangle {
        objectName: box.objectName !== "" ? box.objectName + "Up" : ""
        x: box.mirrored ? 0 : box.width - width
        height: box.height
        width: box.buttonWidth
        radius: Theme.px(4)
        color: box.up.pressed ? Theme.color("btnDefaultHover") : "transparent"
        opacity: box.value < box.to ? 1.0 : 0.4
        Text {
            anchors.centerIn: parent
            text: "+"
            font: box.font
            color: Theme.color("mainText")
        }
    }
}
