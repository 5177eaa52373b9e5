import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// The sign tool's pen and fill: width, line style, line ends, pen colour and fill. Each
// confirmed value goes to the window and into the stored shape choices.
Row {
    id: setting
    objectName: "signSetting"
    spacing: Theme.px(8)

    property var record: appMainWindow.shapeAttribute
    readonly property var styleIcons: ["newline", "format-line-spacing-double", "edit-line-width",
                                       "draw-line", "draw-path"]

    Connections {
        target: appMainWindow
        function onUpdateShapeAttribute() { setting.record = appMainWindow.shapeAttribute }
    }


    function apply(params) {
        appMainWindow.setShapeParam(params)
        appMainWindow.userOperRecord = { "signparam": params }
    }

    function colorText(value) {
        return value === undefined || value === null ? "transparent" : String(value)
    }

    VdLabel { anchors.verticalCenter: parent.verticalCenter; text: Theme.tr("IDS_SIGN_WIDTH", "Width") }
    SpinBox {
        objectName: "signPenWidth"
        anchors.verticalCenter: parent.verticalCenter
        from: 1; to: 100; editable: true
        value: setting.record && setting.record.pen_width !== undefined ? setting.record.pen_width : 2
        onValueModified: setting.apply({ "pen_width": value })
    }
    Row {
        objectName: "signPenStyles"
        anchors.verticalCenter: parent.verticalCenter
        visible: setting.record && setting.record.penstyle === true
        spacing: Theme.px(2)
        Repeater {
            model: 5
            VdIconButton {
                objectName: "signPenStyle_" + (index + 1)
                iconName: setting.styleIcons[index]
                iconSize: Theme.px(18)
                checked: setting.record && setting.record.pen_style === index + 1
                onClicked: setting.apply({ "pen_style": index + 1 })
            }
        }
    }
    Row {
        objectName: "signLineSymbols"
        anchors.verticalCenter: parent.verticalCenter
        visible: setting.record && setting.record.linesymbol === true
        spacing: Theme.px(4)
        SpinBox {
            id: symbolBegin
            objectName: "signSymbolBegin"
            from: 0; to: 5
            onValueModified: setting.apply({ "symbolbegin": value, "symbolend": symbolEnd.value })
        }
        SpinBox {
            id: symbolEnd
            objectName: "signSymbolEnd"
            from: 0; to: 5
            onValueModified: setting.apply({ "symbolbegin": symbolBegin.value, "symbolend": value })
        }
    }
    VdLabel { anchors.verticalCenter: parent.verticalCenter; text: Theme.tr("IDS_SIGN_COLOR", "Colour") }
    VdColorSwatch {
        colorKey: "sign_color"
        anchors.verticalCenter: parent.verticalCenter
        current: setting.colorText(setting.record ? setting.record.pen_color : undefined)
        onPicked: if (action === "confirm") setting.apply({ "pen_color": color })
    }
    VdLabel { anchors.verticalCenter: parent.verticalCenter; text: Theme.tr("IDS_SIGN_FILL", "Fill") }
    CheckBox {
        objectName: "signFillOn"
        anchors.verticalCenter: parent.verticalCenter
        checked: setting.record && setting.record.is_fill_enable === true
        onToggled: {
            var color = checked ? setting.colorText(setting.record.fill_color) : "transparent"
            appMainWindow.setShapeParam({ "fill_color": color, "fill_type": checked ? 1 : 0 })
            appMainWindow.shapeAttribute = { "is_fill_enable": checked }
            appMainWindow.userOperRecord = { "signparam": { "is_fill_enable": checked, "fill_type": checked ? 1 : 0 } }
        }
    }
    VdColorSwatch {
        colorKey: "sign_fillcolor"
        anchors.verticalCenter: parent.verticalCenter
        current: setting.colorText(setting.record ? setting.record.fill_color : undefined)
        onPicked: if (action === "confirm") {
            appMainWindow.setShapeParam({ "fill_color": color, "fill_type": 1 })
            appMainWindow.shapeAttribute = { "is_fill_enable": true }
            appMainWindow.userOperRecord = { "signparam": { "fill_color": color, "fill_type": 1, "is_fill_enable": true } }
        }
    }
}
