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

    function close() {
        appMainWindow.closeDialog(pageName)
    }

    function confirm() {
        if (!valid)
            return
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
        width: Theme.px(520)
        height: content.implicitHeight + Theme.px(40)
        radius: Theme.px(6)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")

        Column {
            id: content
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(20) }
            spacing: Theme.px(14)

            VdLabel {
                text: appTranslator.getString("IDS_NEW_IMAGE_TITLE", "New image")
                sizeKey: "font16"
                colorKey: "dialogTitle"
                font.bold: true
            }

            FormRow {
                label: appTranslator.getString("IDS_LABEL_WIDTH", "Width")
                NumberField { id: widthField; objectName: "newImageWidth"; text: String(page.info.docWidth || 1280); unit: "px" }
            }
            FormRow {
                label: appTranslator.getString("IDS_LABEL_HEIGHT", "Height")
                NumberField { id: heightField; objectName: "newImageHeight"; text: String(page.info.docHeight || 720); unit: "px" }
            }
            FormRow {
                label: appTranslator.getString("IDS_LABEL_RESOLUTION", "Resolution")
                NumberField { id: resolutionField; objectName: "newImageResolution"; text: String(page.info.docRatio || 300); unit: "dpi" }
            }
            FormRow {
                label: appTranslator.getString("IDS_LABEL_BACKGROUND", "Background")
                Choice { objectName: "newImageBgWhite"; text: appTranslator.getString("IDS_BG_WHITE", "White"); primary: page.background === "white"; onClicked: page.background = "white" }
                Choice { objectName: "newImageBgTransparent"; text: appTranslator.getString("IDS_BG_TRANSPARENT", "Transparent"); primary: page.background === "transparent"; onClicked: page.background = "transparent" }
                Choice { objectName: "newImageBgColor"; text: appTranslator.getString("IDS_BG_COLOR", "Colour"); primary: page.background === "color"; onClicked: page.background = "color" }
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
                label: appTranslator.getString("IDS_LABEL_COLORSPACE", "Colour space")
                Choice { objectName: "newImageRgb"; text: "RGB"; primary: page.colorSpace === 0; onClicked: page.colorSpace = 0 }
                Choice { objectName: "newImageCmyk"; text: "CMYK"; primary: page.colorSpace === 1; onClicked: page.colorSpace = 1 }
            }
            FormRow {
                label: appTranslator.getString("IDS_LABEL_PROFILE", "Profile")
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
                text: appTranslator.getString("IDS_NEW_IMAGE_SIZE_HINT",
                                              "Width and height from 1 to 32767 px, within the largest picture size.")
                wrapMode: Text.Wrap
                width: content.width
            }

            Row {
                anchors.right: parent.right
                spacing: Theme.px(12)
                VdTextButton {
                    objectName: "newImageCancel"
                    text: appTranslator.getString("IDS_BTN_CANCEL", "Cancel")
                    onClicked: page.close()
                }
                VdTextButton {
                    objectName: "newImageConfirm"
                    primary: true
                    opacity: page.valid ? 1.0 : 0.4
                    text: appTranslator.getString("IDS_BTN_CONFIRM", "Confirm")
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
            color: Theme.color("dialogText")
            font.pixelSize: Theme.font("font14")
            onAccepted: page.confirm()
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
