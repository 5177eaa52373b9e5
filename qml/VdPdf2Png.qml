import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "theme"

// Renders every page of the listed PDF files as numbered PNG files.
ColumnLayout {
    id: root
    objectName: "moreBatchPdf2Png"

    readonly property string title: Theme.tr("IDS_BATCH_PDF_PNG", "PdfToPng")
    readonly property int minResolution: 72
    readonly property int maxResolution: 300

    function defaultName() {
        if (appMainWindow && typeof appMainWindow.getDefaultFileName === "function")
            return appMainWindow.getDefaultFileName()
        return Qt.formatDateTime(new Date(), "yyyyMMdd_hhmmss")
    }

    function params() {
        return {
            "cmdType": "BatchPdf2Png",
            "destDir": dest.destDir,
            "isSourceDir": dest.isSourceDir,
            "fileName": nameField.text,
            "resolution": Math.min(maxResolution, Math.max(minResolution, resolutionBox.value)),
            "serialNum": numberBox.value
        }
    }

    spacing: Theme.px(8)
    Component.onCompleted: nameField.text = defaultName()

    Label {
        text: Theme.tr("IDS_BATCH_FILE_PARA", "File Paras")
        color: Theme.color("dialogTitle")
        font.pixelSize: Theme.font("font14")
        font.bold: true
    }
    GridLayout {
        columns: 2
        columnSpacing: Theme.px(8)
        rowSpacing: Theme.px(4)
        Label {
            text: Theme.tr("IDS_FILE_NAME", "File Name")
            color: Theme.color("dialogText")
            font.pixelSize: Theme.font("font13")
        }
        TextField {
            id: nameField
            objectName: "pdf2pngFileName"
            Layout.fillWidth: true
            selectByMouse: true
            validator: RegularExpressionValidator { regularExpression: /\w*/ }
            font.pixelSize: Theme.font("font13")
        }
        Label {
            text: Theme.tr("IDS_LABEL_RATION", "Resolution:")
            color: Theme.color("dialogText")
            font.pixelSize: Theme.font("font13")
        }
        SpinBox {
            id: resolutionBox
            objectName: "pdf2pngResolution"
            from: root.minResolution
            to: root.maxResolution
            value: 100
            editable: true
            font.pixelSize: Theme.font("font13")
        }
        Label {
            text: Theme.tr("IDS_FILE_NO", "File NO")
            color: Theme.color("dialogText")
            font.pixelSize: Theme.font("font13")
        }
        SpinBox {
            id: numberBox
            objectName: "pdf2pngSerial"
            from: 0
            to: 200
            editable: true
            font.pixelSize: Theme.font("font13")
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
