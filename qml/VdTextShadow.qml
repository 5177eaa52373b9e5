import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// The shadow of the selected text or art text: on or off, colour and offset.
Column {
    id: shadow
    objectName: "textShadow"
    spacing: Theme.px(6)

    property var record: appMainWindow.shadowAttribute


    function apply(params) {
        appMainWindow.setOtherParam({ "action": "startview" }, false)
        params.action = "confirm"
        appMainWindow.setOtherParam(params, false)
    }

    Connections {
        target: appMainWindow
        function onUpdateShadowAttribute() { shadow.record = appMainWindow.shadowAttribute }
    }

    Row {
        spacing: Theme.px(6)
        CheckBox {
            objectName: "textShadowEnable"
            checked: shadow.record.shadow_enable === true
            onToggled: shadow.apply({ "shadow_enable": checked })
        }
        VdLabel {
            anchors.verticalCenter: parent.verticalCenter
            text: Theme.tr("IDS_TEXT_SHADOW", "Shadow")
            colorKey: "rightToolBarTitleColor"
            sizeKey: "font13"
        }
    }
    Row {
        spacing: Theme.px(6)
        enabled: shadow.record.shadow_enable === true
        opacity: enabled ? 1 : 0.4
        Rectangle {
            width: Theme.px(96)
            height: Theme.px(30)
            radius: Theme.px(3)
            color: Theme.color("inputDlgInputBgColor")
            border.width: 1
            border.color: Theme.color("inputBorderColor")
            TextInput {
                objectName: "textShadowColor"
                anchors.fill: parent
                anchors.leftMargin: Theme.px(6)
                verticalAlignment: TextInput.AlignVCenter
                selectByMouse: true
                clip: true
                color: Theme.color("mainText")
                font.pixelSize: Theme.font("font12")
                text: typeof shadow.record.shadow_color === "string" ? shadow.record.shadow_color : ""
                onAccepted: {
                    if (/^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$/.test(text))
                        shadow.apply({ "shadow_color": (text.length === 7 ? "#80" + text.slice(1) : text).toUpperCase() })
                }
            }
        }
        SpinBox {
            objectName: "textShadowOffsetX"
            width: Theme.px(84)
            height: Theme.px(30)
            font.pixelSize: Theme.font("font12")
            from: -500
            to: 500
            editable: true
            value: shadow.record.shadow_offsetX || 0
            onValueModified: shadow.apply({ "shadow_offsetX": value })
        }
        SpinBox {
            objectName: "textShadowOffsetY"
            width: Theme.px(84)
            height: Theme.px(30)
            font.pixelSize: Theme.font("font12")
            from: -500
            to: 500
            editable: true
            value: shadow.record.shadow_offsetY || 0
            onValueModified: shadow.apply({ "shadow_offsetY": value })
        }
    }
}
