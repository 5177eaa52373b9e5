import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// The outline of the selected text or art text: width and colour, each change one undo step.
Column {
    id: border
    objectName: "textBorderSetting"
    spacing: Theme.px(6)

    // True for art text, whose attributes go through the art-text protocol.
    property bool artText: false
    property var record: ({})


    function apply(params) {
        if (border.artText) {
            params.action = "confirm"
            appMainWindow.setArtTextParam(params, false)
        } else {
            appMainWindow.setTextParam({ "action": "startview" })
            params.action = "confirm"
            appMainWindow.setTextParam(params)
        }
    }

    VdLabel {
        text: Theme.tr("IDS_TEXT_BORDER", "Outline")
        colorKey: "rightToolBarTitleColor"
        sizeKey: "font13"
    }
    Row {
        spacing: Theme.px(6)
        SpinBox {
            objectName: "textBorderWidth"
            width: Theme.px(96)
            height: Theme.px(30)
            font.pixelSize: Theme.font("font12")
            from: 0
            to: 100
            editable: true
            value: border.record.pen_width || 0
            onValueModified: border.apply({ "pen_width": value })
        }
        // A text's pen colour is its glyph colour (the text tool bar's); art text has an outline colour.
        Rectangle {
            visible: border.artText
            width: Theme.px(96)
            height: Theme.px(30)
            radius: Theme.px(3)
            color: Theme.color("inputDlgInputBgColor")
            border.width: 1
            border.color: Theme.color("inputBorderColor")
            TextInput {
                objectName: "textBorderColor"
                anchors.fill: parent
                anchors.leftMargin: Theme.px(6)
                verticalAlignment: TextInput.AlignVCenter
                selectByMouse: true
                clip: true
                color: Theme.color("mainText")
                font.pixelSize: Theme.font("font12")
                text: border.record.pen_color || ""
                onAccepted: {
                    if (/^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$/.test(text))
                        border.apply({ "pen_color": (text.length === 7 ? "#FF" + text.slice(1) : text).toUpperCase() })
                }
            }
        }
    }
}
