import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "theme"
import "theme/PageString.js" as PageString

// JPEG options before a JPEG is written: quality, the encoding choice and a live size
// estimate. Confirm writes the file through the window and answers "confirm".
Rectangle {
    id: page
    objectName: "jpgOptionDialog"
    readonly property string pageName: "VdJPGOptionDlg.qml"
    readonly property int kilobytesPerMegabyte: 1024
    readonly property int kilobytesPerGigabyte: 1048576
    property string filePath: ""
    property string sizeText: ""
    readonly property int quality: Math.floor(qualitySlider.value * 25 / 3)
    readonly property bool optimized: optimizeButton.checked
    readonly property bool progressive: serialButton.checked

    color: Theme.color("primaryDialogMaskBgColor")

    function confirm() {
        appMainWindow.saveToJpgFile(page.filePath, page.quality, page.optimized, page.progressive, false)
        appMainWindow.closeDialog(page.pageName, {"modal_result": "confirm"})
    }
    function cancel() {
        appMainWindow.closeDialog(page.pageName, {"modal_result": "cancel"})
    }

    // Enter confirms and Escape cancels, as the two buttons do.
    focus: true
    Keys.onReturnPressed: page.confirm()
    Keys.onEnterPressed: page.confirm()
    Keys.onEscapePressed: page.cancel()

    function sizeLabel(kilobytes) {
        if (kilobytes > kilobytesPerGigabyte)
            return (kilobytes / kilobytesPerGigabyte).toFixed(3) + " G"
        if (kilobytes > kilobytesPerMegabyte)
            return (kilobytes / kilobytesPerMegabyte).toFixed(3) + " M"
        return kilobytes + " K"
    }

    function estimate() {
        if (previewBox.checked && filePath !== "")
            appMainWindow.saveToJpgFile(filePath, quality, optimized, progressive, true)
    }

    onQualityChanged: estimate()
    onOptimizedChanged: estimate()
    onProgressiveChanged: estimate()

    Connections {
        target: appMainWindow
        function onSettingPageChanged(pageData) {
            if (!PageString.isFor(pageData, page.pageName))
                return
            page.filePath = PageString.value(pageData, "filePath")
            page.estimate()
        }
        function onUpdateJpegFileSize(fileSize) { page.sizeText = page.sizeLabel(fileSize) }
    }

    // Clicks beside the panel stay here: the dialog is modal.
    MouseArea { anchors.fill: parent }

    Rectangle {
        id: panel
        anchors.centerIn: parent
        width: Theme.px(460)
        height: content.implicitHeight + Theme.px(40)
        radius: Theme.px(6)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")

        ColumnLayout {
            id: content
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(20) }
            spacing: Theme.px(12)

            VdLabel {
                text: Theme.tr("IDS_JPEG_OPTIONS", "JPEG Options")
                sizeKey: "font16"
                colorKey: "dialogTitle"
                font.bold: true
            }
            RowLayout {
                spacing: Theme.px(8)
                VdLabel {
                    text: Theme.tr("IDS_JPEG_QUALITY", "Quality")
                    colorKey: "dialogText"
                }
                Slider {
                    id: qualitySlider
                    objectName: "jpgOptionQuality"
                    Layout.fillWidth: true
                    from: 1
                    to: 12
                    stepSize: 1
                    snapMode: Slider.SnapAlways
                    value: 8
                }
                VdLabel {
                    objectName: "jpgOptionQualityValue"
                    text: Math.round(qualitySlider.value)
                    colorKey: "dialogText"
                }
            }
            ButtonGroup { id: encoding }
            RowLayout {
                spacing: Theme.px(8)
                RadioButton {
                    id: standardButton
                    objectName: "jpgOptionStandard"
                    checked: true
                    ButtonGroup.group: encoding
                    text: Theme.tr("IDS_JPEG_STANDARD", "Standard")
                    font.pixelSize: Theme.font("font13")
                }
                RadioButton {
                    id: optimizeButton
                    objectName: "jpgOptionOptimize"
                    ButtonGroup.group: encoding
                    text: Theme.tr("IDS_JPEG_OPTIMIZE", "Optimized")
                    font.pixelSize: Theme.font("font13")
                }
                RadioButton {
                    id: serialButton
                    objectName: "jpgOptionSerial"
                    ButtonGroup.group: encoding
                    text: Theme.tr("IDS_JPEG_SERIAL", "Progressive")
                    font.pixelSize: Theme.font("font13")
                }
            }
            RowLayout {
                spacing: Theme.px(8)
                CheckBox {
                    id: previewBox
                    objectName: "jpgOptionPreview"
                    checked: true
                    text: Theme.tr("IDS_JPEG_PREVIEW", "Preview")
                    font.pixelSize: Theme.font("font13")
                    onCheckedChanged: page.estimate()
                }
                VdLabel {
                    text: Theme.tr("IDS_JPEG_FILE_SIZE", "File size:")
                    colorKey: "dialogText"
                    visible: previewBox.checked
                }
                VdLabel {
                    objectName: "jpgOptionSize"
                    text: page.sizeText
                    colorKey: "dialogText"
                    visible: previewBox.checked
                }
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: Theme.px(12)
                VdTextButton {
                    objectName: "jpgOptionCancel"
                    text: Theme.tr("IDS_BTN_CANCEL", "Cancel")
                    onClicked: page.cancel()
                }
                VdTextButton {
                    objectName: "jpgOptionConfirm"
                    primary: true
                    text: Theme.tr("IDS_BTN_CONFIRM", "Confirm")
                    onClicked: page.confirm()
                }
            }
        }
    }
}
