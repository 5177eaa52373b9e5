import QtQuick 2.15
import "theme"

// The Materials tab: a strip of material types and the panel of the type shown.
Item {
    id: column
    objectName: "materialColumn"

    property string materialType: "sticker"
    readonly property var types: [
        {"type": "sticker", "id": "IDS_MATERIAL_STICKER", "text": "Stickers", "page": "VdAddStickerProcessPanel.qml"},
        {"type": "picture", "id": "IDS_MATERIAL_PICTURE", "text": "Pictures", "page": "VdOnlineImage.qml"},
        {"type": "frame", "id": "IDS_MATERIAL_FRAME", "text": "Frames", "page": "VdAddFrameProcessPanel.qml"},
        {"type": "magic", "id": "IDS_MATERIAL_MAGIC", "text": "Magic pens", "page": "VdAddMagicProcessPanel.qml"},
        {"type": "texture", "id": "IDS_MATERIAL_TEXTURE", "text": "Textures", "page": "VdOnlineTexture.qml"},
        {"type": "template", "id": "IDS_MATERIAL_TEMPLATE", "text": "Templates", "page": "VdOnlineTemplate.qml"},
        {"type": "mask", "id": "IDS_MATERIAL_MASK", "text": "Masks", "page": "VdObjectMaskList.qml"},
        {"type": "text", "id": "IDS_MATERIAL_TEXT", "text": "Texts", "page": "VdOnlineTextMaterial.qml"},
        {"type": "aiimage", "id": "IDS_MATERIAL_AIIMAGE", "text": "AI pictures", "page": "VdAIImagePanel.qml"}]
    // The text class a panel sent the user to; the texts panel opens on it.
    property int wantedTextClass: -1

    function pageOf(type) {
        for (var i = 0; i < types.length; ++i) {
            if (types[i].type === type)
                return types[i].page
        }
        return types[0].page
    }

    VdMaterialTypeBar {
        id: strip
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Theme.px(6)
        types: column.types
        current: column.materialType
        onPicked: {
            column.materialType = type
            appMainWindow.showMaterialList(type)
        }
    }

    // Created when the tab is first shown: a panel's first request goes out then.
    Loader {
        id: panelLoader
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: strip.bottom
        anchors.bottom: parent.bottom
        anchors.topMargin: Theme.px(6)
        active: column.visible
        source: column.pageOf(column.materialType)
        onLoaded: {
            if (column.materialType === "text" && column.wantedTextClass >= 0)
                item.wantedClassId = column.wantedTextClass
            column.wantedTextClass = -1
        }
    }
    Connections {
        target: panelLoader.item
        ignoreUnknownSignals: true
        function onTextClassPicked(classId) {
            column.wantedTextClass = classId
            column.materialType = "text"
            strip.current = "text"
            appMainWindow.showMaterialList("text")
        }
    }
}
