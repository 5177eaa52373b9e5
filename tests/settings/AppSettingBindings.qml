import QtQuick 2.15

// Binds every property of the settings object and changes a few of them.
Item {
    id: root

    property var area: appSetting.workArea
    property int rightPanelWidth: appSetting.workArea.rightPanelWidth
    property bool webview: appSetting.enableWebview
    property bool puzzle: appSetting.enablePuzzle
    property var colours: appSetting.themeColor
    property color mainText: appSetting.themeColor.mainText
    property color panelColour: appSetting.themeColor.objListTitleBgColor
    property int fontPlus: appSetting.fontPlusSize
    property string theme: appSetting.themePath
    property string fullSkin: appSetting.fullSkinPath
    property string commonSkin: appSetting.commonSkinPath
    property url icon: appSetting.commonSkinPath + "cursor/image_choice.svg"
    property int range: appSetting.playRange
    property int mode: appSetting.playMode
    property int autoplay: appSetting.autoplayType
    property int seconds: appSetting.customizedSec
    property real widthRatio: appSetting.widthRatio
    property real heightRatio: appSetting.heightRatio
    property var fonts: appSetting.fontSizes
    property int font12: appSetting.fontSizes.font12
    property string userType: appSetting.userType
    property bool resetRegion: appSetting.resetRegion
    property color foreground: appSetting.foregroundColor
    property color background: appSetting.backgroundColor
    property int aigcStatus: appSetting.rightAIGCWindowStatus

    property int loginCount: 0
    property bool topMenuText: appSetting.getTopMenuText()
    property bool toolBarShown: false
    property int families: appSetting.get_painter_param("catalog", "", false).length

    width: 100 * appSetting.widthRatio
    height: appSetting.getFontSize(12)

    Text {
        text: appSetting.getBackEndUrl()
        color: appSetting.themeColor.mainText
        font.pixelSize: appSetting.fontSizes.font14
        font.family: appSetting.getFontFamily()
    }

    Connections {
        target: appSetting
        function onAfterUserLogin() { root.loginCount += 1 }
        function onTopMenuTextChanged(showTopMenuText) { root.topMenuText = showTopMenuText }
        function onShowToolBarChanged(bShowToolBar) { root.toolBarShown = bShowToolBar }
    }

    function changeSome() {
        appSetting.playMode = 1
        appSetting.customizedSec = 9
        appSetting.autoplayType = 2
        appSetting.rightAIGCWindowStatus = 2
        appSetting.foregroundColor = "#ff0000"
        appSetting.backgroundColor = Qt.rgba(0, 0, 1, 1)
        appSetting.setRightPanelSize("max", "other")
        appSetting.themePath = "light"
        appSetting.setTopMenuText(false)
        appSetting.setShowToolBar("y")
        appSetting.setClassroomMode(true)
        appSetting.setAddObjSelected(false, false)
        appSetting.setSavePassWord(true)
        appSetting.setFontPlusSize(1)
        appSetting.resetRegionIndex()
        appSetting.emitLogin()
        appSetting.setShapeAttributeForType(2, "strokeWidth", 4)
        appSetting.set_painter_current_param({"catalog": 1, "item": 3}, false)
        appSetting.get_painter_advance_param("Pencil-2B", false)
        appSetting.change_painter_advance_param("radius", 33)
        appSetting.setValue("transfer/auto_open", true)
    }
}
