import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"
import "theme/PageString.js" as PageString
import "SmartBeautyTools.js" as Tools

// Smart beauty on the selected picture: the face tools' effects shown one after the other,
// with undo and redo; Confirm puts the current effect in the picture.
Rectangle {
    id: page
    objectName: "smartBeautyDialog"
    readonly property string pageName: "VdOpenSmartBeautyDialog.qml"
    readonly property int answerYes: 0
    color: Qt.rgba(0, 0, 0, 0.45)

    property int appId: 1
    property int imageWidth: 0
    property int imageHeight: 0
    property real imageSize: 0
    // The effect files in order; current -1 is the unedited picture.
    property var effects: []
    property int current: -1
    property bool busy: false
    property int stamp: 0
    readonly property bool allowed: Tools.allowed(page.appId, page.imageSize, page.imageWidth, page.imageHeight)
    readonly property string currentFile: page.current >= 0 && page.current < page.effects.length
                                          ? page.effects[page.current] : ""

    function open(pageData) {
        page.appId = parseInt(PageString.value(pageData, "strAppID")) || 1
        page.imageWidth = parseInt(PageString.value(pageData, "image_width")) || 0
        page.imageHeight = parseInt(PageString.value(pageData, "image_heigth")) || 0
        page.imageSize = parseInt(PageString.value(pageData, "image_size")) || 0
        page.effects = []
        page.current = -1
        page.busy = false
        page.stamp++
        parameters.reset()
        page.forceActiveFocus()
    }
    function select(index) {
        page.current = index
        appMainWindow.doUpSmartBeautyInitImage(page.currentFile)
        page.stamp++
    }
    function undo() { if (page.current >= 0) page.select(page.current - 1) }
    function redo() { if (page.current < page.effects.length - 1) page.select(page.current + 1) }
    function finish(result, keepFiles) {
        if (!keepFiles)
            appMainWindow.doCleanTmpFile(page.effects)
        page.effects = []
        page.current = -1
        appMainWindow.closeDialog(page.pageName, {"modal_result": result})
    }
    function confirm() {
        if (page.busy)
            return
        if (page.current >= 0)
            appMainWindow.replaceObjectImage(page.currentFile)
        page.finish("confirm", false)
    }
    function cancel() { page.finish("cancel", false) }
    // Closing keeps the current effect for the next time when the person wants it.
    function close() {
        if (page.current < 0) {
            page.cancel()
            return
        }
        var file = page.currentFile
        appMainWindow.askMessage(Theme.tr("IDS_SETUP_MSG_TITLE", "Message"),
                                 Theme.tr("IDS_BUTTON_MSGBOX_SMART_BEAUTY", "Keep the current effect?"),
                                 "YESNO", "INFO", false, function(answer) {
                                     if (answer === page.answerYes) {
                                         appMainWindow.doUpSmartBeautyInitImage(file)
                                         page.finish("cancel", true)
                                     } else {
                                         page.cancel()
                                     }
                                 })
    }

    Connections {
        target: appMainWindow
        function onNotifySmartBeautyWindowSelecetApp(pageData) { page.open(pageData) }
        function onReplyRetouchSkin(nCode, strMsg, strUrl) {
            page.busy = false
            if (nCode !== 0 || strUrl === "")
                return
            page.effects = page.effects.slice(0, page.current + 1).concat([strUrl])
            page.current = page.effects.length - 1
            page.stamp++
        }
    }

    focus: true
    Keys.onEscapePressed: page.close()
    Keys.onPressed: {
        if (event.matches(StandardKey.Undo)) { page.undo(); event.accepted = true }
        else if (event.matches(StandardKey.Redo)) { page.redo(); event.accepted = true }
    }
    // The window below takes no clicks while the dialog is open.
    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; onWheel: wheel.accepted = true }

    Rectangle {
        id: frame
        anchors.centerIn: parent
        width: Math.min(parent.width - Theme.px(40), Theme.px(1100))
        height: Math.min(parent.height - Theme.px(40), Theme.px(720))
        radius: Theme.px(6)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")
        MouseArea { anchors.fill: parent }

        VdLabel {
            id: title
            anchors { left: parent.left; top: parent.top; margins: Theme.px(16) }
            text: Theme.tr("IDS_ONLINE_SMART_BEAUTY", "Smart beauty")
            sizeKey: "font16"
            colorKey: "dialogTitle"
        }
        VdLabel {
            objectName: "smartBeautySize"
            anchors { left: title.right; leftMargin: Theme.px(24); verticalCenter: title.verticalCenter }
            sizeKey: "font12"
            colorKey: "dialogTitle"
            text: Theme.tr("IDS_BTN_TRUESIZE_PAGE", "Original drawing size") + "  " + page.imageWidth + " × "
                  + page.imageHeight + " " + Theme.tr("IDS_LABEL_PIXEL", "pixel")
        }
        VdIconButton {
            objectName: "smartBeautyClose"
            anchors { right: parent.right; top: parent.top; margins: Theme.px(6) }
            iconName: "dialog-close"
            onClicked: page.close()
        }

        // The picture as it is now: the source, or the current effect.
        Rectangle {
            id: previewArea
            anchors { left: parent.left; top: title.bottom; bottom: buttons.top; right: side.left; margins: Theme.px(16) }
            color: Theme.color("rightToolBarHeadBgColor")
            Image {
                id: preview
                objectName: "smartBeautyPreview"
                anchors.fill: parent
                anchors.margins: Theme.px(8)
                fillMode: Image.PreserveAspectFit
                cache: false
                asynchronous: true
                source: page.visible && page.currentFile !== "" ? "image://CodeImg/SmartBeauty?url=" + page.currentFile + "&random=" + page.stamp : ""
            }
            BusyIndicator {
                objectName: "smartBeautyBusy"
                anchors.centerIn: parent
                running: page.busy
                visible: page.busy
            }
        }

        Column {
            id: side
            anchors { right: parent.right; top: title.bottom; bottom: buttons.top; margins: Theme.px(16) }
            width: Theme.px(300)
            spacing: Theme.px(8)

            ListView {
                id: toolList
                objectName: "smartBeautyTools"
                width: parent.width
                height: Theme.px(220)
                clip: true
                model: Tools.tools
                delegate: Rectangle {
                    objectName: "smartBeautyDialogTool_" + modelData.id
                    width: toolList.width
                    height: Theme.px(28)
                    color: page.appId === modelData.id ? Theme.color("primarySelectedColor") : "transparent"
                    VdLabel {
                        anchors { left: parent.left; leftMargin: Theme.px(8); verticalCenter: parent.verticalCenter }
                        colorKey: "dialogTitle"
                        text: Theme.tr(modelData.textId, modelData.text)
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: page.appId = modelData.id
                    }
                }
            }
            VdLabel {
                objectName: "smartBeautyPrompt"
                width: parent.width
                visible: !page.allowed
                wrapMode: Text.WordWrap
                sizeKey: "font12"
                colorKey: "dialogTitle"
                text: Theme.tr(Tools.prompt(page.appId), "This picture's size does not suit this tool.")
            }
            VdRightPanelSmartBeautyParameter {
                id: parameters
                width: parent.width
                appId: page.appId
                original: original.checked
                allowed: page.allowed
                busy: page.busy
                onRequested: page.busy = true
            }
            CheckBox {
                id: original
                objectName: "smartBeautyOriginal"
                text: Theme.tr("IDS_DIALOG_ORIGINAL_PICTURE", "Original picture")
                font.pixelSize: Theme.font("font14")
                contentItem: VdLabel {
                    text: original.text
                    colorKey: "dialogTitle"
                    leftPadding: original.indicator.width + original.spacing
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }

        Row {
            id: buttons
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: Theme.px(16) }
            height: Theme.px(36)
            spacing: Theme.px(12)
            VdTextButton {
                objectName: "smartBeautyUndo"
                enabled: page.current >= 0 && !page.busy
                opacity: enabled ? 1 : 0.4
                text: Theme.tr("IDS_BTN_UNDO", "Undo")
                onClicked: page.undo()
            }
            VdTextButton {
                objectName: "smartBeautyRedo"
                enabled: page.current < page.effects.length - 1 && !page.busy
                opacity: enabled ? 1 : 0.4
                text: Theme.tr("IDS_BTN_REDO", "Redo")
                onClicked: page.redo()
            }
            VdLabel {
                anchors.verticalCenter: parent.verticalCenter
                objectName: "smartBeautyEffectCount"
                sizeKey: "font12"
                colorKey: "dialogTitle"
                text: (page.current + 1) + " / " + page.effects.length
            }
        }
        Row {
            anchors { right: parent.right; bottom: parent.bottom; margins: Theme.px(16) }
            spacing: Theme.px(12)
            VdTextButton {
                objectName: "smartBeautyCancel"
                text: Theme.tr("IDS_BTN_CANCEL", "Cancel")
                onClicked: page.cancel()
            }
            VdTextButton {
                objectName: "smartBeautyConfirm"
                primary: true
                enabled: !page.busy
                text: Theme.tr("IDS_BTN_CONFIRM", "Confirm")
                onClicked: page.confirm()
            }
        }
    }
}
