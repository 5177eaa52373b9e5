import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "theme"

// Lays the pictures, or the pages of PDF files, out into one PDF: each page as large as
// its picture, A4 centred or stretched, or a customized size.
ColumnLayout {
    id: root
    objectName: "moreBatchGenPDF"

    readonly property string title: Theme.tr("IDS_BATCH_GEN_PDF", "Output PDF")
    readonly property real pixelsPerInch: 100
    readonly property real millimetresPerInch: 25.4
    property int lastUnit: 0

    function defaultName() {
        if (appMainWindow && typeof appMainWindow.getDefaultFileName === "function")
            return appMainWindow.getDefaultFileName()
        return Qt.formatDateTime(new Date(), "yyyyMMdd_hhmmss")
    }

    function pageType() {
        if (a4CenterButton.checked)
            return "A4Center"
        if (a4StretchButton.checked)
            return "A4Stretch"
        if (customButton.checked)
            return "Custom"
        return "Original"
    }

    function params() {
        var type = pageType()
        return {
            "cmdType": "BatchGenPDF",
            "filename": nameField.text,
            "destDir": dest.destDir,
            "isSourceDir": dest.isSourceDir,
            "type": type,
            "hv_type": type === "A4Center" ? centerOrientation.currentIndex
                                           : type === "A4Stretch" ? stretchOrientation.currentIndex : 0,
            "width": Math.trunc(Number(widthField.text) || 0),
            "height": Math.trunc(Number(heightField.text) || 0),
            "unit": unitBox.currentIndex
        }
    }

    // Whole-number parts converted at 100 pixels an inch, shown with at most three decimals.
    function convert(text, from, to) {
        var v = Math.trunc(Number(text) || 0)
        var inches = from === 1 ? v : from === 2 ? v / millimetresPerInch : v / pixelsPerInch
        var out = to === 1 ? inches : to === 2 ? inches * millimetresPerInch : inches * pixelsPerInch
        return Number(out.toFixed(3)).toString()
    }

    spacing: Theme.px(8)
    Component.onCompleted: {
        nameField.text = defaultName()
        if (appMainWindow && typeof appMainWindow.getCurFolderOfPictures === "function")
            dest.destDir = appMainWindow.getCurFolderOfPictures()
    }

    Label {
        text: Theme.tr("IDS_BATCH_FILE_PARA", "File Paras")
        color: Theme.color("dialogTitle")
        font.pixelSize: Theme.font("font14")
        font.bold: true
    }
    RowLayout {
        spacing: Theme.px(6)
        Label {
            text: Theme.tr("IDS_FILE_NAME", "File Name")
            color: Theme.color("dialogText")
            font.pixelSize: Theme.font("font13")
        }
        TextField {
            id: nameField
            objectName: "pdfFileName"
            Layout.fillWidth: true
            selectByMouse: true
            font.pixelSize: Theme.font("font13")
        }
    }
    ButtonGroup { id: typeGroup }
    RadioButton {
        id: originalButton
        objectName: "pdfOriginal"
        checked: true
        ButtonGroup.group: typeGroup
        text: Theme.tr("IDS_LABEL_ORIGINAL_CANVAS_SIZE", "Original Size")
        font.pixelSize: Theme.font("font13")
    }
    RowLayout {
        RadioButton {
            id: a4CenterButton
            objectName: "pdfA4Center"
            ButtonGroup.group: typeGroup
            text: Theme.tr("IDS_BATCH_BG_A4", "A4 Center")
            font.pixelSize: Theme.font("font13")
        }
        ComboBox {
            id: centerOrientation
            objectName: "pdfA4CenterOrientation"
            enabled: a4CenterButton.checked
            model: [Theme.tr("IDS_BATCH_A4_HORIZONTAL", "Horizontal"), Theme.tr("IDS_BATCH_A4_VERTICAL", "Vertical")]
            font.pixelSize: Theme.font("font13")
        }
    }
    RowLayout {
        RadioButton {
            id: a4StretchButton
            objectName: "pdfA4Stretch"
            ButtonGroup.group: typeGroup
            text: Theme.tr("IDS_BATCH_A4_ADAPTIVE", "A4 Stretch")
            font.pixelSize: Theme.font("font13")
        }
        ComboBox {
            id: stretchOrientation
            objectName: "pdfA4StretchOrientation"
            enabled: a4StretchButton.checked
            model: [Theme.tr("IDS_BATCH_A4_HORIZONTAL", "Horizontal"), Theme.tr("IDS_BATCH_A4_VERTICAL", "Vertical")]
            font.pixelSize: Theme.font("font13")
        }
    }
    RadioButton {
        id: customButton
        objectName: "pdfCustom"
        ButtonGroup.group: typeGroup
        text: Theme.tr("IDS_BATCH_CUSTOMIZED_SIZE", "Customized")
        font.pixelSize: Theme.font("font13")
    }
    RowLayout {
        enabled: customButton.checked
        spacing: Theme.px(6)
        Label {
            text: Theme.tr("IDS_LABEL_WIDTH", "Width")
            color: Theme.color("dialogText")
            font.pixelSize: Theme.font("font13")
        }
        TextField {
            id: widthField
            objectName: "pdfWidth"
            implicitWidth: Theme.px(80)
            text: "1280"
            validator: DoubleValidator { bottom: 0; decimals: 3 }
            font.pixelSize: Theme.font("font13")
        }
        Label {
            text: Theme.tr("IDS_LABEL_HEIGHT", "Height")
            color: Theme.color("dialogText")
            font.pixelSize: Theme.font("font13")
        }
        TextField {
            id: heightField
            objectName: "pdfHeight"
            implicitWidth: Theme.px(80)
            text: "720"
            validator: DoubleValidator { bottom: 0; decimals: 3 }
            font.pixelSize: Theme.font("font13")
        }
        ComboBox {
            id: unitBox
            objectName: "pdfUnit"
            model: [Theme.tr("IDS_LABEL_PIXEL", "Pixel"), Theme.tr("IDS_LABEL_INCH", "Inch"),
                Theme.tr("IDS_LABEL_MILLIMETER", "Millimeter")]
            font.pixelSize: Theme.font("font13")
            onActivated: {
                widthField.text = root.convert(widthField.text, root.lastUnit, index)
                heightField.text = root.convert(heightField.text, root.lastUnit, index)
                root.lastUnit = index
            }
        }
    }
    VdPageMoreDestOption {
        id: dest
        Layout.fillWidth: true
    }
    Item {
        Layout.fillHeight: true
    }
}
