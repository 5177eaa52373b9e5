import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// The adjustment-layer menu of the layer panel: one row per kind; a row makes that layer
// above the selection.
Popup {
    id: menu
    objectName: "adjustLayerMenu"
    padding: Theme.px(4)
    width: Theme.px(200)

    readonly property var kinds: [
        {"type": 1000, "id": "IDS_SHARPEN_EFFECT_THRESHOLD_UNIT", "text": "Colour scales", "icon": "adjustlevels"},
        {"type": 1001, "id": "IDS_OBJECT_PHOTO_ADJUST_BRIGHTNESS", "text": "Brightness", "icon": "brightness-high"},
        {"type": 1002, "id": "IDS_COLOR_BALANCE", "text": "Colour balance", "icon": "color-management"},
        {"type": 1003, "id": "IDS_LABEL_INFORMATION_CURVE", "text": "Curve", "icon": "adjustcurves"},
        {"type": 1004, "id": "IDS_LAYERLIST_COLOR_FILL", "text": "Colour fill", "icon": "color-fill"},
        {"type": 1005, "id": "IDS_LAYERLIST_GRADIENT_COLOR_FILL", "text": "Gradient colour fill", "icon": "color-gradient"},
        {"type": 1006, "id": "IDS_OBJECT_PHOTO_HUE_SATURATION", "text": "Hue", "icon": "adjusthsl"},
        {"type": 1007, "id": "IDS_LABLE_OPPOSITE", "text": "Invert", "icon": "invertimage"},
        {"type": 1008, "id": "IDS_ART_TEXT_PATTERNS", "text": "Pattern fill", "icon": "fill-color"}
    ]

    function create(type) {
        var params = {"effecttype": type}
        if (type === 1001) {
            params.bright = 0.5
            params.contrast = 0.5
        }
        menu.close()
        appMainWindow.createEffectLayer(params)
    }

    background: Rectangle {
        color: Theme.color("rightToolBarItemBgColor")
        border.color: Theme.color("inputBorderColor")
        radius: Theme.px(4)
    }

    contentItem: Column {
        Repeater {
            model: menu.kinds
            delegate: Rectangle {
                objectName: "adjustLayerKind" + modelData.type
                width: menu.availableWidth
                height: Theme.px(32)
                color: rowMouse.containsMouse ? Theme.color("rightToolBarHeadBgColor") : "transparent"
                Row {
                    anchors.left: parent.left
                    anchors.leftMargin: Theme.px(8)
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Theme.px(8)
                    Image {
                        anchors.verticalCenter: parent.verticalCenter
                        width: Theme.px(18)
                        height: width
                        sourceSize: Qt.size(width, height)
                        source: Theme.icon(modelData.icon)
                    }
                    VdLabel {
                        anchors.verticalCenter: parent.verticalCenter
                        text: Theme.tr(modelData.id, modelData.text)
                        colorKey: "mainText"
                    }
                }
                MouseArea {
                    id: rowMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: menu.create(modelData.type)
                }
            }
        }
    }
}
