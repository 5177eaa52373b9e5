import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// The new-image dialog: size, resolution, background and colour space of a blank
// document. Confirm writes them into docInfo and starts the new document.
Rectangle {
    id: page
    objectName: "newImage"
    readonly property string pageName: "VdNewImage.qml"
    readonly property var info: appMainWindow.docInfo
    color: Theme.color("primaryDialogMaskBgColor")

    // "white", "transparent" or "color"; the colour field holds the custom colour.
    property string background: info.docBgColor === "transparent" ? "transparent"
                                : (info.docBgColor && info.docBgColor !== "white" ? "color" : "white")
    property int colorSpace: info.docColorSpace === 1 ? 1 : 0
    readonly property var colorspace: typeof colorspaceController !== "undefined" ? colorspaceController : null
    readonly property string colorMode: colorSpace === 1 ? "CMYK" : "RGB"
    readonly property int widthValue: parseInt(widthField.text) || 0
    readonly property int heightValue: parseInt(heightField.text) || 0
    readonly property int resolutionValue: parseInt(resolutionField.text) || 0
    readonly property bool colorOk: background !== "color" || /^#[0-9A-Fa-f]{6}$/.test(colorField.text)
    readonly property bool valid: appMainWindow.isCanvasSizeAllowed(widthValue, heightValue)
                                  && resolutionValue > 0 && colorOk

    // The profiles of a mode, without the settings page's action rows.
    function profileNames(mode) {
        if (!colorspace)
            return []
        colorspace.getColorspaceModel(mode, pageName)
        return colorspace.getColorspaceNameList(mode)
    }

    readonly property var presetTabs: typeof newCreateListModel !== "undefined" ? newCreateListModel : null
    readonly property var presets: typeof newCreateItemModel !== "undefined" ? newCreateItemModel : null
    property int presetTab: 0
    property int presetIndex: -1

    function selectTab(index) {
        presetTab = index
        presetIndex = -1
        appMainWindow.selectMaterialList("new_create", index)
    }
    // Millimetres and inches become pixels at the preset's own resolution.
    function toPixels(value, unit, dpi) {
        if (unit === "mm")
            return Math.round(value / 25.4 * dpi)
        if (unit === "inch")
            return Math.round(value * dpi)
        return Math.round(value)
    }
    function applyPreset(index) {
        if (!presets || index < 0)
            return
        presetIndex = index
        var dpi = Number(presets.get(index, "dpi")) || 72
        var unit = String(presets.get(index, "sizeUnit") || "pixel")
        widthField.text = String(toPixels(Number(presets.get(index, "w")) || 0, unit, dpi))
        heightField.text = String(toPixels(Number(presets.get(index, "h")) || 0, unit, dpi))
        resolutionField.text = String(Math.round(dpi))
        var bg = String(presets.get(index, "bgColor") || "white")
        if (bg === "white" || bg === "transparent") {
            background = bg
        } else {
            background = "color"
            colorField.text = bg
        }
    }
    // The confirmed size heads the recent list next time.
    function rememberSize(bg) {
        var label = Theme.tr("IDS_LABEL_PIXEL", "pixel")
        var size = widthValue + "*" + heightValue
        appMainWindow.addToUserRecendUsed(JSON.stringify({
            "name": size, "title": size,
            "desc": size + label + "@" + resolutionValue + "dpi",
            "w": widthValue, "h": heightValue, "sizeUnit": "pixel", "direction": "H",
            "dpi": resolutionValue, "bgColor": bg, "icon": "", "colorMode": colorMode, "code": "user_defined"
        }))
    }

    Component.onCompleted: selectTab(0)

    function close() {
        appMainWindow.closeDialog(pageName)
    }

    // One document per confirm: a Return that both a field and the page see confirms once.
    property bool confirmed: false
    function confirm() {
        if (!valid || confirmed)
            return
        confirmed = true
        var bg = background === "color" ? colorField.text : background
        appMainWindow.docInfo = {
            "docWidth": widthValue,
            "docHeight": heightValue,
            "docRatio": resolutionValue,
            "docBgColor": bg,
            "docColorSpace": colorSpace
        }
        var mode = colorMode
        var profile = profileBox.currentIndex
        rememberSize(bg)
        close()
        appMainWindow.newDocument()
        if (colorspace && profile >= 0)
            colorspace.selectColorspace(mode, profile)
    }

    Connections {
        target: appMainWindow
        function onNotifyCloseNewImage() { page.close() }
    }

    // Enter confirms and Escape cancels, from any field of the dialog.
    focus: true
    Keys.onReturnPressed: page.confirm()
    Keys.onEnterPressed: page.confirm()
    Keys.onEscapePressed: page.close()

    MouseArea { anchors.fill: parent }

    Rectangle {
        id: panel
        objectName: "newImagePanel"
        anchors.centerIn: parent
        width: Theme.px(900)
        height: Math.max(content.implicitHeight, Theme.px(420)) + Theme.px(40)
        radius: Theme.px(6)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")

        // The preset sizes: a tab per group, a grid of the group's sizes.
        Item {
            id: presetArea
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom; margins: Theme.px(20) }
            width: Theme.px(340)

            ListView {
                id: tabView
                objectName: "newImagePresetTabs"
                anchors { left: parent.left; right: parent.right; top: parent.top }
                height: Theme.px(30)
                orientation: ListView.Horizontal
                spacing: Theme.px(4)
                clip: true
                model: page.presetTabs
                delegate: Rectangle {
                    objectName: "newImagePresetTab_" + index
                    width: tabLabel.implicitWidth + Theme.px(16)
                    height: tabView.height
                    radius: Theme.px(4)
                    color: index === page.presetTab ? Theme.color("primarySelectedColor") : "transparent"
                    VdLabel {
                        id: tabLabel
                        anchors.centerIn: parent
                        colorKey: "dialogText"
                        text: model.listName || ""
                    }
                    MouseArea { anchors.fill: parent; onClicked: page.selectTab(index) }
                }
            }

            GridView {
                id: presetGrid
                objectName: "newImagePresets"
                anchors { left: parent.left; right: parent.right; top: tabView.bottom; bottom: parent.bottom; topMargin: Theme.px(8) }
                clip: true
                cellWidth: width / 2
                cellHeight: Theme.px(64)
                model: page.presets
                delegate: Item {
                    objectName: "newImagePreset_" + index
                    width: presetGrid.cellWidth
                    height: presetGrid.cellHeight
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: Theme.px(3)
                        radius: Theme.px(4)
                        color: index === page.presetIndex ? Theme.color("primarySelectedColor") : Theme.color("dialogBg")
                        border.color: Theme.color("inputBorderColor")
                        Column {
                            anchors.centerIn: parent
                            width: parent.width - Theme.px(8)
                            spacing: Theme.px(2)
                            VdLabel {
                                objectName: "newImagePresetName"
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                elide: Text.ElideRight
                                colorKey: "dialogText"
                                font.bold: true
                                text: model.name || ""
                            }
                            VdLabel {
                                objectName: "newImagePresetDesc"
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                elide: Text.ElideRight
                                sizeKey: "font10"
                                colorKey: "dialogText"
                                text: model.desc || ""
                            }
                        }
                    }
                    MouseArea { anchors.fill: parent; onClicked: page.applyPreset(index) }
                }
            }
        }

        Rectangle {
            anchors { left: presetArea.right; top: parent.top; bottom: parent.bottom; margins: Theme.px(20) }
            width: 1
            color: Theme.color("dialogBd")
        }

        Column {
            id: content
            anchors { left: presetArea.right; right: parent.right; top: parent.top; margins: Theme.px(20); leftMargin: Theme.px(41) }
            spacing: Theme.px(14)

            VdLabel {
                text: Theme.tr("IDS_NEW_IMAGE_TITLE", "New image")
                sizeKey: "font16"
                colorKey: "dialogTitle"
                font.bold: true
            }

            FormRow {
                label: Theme.tr("IDS_LABEL_WIDTH", "Width")
                NumberField { id: widthField; objectName: "newImageWidth"; text: String(page.info.docWidth || 1280); unit: "px" }
            }
            FormRow {
                label: Theme.tr("IDS_LABEL_HEIGHT", "Height")
                NumberField { id: heightField; objectName: "newImageHeight"; text: String(page.info.docHeight || 720); unit: "px" }
            }
            FormRow {
                label: Theme.tr("IDS_LABEL_RESOLUTION", "Resolution")
                NumberField { id: resolutionField; objectName: "newImageResolution"; text: String(page.info.docRatio || 300); unit: "dpi" }
            }
            FormRow {
                label: Theme.tr("IDS_LABEL_BACKGROUND", "Background")
                Choice { objectName: "newImageBgWhite"; text: Theme.tr("IDS_BG_WHITE", "White"); primary: page.background === "white"; onClicked: page.background = "white" }
                Choice { objectName: "newImageBgTransparent"; text: Theme.tr("IDS_BG_TRANSPARENT", "Transparent"); primary: page.background === "transparent"; onClicked: page.background = "transparent" }
                Choice { objectName: "newImageBgColor"; text: Theme.tr("IDS_BG_COLOR", "Colour"); primary: page.background === "color"; onClicked: page.background = "color" }
            }
            FormRow {
                visible: page.background === "color"
                label: ""
                Rectangle {
                    width: Theme.px(30)
                    height: Theme.px(30)
                    radius: Theme.px(4)
                    border.color: Theme.color("inputBorderColor")
                    color: page.colorOk ? colorField.text : "transparent"
                }
                Field {
                    id: colorField
                    objectName: "newImageColorValue"
                    text: page.info.docBgColor && String(page.info.docBgColor).charAt(0) === "#"
                          ? String(page.info.docBgColor) : "#FFFFFF"
                    validator: RegExpValidator { regExp: /#[0-9A-Fa-f]{0,6}/ }
                }
            }
            FormRow {
                label: Theme.tr("IDS_LABEL_COLORSPACE", "Colour space")
                Choice { objectName: "newImageRgb"; text: "RGB"; primary: page.colorSpace === 0; onClicked: page.colorSpace = 0 }
                Choice { objectName: "newImageCmyk"; text: "CMYK"; primary: page.colorSpace === 1; onClicked: page.colorSpace = 1 }
            }
            FormRow {
                label: Theme.tr("IDS_LABEL_PROFILE", "Profile")
                ComboBox {
                    id: profileBox
                    objectName: "newImageProfile"
                    width: Theme.px(340)
                    height: Theme.px(30)
                    font.pixelSize: Theme.font("font12")
                    model: page.profileNames(page.colorMode)
                    currentIndex: page.colorspace && model.length > 0 ? page.colorspace.getModelCurrentIndex(page.colorMode) : -1
                }
            }

            VdLabel {
                objectName: "newImageSizeHint"
                visible: !page.valid
                colorKey: "dialogText"
                text: Theme.tr("IDS_NEW_IMAGE_SIZE_HINT",
                                              "Width and height from 1 to 32767 px, within the largest picture size.")
                wrapMode: Text.Wrap
                width: content.width
            }

            Row {
                anchors.right: parent.right
                spacing: Theme.px(12)
                VdTextButton {
                    objectName: "newImageCancel"
                    text: Theme.tr("IDS_BTN_CANCEL", "Cancel")
                    onClicked: page.close()
                }
                VdTextButton {
                    objectName: "newImageConfirm"
                    primary: true
                    opacity: page.valid ? 1.0 : 0.4
                    text: Theme.tr("IDS_BTN_CONFIRM", "Confirm")
                    onClicked: page.confirm()
                }
            }
        }
    }

    // A caption column and the row's controls.
    component FormRow: Row {
        property string label: ""
        spacing: Theme.px(8)
        VdLabel {
            width: Theme.px(110)
            height: Theme.px(30)
            verticalAlignment: Text.AlignVCenter
            colorKey: "dialogText"
            text: parent.label
        }
    }

    // A one-line input with the dialog's frame.
    component Field: Rectangle {
        property alias text: input.text
        property alias validator: input.validator
        width: Theme.px(140)
        height: Theme.px(30)
        radius: Theme.px(4)
        color: Theme.color("dialogBg")
        border.color: input.activeFocus ? Theme.color("btnPrimaryNormal") : Theme.color("inputBorderColor")
        TextInput {
            id: input
            anchors.fill: parent
            anchors.leftMargin: Theme.px(8)
            anchors.rightMargin: Theme.px(8)
            verticalAlignment: TextInput.AlignVCenter
            selectByMouse: true
            // Tab walks the fields in order; a field reached so is typed over.
            activeFocusOnTab: true
            onActiveFocusChanged: if (activeFocus) selectAll()
            color: Theme.color("dialogText")
            font.pixelSize: Theme.font("font14")
            // Return goes on to the page, which confirms.
        }
    }

    component NumberField: Row {
        property alias text: field.text
        property string unit: ""
        spacing: Theme.px(8)
        Field {
            id: field
            validator: IntValidator { bottom: 0; top: 999999 }
        }
        VdLabel { height: Theme.px(30); verticalAlignment: Text.AlignVCenter; colorKey: "dialogText"; text: parent.unit }
    }

    component Choice: VdTextButton {
        implicitHeight: Theme.px(30)
    }
}
