import QtQuick 2.15
import "theme"

// Bring to front, forward, backward, send to back for the selected object. The window
// tells which of the four can act (notifyUpdateAdjustOrder).
Row {
    id: order
    objectName: "objectAdjustOrder"
    spacing: Theme.px(8)

    property var enabledStates: [false, false, false, false]
    readonly property var icons: ({ top: "go-top", up: "go-up", down: "go-down", bottom: "go-bottom" })

    Connections {
        target: appMainWindow
        function onNotifyUpdateAdjustOrder(top, up, down, bottom) {
            order.enabledStates = [top, up, down, bottom]
        }
    }

    Repeater {
        model: [
            { key: "top", id: "IDS_BTN_TOPPING", text: "Bring to front" },
            { key: "up", id: "IDS_BTN_MOVE_UP", text: "Bring forward" },
            { key: "down", id: "IDS_BTN_MOVE_DOWN", text: "Send backward" },
            { key: "bottom", id: "IDS_BTN_BOTTOM", text: "Send to back" }
        ]
        delegate: VdIconButton {
            objectName: "adjustOrder_" + modelData.key
            iconName: order.icons[modelData.key]
            tip: Theme.tr(modelData.id, modelData.text)
            enabled: order.enabledStates[index]
            opacity: enabled ? 1 : 0.35
            onClicked: {
                if (index === 0)
                    appMainWindow.doMenuFormatLayertop()
                else if (index === 1)
                    appMainWindow.doMenuFormatLayerup()
                else if (index === 2)
                    appMainWindow.doMenuFormatLayerdown()
                else
                    appMainWindow.doMenuFormatLayerbottom()
            }
        }
    }
}
