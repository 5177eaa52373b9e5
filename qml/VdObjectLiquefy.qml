import QtQuick 2.15
import "theme"

// Liquefy's options in the top tool bar: how the brush bends the picture (push, twirl
// either way, pinch, bloat, restore), its size, strength (amplitude), how often it dabs
// along a drag (spacing) and the reversed direction. Every change goes to the picture.
Row {
    id: bar
    objectName: "liquefyBar"
    // Close-set, so that every option fits the top bar at the window's usual size.
    spacing: Theme.px(4)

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
        // Liquefy chosen again, maybe on another picture: the bar stays, the picture needs its record.
        function onNotifyTransformClicked(type) {
            if (type === "liquefy")
                bar.send()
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

    VdToolSlider {
        id: size
        anchors.verticalCenter: parent.verticalCenter
        label: Theme.tr("IDS_LABEL_SIZE", "Size")
        sliderName: "liquefySize"
        sliderWidth: Theme.px(80)
        from: 1; to: 500
        value: 60
        onMoved: bar.send()
    }
    VdToolSlider {
        id: amplitude
        anchors.verticalCenter: parent.verticalCenter
        label: Theme.tr("IDS_LIQUEFY_AMPLITUDE", "Strength")
        sliderName: "liquefyAmplitude"
        sliderWidth: Theme.px(64)
        showValue: false
        from: 0; to: 100
        value: 50
        onMoved: bar.send()
    }
    VdToolSlider {
        id: spacing
        anchors.verticalCenter: parent.verticalCenter
        label: Theme.tr("IDS_LIQUEFY_SPACING", "Spacing")
        sliderName: "liquefySpacing"
        sliderWidth: Theme.px(64)
        showValue: false
        from: 0; to: 100
        value: 10
        onMoved: bar.send()
    }
    // An icon rather than a labelled box: the bar holds every option at the window's size.
    VdIconButton {
        id: reverse
        objectName: "liquefyReverse"
        anchors.verticalCenter: parent.verticalCenter
        iconName: "object-flip-horizontal"
        tip: Theme.tr("IDS_LIQUEFY_REVERSE", "Reverse")
        onClicked: {
            checked = !checked
            bar.send()
        }
    }
}
