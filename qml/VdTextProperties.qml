import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// The text and art-text part of the Properties tab: the art text's font, colour and
// direction, the outline, the shadow and the fill. It sits in the attribute set's column,
// which scrolls for both.
Column {
    id: props
    objectName: "textProperties"
    spacing: Theme.px(12)

    property bool artText: false
    property var record: ({})


    function refresh() {
        props.record = props.artText ? appMainWindow.getArttextParam() : appMainWindow.getTextParam()
    }

    onArtTextChanged: refresh()
    onVisibleChanged: if (visible) refresh()

    Connections {
        target: appMainWindow
        function onUpdateTextAttribute() { if (!props.artText) props.record = appMainWindow.textAttribute }
        function onUpdateArtTextAttribute() { if (props.artText) props.record = appMainWindow.arttextAttribute }
    }

    // Art text: font, glyph colour and vertical layout.
    Column {
        objectName: "artTextPanel"
        visible: props.artText
        spacing: Theme.px(6)
        VdLabel {
            text: Theme.tr("IDS_ART_TEXT", "Art text")
            colorKey: "rightToolBarTitleColor"
            sizeKey: "font13"
        }
        ComboBox {
            objectName: "artTextFontFamily"
            width: Theme.px(200)
            height: Theme.px(30)
            font.pixelSize: Theme.font("font12")
            model: props.artText ? appMainWindow.getFontFamilies() : []
            currentIndex: appMainWindow.getFontFamilyIndex(props.record.font_family || "")
            onActivated: appMainWindow.setArtTextParam({ "font_family": model[index], "action": "confirm" }, false)
        }
        Row {
            spacing: Theme.px(6)
            Rectangle {
                width: Theme.px(96)
                height: Theme.px(30)
                radius: Theme.px(3)
                color: Theme.color("inputDlgInputBgColor")
                border.width: 1
                border.color: Theme.color("inputBorderColor")
                TextInput {
                    objectName: "artTextColor"
                    anchors.fill: parent
                    anchors.leftMargin: Theme.px(6)
                    verticalAlignment: TextInput.AlignVCenter
                    selectByMouse: true
                    clip: true
                    color: Theme.color("mainText")
                    font.pixelSize: Theme.font("font12")
                    text: typeof props.record.color === "string" ? props.record.color : ""
                    onAccepted: {
                        if (/^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$/.test(text))
                            appMainWindow.setArtTextParam({ "color": text, "fillcolor": text, "action": "confirm" }, false)
                    }
                }
            }
            VdIconButton {
                objectName: "artTextVertical"
                iconName: "format-text-direction-vertical"
                iconSize: Theme.px(18)
                implicitWidth: Theme.px(32)
                implicitHeight: Theme.px(30)
                checked: props.record.font_somehow === true
                onClicked: {
                    appMainWindow.doArtTextSwitch()
                    appMainWindow.setArtTextParam({ "font_somehow": !checked, "action": "confirm" }, false)
                }
            }
        }
    }

    VdTextBorderSetting {
        width: parent.width
        artText: props.artText
        record: props.record
    }
    VdTextShadow {
        width: parent.width
    }
    VdFillSection {
        objectName: "textFill"
        width: parent.width
        isPage: false
    }
}
