import QtQuick 2.15
import "theme"

// The narrow add-object bar at the right of the window.
Rectangle {
    id: toolbar
    objectName: "materialListToolbar"
    color: Theme.color("rightToolBarHeadBgColor")
    radius: Theme.px(6)
    border.color: Theme.color("objListBorderColor")
    implicitHeight: 1200 * (appSetting ? appSetting.getObjectHeightRatio() : 1)

    readonly property bool english: appMainWindow ? appMainWindow.isEnglishSystem : false
    readonly property bool online: appMainWindow ? appMainWindow.onLineFunctionVisible() : false
    property bool aiTextOn: aiTextAllowed()
    property string currentType: "picture"
    readonly property bool animation: appSetting ? appSetting.isEnableAnimation() : false
    readonly property bool sound: appSetting ? appSetting.isEnableSound() : false

    function aiTextAllowed() {
        return !!appMainWindow && !!appSetting && !english && appSetting.isOnlineMode()
               && appMainWindow.getFuncEnableByName("aitext")
    }
    function pick(type) {
        currentType = type
        appMainWindow.showMaterialList(type)
    }

    Connections {
        target: appMainWindow
        ignoreUnknownSignals: true
        function onNotifySysFuncParamFinished() { toolbar.aiTextOn = toolbar.aiTextAllowed() }
        function onNotifyToAigcPage(aiType) {
            if (aiType !== "")
                toolbar.pick(aiType)
        }
    }

    VdMaterialTypeBar {
        objectName: "materialListToolbarButtons"
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: Theme.px(6)
        vertical: true
        current: toolbar.currentType
        types: [
            {"type": "picture", "id": "IDS_PHOTO_ADD", "text": "Add picture", "icon": "insert-image"},
            {"type": "sticker", "id": "IDS_STICKER_ADD", "text": "Add sticker", "icon": "emblem-favorite"},
            {"type": "magic", "id": "IDS_PHANTOM_ADD", "text": "Add phantom", "icon": "draw-brush"},
            {"type": "frame", "id": "IDS_FRAME_ADD", "text": "Add frame", "icon": "view-restore"},
            {"type": "aiPainting", "id": "IDS_AIIMG_BUTTON_NAME", "text": "AI creation", "icon": "applications-graphics",
             "shown": toolbar.online || toolbar.english},
            {"type": "PicMakePic", "id": "IDS_LABEL_PIC_MAKE_PIC", "text": "Pictures make pictures",
             "icon": "image-x-generic", "shown": toolbar.online || toolbar.english},
            {"type": "aiTextMaterial", "id": "IDS_FILE_AITEXT", "text": "Ai text", "icon": "accessories-text-editor",
             "shown": toolbar.aiTextOn},
            {"type": "textMaterial", "id": "IDS_FILE_TEXT", "text": "text", "icon": "insert-text",
             "shown": toolbar.online},
            {"type": "eduObject", "id": "IDS_ADD_EDUOBJ", "text": "subject", "icon": "applications-science",
             "shown": toolbar.animation},
            {"type": "animation", "id": "IDS_ANIMATION_ADD", "text": "Add animation", "icon": "media-playback-start",
             "shown": toolbar.animation},
            {"type": "audioMaterial", "id": "IDS_ADD_AUDIO", "text": "audio", "icon": "audio-x-generic",
             "shown": toolbar.sound}]
        onPicked: toolbar.pick(type)
    }
}
