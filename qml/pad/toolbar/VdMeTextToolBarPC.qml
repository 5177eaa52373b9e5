import QtQuick 2.15
import QtQuick.Controls 2.15
import Qt.labs.platform 1.1 as Platform
import "../../theme"
import "../.."

// The text tool's options in the top tool bar: font family, style and size, bold, italic,
// underline, glyph colour, alignment, letter and line spacing, writing direction, and a
// new text box typed in the input dialog. While a text is edited the changes go to its
// selected characters; each change is also remembered for the next text.
// A narrow window scrolls the bar sideways.
Flickable {
    objectName: "textToolBarArea"
    contentWidth: bar.implicitWidth
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Row {
        id: bar
        objectName: "textToolBar"
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.px(3)

        property var record: ({})
        property bool colourPreviewing: false
        property bool horizontal: record.text_horizontal === undefined ? true : record.text_horizontal
        // Alignment flags: left, centre, right, justified; vertical text has its own four.
        readonly property var horizontalAlignments: [0x0001, 0x0004, 0x0002, 0x0008]
        readonly property var verticalAlignments: [0x0020, 0x0080, 0x0040, 0x0100]
        readonly property var alignmentIcons: ["format-justify-left", "format-justify-center",
                                               "format-justify-right", "format-justify-fill"]
        readonly property var alignmentTexts: [["IDS_TEXT_ALIGN_LEFT", "Align left"],
                                               ["IDS_TEXT_ALIGN_CENTER", "Centre"],
                                               ["IDS_TEXT_ALIGN_RIGHT", "Align right"],
                                               ["IDS_TEXT_ALIGN_JUSTIFY", "Justify"]]


        function refresh() {
            bar.record = appMainWindow.getTextParam()
        }

        // One change: the text's snapshot opens, the change is confirmed as one undo step,
        // then remembered for the next text and in the window's record.
        function apply(params) {
            appMainWindow.setTextParam({}, "startview")
            remember(params)
        }

        // #AARRGGBB of a colour text and an alpha of 0 to 255.
        function argb(name, alpha) {
            var hex = String(name).replace("#", "")
            if (hex.length === 8)
                hex = hex.slice(2)
            var a = ("0" + Math.max(0, Math.min(255, alpha === undefined ? 255 : alpha)).toString(16)).slice(-2)
            return ("#" + a + hex).toUpperCase()
        }

        // Confirms a change opened with "startview" and keeps it for the next text.
        function remember(params) {
            appMainWindow.setTextParam(params, "confirm")
            appMainWindow.userOperRecord = { "textparam": params }
            appMainWindow.textAttribute = params
            var merged = {}
            for (var k in bar.record)
                merged[k] = bar.record[k]
            for (var p in params)
                merged[p] = params[p]
            bar.record = merged
        }

        function alignmentIndex() {
            var list = bar.horizontal ? bar.horizontalAlignments : bar.verticalAlignments
            return list.indexOf(bar.record.textalignment)
        }

        Component.onCompleted: refresh()

        Connections {
            target: appMainWindow
            function onUpdateTextAttribute() { bar.record = appMainWindow.textAttribute }
            // The colour selector's answers for the glyph colour: previews on the text, then
            // one undo step on confirm, or the old colour back on cancel.
            function onColorSelectionChanged(opkey, action, params) {
                if (opkey !== "fontcolor")
                    return
                var colour = { "pen_color": bar.argb(params.color, params.alpha) }
                if (action === "preview") {
                    if (!bar.colourPreviewing)
                        appMainWindow.setTextParam({}, "startview")
                    bar.colourPreviewing = true
                    appMainWindow.setTextParam(colour, "")
                } else if (action === "cancel") {
                    if (bar.colourPreviewing)
                        appMainWindow.setTextParam({}, "cancel")
                    bar.colourPreviewing = false
                } else if (action === "confirm") {
                    if (bar.colourPreviewing)
                        bar.remember(colour)
                    else
                        bar.apply(colour)
                    bar.colourPreviewing = false
                }
            }
        }

        ComboBox {
            id: family
            objectName: "textFontFamily"
            anchors.verticalCenter: parent.verticalCenter
            width: Theme.px(112)
            height: Theme.px(32)
            font.pixelSize: Theme.font("font12")
            model: appMainWindow.getFontFamilies()
            currentIndex: appMainWindow.getFontFamilyIndex(bar.record.font_family || "")
            onActivated: bar.apply({ "font_family": model[index] })
        }
        ComboBox {
            objectName: "textFontStyle"
            anchors.verticalCenter: parent.verticalCenter
            width: Theme.px(84)
            height: Theme.px(32)
            font.pixelSize: Theme.font("font12")
            model: appMainWindow.getFontStyles(bar.record.font_family || "")
            currentIndex: {
                var styles = [bar.record.font_style || "", "Regular", "Book", "Normal"]
                for (var i = 0; i < styles.length; ++i) {
                    if (styles[i] !== "" && model.indexOf(styles[i]) >= 0)
                        return model.indexOf(styles[i])
                }
                return 0
            }
            onActivated: bar.apply({ "font_style": model[index] })
        }
        VdSpinBox {
            id: size
            objectName: "textFontSize"
            anchors.verticalCenter: parent.verticalCenter
            width: Theme.px(96)
            from: 1
            to: 999
            editable: true
            value: bar.record.font_pointsize || 20
            onValueModified: bar.apply({ "font_pointsize": value })
        }
        VdIconButton {
            objectName: "textBold"
            iconName: "format-text-bold"
            iconSize: Theme.px(18)
            implicitWidth: Theme.px(32)
            checked: bar.record.font_bold === true
            onClicked: bar.apply({ "font_bold": !checked })
        }
        VdIconButton {
            objectName: "textItalic"
            iconName: "format-text-italic"
            iconSize: Theme.px(18)
            implicitWidth: Theme.px(32)
            checked: bar.record.font_italic === true
            onClicked: bar.apply({ "font_italic": !checked })
        }
        VdIconButton {
            objectName: "textUnderline"
            iconName: "format-text-underline"
            iconSize: Theme.px(18)
            implicitWidth: Theme.px(32)
            checked: bar.record.font_underline === true
            onClicked: bar.apply({ "font_underline": !checked })
        }
        VdColorSwatch {
            objectName: "textColorSelect"
            anchors.verticalCenter: parent.verticalCenter
            colorKey: "fontcolor"
            current: bar.record.pen_color || "#FF000000"
        }
        // The glyph colour as #RRGGBB or #AARRGGBB, applied on Return; the swatch before
        // it shows the colour.
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: Theme.px(80)
            height: Theme.px(32)
            radius: Theme.px(3)
            color: Theme.color("inputDlgInputBgColor")
            border.width: 1
            border.color: Theme.color("inputBorderColor")
            TextInput {
                objectName: "textColor"
                anchors { fill: parent; leftMargin: Theme.px(6); rightMargin: Theme.px(4) }
                verticalAlignment: TextInput.AlignVCenter
                selectByMouse: true
                clip: true
                color: Theme.color("mainText")
                font.pixelSize: Theme.font("font12")
                text: bar.record.pen_color || ""
                // RRGGBB or AARRGGBB, with or without "#": a double click picks the digits
                // only, so a typed code may follow the field's own "#". The record keeps
                // #AARRGGBB; anything else puts the current colour back.
                onAccepted: {
                    var hex = text.replace(/[#\s]/g, "")
                    if (/^([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$/.test(hex))
                        bar.apply({ "pen_color": ("#" + (hex.length === 6 ? "FF" : "") + hex).toUpperCase() })
                    text = Qt.binding(function() { return bar.record.pen_color || "" })
                }
            }
        }
        // One button with the current alignment, the four in a menu of its own window (the
        // bar's view is too low to hold a list): four buttons would not leave the bar room.
        VdIconButton {
            id: alignButton
            objectName: "textAlign"
            iconName: bar.alignmentIcons[Math.max(0, bar.alignmentIndex())]
            iconSize: Theme.px(18)
            implicitWidth: Theme.px(32)
            tip: Theme.tr("IDS_TEXT_ALIGNMENT", "Alignment")
            onClicked: alignMenu.open(alignButton)
            Platform.Menu {
                id: alignMenu
                Instantiator {
                    model: 4
                    delegate: Platform.MenuItem {
                        text: Theme.tr(bar.alignmentTexts[index][0], bar.alignmentTexts[index][1])
                        icon.name: bar.alignmentIcons[index]
                        checkable: true
                        checked: bar.alignmentIndex() === index
                        onTriggered: bar.apply({ "textalignment": (bar.horizontal ? bar.horizontalAlignments
                                                                                 : bar.verticalAlignments)[index] })
                    }
                    onObjectAdded: alignMenu.insertItem(index, object)
                    onObjectRemoved: alignMenu.removeItem(object)
                }
            }
        }
        VdSpinBox {
            objectName: "textLetterSpacing"
            anchors.verticalCenter: parent.verticalCenter
            width: Theme.px(84)
            from: 0
            to: 1000
            stepSize: 10
            editable: true
            value: bar.record.font_letterspacing === undefined ? 100 : bar.record.font_letterspacing
            onValueModified: bar.apply({ "font_letterspacing": value })
        }
        VdSpinBox {
            objectName: "textLineSpacing"
            anchors.verticalCenter: parent.verticalCenter
            width: Theme.px(84)
            from: 0
            to: 1000
            stepSize: 10
            editable: true
            value: bar.record.font_rowspacing === undefined ? 100 : bar.record.font_rowspacing
            onValueModified: bar.apply({ "font_rowspacing": value })
        }
        VdIconButton {
            objectName: "textDirection"
            iconName: bar.horizontal ? "format-text-direction-horizontal" : "format-text-direction-vertical"
            iconSize: Theme.px(18)
            implicitWidth: Theme.px(32)
            tip: Theme.tr("IDS_TEXT_VERTICAL", "Vertical text")
            checked: !bar.horizontal
            onClicked: bar.apply({ "text_horizontal": !bar.horizontal })
        }
        VdIconButton {
            objectName: "textBox"
            iconName: "insert-text-frame"
            iconSize: Theme.px(18)
            implicitWidth: Theme.px(32)
            tip: Theme.tr("IDS_TEXT_BOX", "Text box…")
            onClicked: padController.insertTextObject()
        }
    }
}
