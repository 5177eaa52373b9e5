import QtQuick 2.15
import "theme"

// The animation type of the selected portrait; on a selected picture choosing a type
// turns the picture into a portrait (the window asks first).
Column {
    id: typePanel
    objectName: "animatedTypePanel"
    spacing: Theme.px(6)

    VdLabel {
        colorKey: "rightToolBarTitleColor"
        sizeKey: "font13"
        text: Theme.tr("IDS_VP_TYPE", "Animation")
    }
    Row {
        spacing: Theme.px(6)
        Repeater {
            model: [{"type": 0, "id": "IDS_VP_TYPE_FRAMES", "text": "Frame by frame", "icon": "media-playlist-repeat"},
                    {"type": 1, "id": "IDS_VP_TYPE_FADE", "text": "Cross-fade", "icon": "color-gradient"}]
            delegate: VdIconButton {
                objectName: "animatedType" + modelData.type
                iconName: modelData.icon
                text: Theme.tr(modelData.id, modelData.text)
                checked: appMainWindow.vpAnimatedType === modelData.type
                onClicked: appMainWindow.vpAnimatedType = modelData.type
            }
        }
    }
}
