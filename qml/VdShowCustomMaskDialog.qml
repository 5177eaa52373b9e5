import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"
import "theme/PageString.js" as PageString

// A custom mask from the selected picture: one of five conversions (grey value, a colour
// channel or the current mask) with a brightness shift, previewed as the mask it makes.
// Confirm saves it among the account's custom masks.
Item {
    id: page
    objectName: "customMaskDialog"
    readonly property string pageName: "VdShowCustomMaskDialog.qml"

    property int maskType: 1
    // The preview asks for the selected picture once the window has opened this page for it.
    property bool opened: false
    readonly property var types: [
        { type: 1, id: "IDS_CUSTOM_MASK_GREY_VALUE", text: "grey value" },
        { type: 2, id: "IDS_CUSTOM_MASK_RED_VALUE", text: "red channel" },
        { type: 3, id: "IDS_CUSTOM_MASK_GREEN_VALUE", text: "green channel" },
        { type: 4, id: "IDS_CUSTOM_MASK_BLUE_VELUE", text: "blue channel" },
        { type: 5, id: "IDS_CUSTOM_MASK_CURRENT", text: "current mask" }
    ]

    function close(save) {
        if (save)
            appMainWindow.setCustomMaskObject(page.maskType, Math.round(brightness.value))
        appMainWindow.emptyMaskObject()
        appMainWindow.closeDialog(page.pageName)
    }

    // Enter confirms and Escape cancels, as the two buttons do.
    focus: true
    Keys.onReturnPressed: page.close(true)
    Keys.onEnterPressed: page.close(true)
    Keys.onEscapePressed: page.close(false)

    Connections {
        target: appMainWindow
        function onSettingPageChanged(pageData) {
            if (PageString.isFor(pageData, page.pageName))
                page.opened = true
        }
    }

    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons }
    Rectangle { anchors.fill: parent; color: Theme.color("primaryDialogMaskBgColor"); opacity: 0.4 }

    Rectangle {
        objectName: "customMaskPanel"
        anchors.centerIn: parent
        width: Theme.px(520)
        // As tall as its contents, so that the slider never runs under the buttons.
        height: content.implicitHeight + buttons.height + Theme.px(16) * 3
        radius: Theme.px(6)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")

        Column {
            id: content
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(16) }
            spacing: Theme.px(12)

            VdLabel {
                id: title
                text: Theme.tr("IDS_CUSTOM_MASK", "Custom mask")
                sizeKey: "font16"
                colorKey: "dialogTitle"
            }
            Image {
                id: preview
                objectName: "customMaskPreview"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Theme.px(300)
                height: Theme.px(300)
                fillMode: Image.PreserveAspectFit
                cache: false
                source: !page.opened ? "" : "image://CodeImg/maskcustom?maskid=Image_Effect_MaskCustom&masktype=" + page.maskType
                        + "&brightness=" + Math.round(brightness.value)
            }
            Flow {
                id: typeRow
                objectName: "customMaskTypes"
                width: parent.width
                spacing: Theme.px(6)
                Repeater {
                    model: page.types
                    delegate: VdIconButton {
                        objectName: "customMaskType_" + modelData.type
                        text: Theme.tr(modelData.id, modelData.text)
                        // On the dialog's light face; white on the chosen one's accent.
                        textColorKey: checked ? "mainTextColor" : "dialogText"
                        checked: page.maskType === modelData.type
                        onClicked: page.maskType = modelData.type
                    }
                }
            }
            VdEffectSlider {
                id: brightness
                objectName: "customMaskBrightness"
                width: parent.width
                label: Theme.tr("IDS_CUSTOM_MASK_BRIGHTNESS", "Brightness")
                from: -127
                to: 127
                stepSize: 1
                value: 0
            }
        }
        Row {
            id: buttons
            objectName: "customMaskButtons"
            anchors { right: parent.right; bottom: parent.bottom; margins: Theme.px(16) }
            spacing: Theme.px(12)
            VdTextButton {
                objectName: "customMaskCancel"
                text: Theme.tr("IDS_BTN_CANCEL", "Cancel")
                onClicked: page.close(false)
            }
            VdTextButton {
                objectName: "customMaskOk"
                primary: true
                text: Theme.tr("IDS_BTN_CONFIRM", "OK")
                onClicked: page.close(true)
            }
        }
    }
}
