import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// Liquefy's options in the top tool bar: how the brush bends the picture (push, twirl
// either way, pinch, bloat, restore), its size, strength (amplitude), how often it dabs
// along a drag (spacing) and the reversed direction. Every change goes to the picture.
Row {
    id: bar
    objectName: "liquefyBar"
    spacing: Theme.px(6)

    property string subtype: "push"
    readonly property var subtypes: [
        { key: "push", icon: "transform-move", text: "IDS_LIQUEFY_PUSH", fallback: "Push" },
        { key: "twirl-left", icon: "object-rotate-left", text: "IDS_LIQUEFY_TWIRL_LEFT", fallback: "Twirl left" },
        { key: "twirl-right", icon: "object-rotate-right", text: "IDS_LIQUEFY_TWIRL_RIGHT", fallback: "Twirl right" },
        { key: "pinch", icon: "zoom-out", text: "IDS_LIQUEFY_PINCH", fallback: "Pinch" },
        { key: "bloat", icon: "zoom-in", text: "IDS_LIQUEFY_BLOAT", fallback: "Bloat" },
        { key: "restore", icon: "edit-undo", text: "IDS_LIQUEFY_RESTORE", fallback: "Restore" }
    ]

    function send() {
        appMainWindow.setParamForImageSelect({ "type": "liquefy", "subtype": bar.subtype,
                                               "size": Math.round(size.value),
                                               "amplitude": Math.round(amplitude.value),
                                               "spacing": Math.round(spacing.value),
                                               "reverse": reverse.checked })
    }
    Component.onCompleted: send()

    Connections {
        target: appMainWindow
        // "[" and "]" resize the brush in the window.
        function onNotifyAttributeChanged(key, value) {
            if (key === "liquefy")
                size.value = value
        }
    }

    Repeater {
        model: bar.subtypes
        delegate: VdIconButton {
            objectName: "liquefy_" + modelData.key
            anchors.verticalCenter: parent.verticalCenter
            iconName: modelData.icon
            tip: Theme.tr(modelData.text, modelData.fallback)
            checked: bar.subtype === modelData.key
            onClicked: {
                bar.subtype = modelData.key
                bar.send()
            }
        }
    }

    VdLabel {
        anchors.verticalCenter: parent.verticalCenter
        text: Theme.tr("IDS_LABEL_SIZE", "Size")
        colorKey: "mainText"
        sizeKey: "font12"
    }
    Slider {
        id: size
        objectName: "liquefySize"
        anchors.verticalCenter: parent.verticalCenter
        width: Theme.px(96)
        from: 1; to: 500; stepSize: 1
        value: 60
        onMoved: bar.send()
    }
    VdLabel {
        anchors.verticalCenter: parent.verticalCenter
        width: Theme.px(26)
        text: Math.round(size.value)
        colorKey: "mainText"
        sizeKey: "font12"
    }
    VdLabel {
        anchors.verticalCenter: parent.verticalCenter
        text: Theme.tr("IDS_LIQUEFY_AMPLITUDE", "Strength")
        colorKey: "mainText"
        sizeKey: "font12"
    }
    Slider {
        id: amplitude
        objectName: "liquefyAmplitude"
        anchors.verticalCenter: parent.verticalCenter
        width: Theme.px(80)
        from: 0; to: 100; stepSize: 1
        value: 50
        onMoved: bar.send()
    }
    VdLabel {
        anchors.verticalCenter: parent.verticalCenter
        text: Theme.tr("IDS_LIQUEFY_SPACING", "Spacing")
        colorKey: "mainText"
        sizeKey: "font12"
    }
    Slider {
        id: spacing
        objectName: "liquefySpacing"
        anchors.verticalCenter: parent.verticalCenter
        width: Theme.px(80)
        from: 0; to: 100; stepSize: 1
        value: 10
        onMoved: bar.send()
    }
    CheckBox {
        id: reverse
        objectName: "liquefyReverse"
        anchors.verticalCenter: parent.verticalCenter
        onToggled: bar.send()
    }
    VdLabel {
        anchors.verticalCenter: parent.verticalCenter
        text: Theme.tr("IDS_LIQUEFY_REVERSE", "Reverse")
        colorKey: "mainText"
        sizeKey: "font12"
    }
}
