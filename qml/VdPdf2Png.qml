import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// Renders every page of the listed PDF files as numbered PNG files.
ColumnLayout {
    id: root
    objectName: "moreBatchPdf2Png"

    readonly property string title: tr("IDS_BATCH_PDF_PNG", "PdfToPng")
    readonly property var colors: appSetting ? appSetting.themeColor : ({})
    readonly property var fonts: appSetting ? appSetting.fontSizes : ({})
    readonly property real ratio: appSetting ? appSetting.widthRatio : 1
    readonly property int minResolution: 72
    readonly property int maxResolution: 300

    function tr(id, fallback) {
        return appTranslator ? appTranslator.getString(id, fallback) : fallback
    }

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

    spacing: 8 * ratio
    Component.onCompleted: nameField.text = defaultName()

    Label {
        text: root.tr("IDS_BATCH_FILE_PARA", "File Paras")
        color: colors["dialogTitle"]
        font.pixelSize: fonts["font14"] || 14
        font.bold: true
    }
    GridLayout {
        columns: 2
        columnSpacing: 8 * ratio
        rowSpacing: 4 * ratio
        Label {
            text: root.tr("IDS_FILE_NAME", "File Name")
            color: colors["dialogText"]
            font.pixelSize: fonts["font13"] || 13
        }
        TextField {
            id: nameField
            objectName: "pdf2pngFileName"
            Layout.fillWidth: true
            selectByMouse: true
            validator: RegularExpressionValidator { regularExpression: /\w*/ }
            font.pixelSize: fonts["font13"] || 13
        }
        Label {
            text: root.tr("IDS_LABEL_RATION", "Resolution:")
            color: colors["dialogText"]
            font.pixelSize: fonts["font13"] || 13
        }
        SpinBox {
            id: resolutionBox
            objectName: "pdf2pngResolution"
            from: root.minResolution
            to: root.maxResolution
            value: 100
            editable: true
            font.pixelSize: fonts["font13"] || 13
        }
        Label {
            text: root.tr("IDS_FILE_NO", "File NO")
            color: colors["dialogText"]
            font.pixelSize: fonts["font13"] || 13
        }
        SpinBox {
            id: numberBox
            objectName: "pdf2pngSerial"
            from: 0
            to: 200
            editable: true
            font.pixelSize: fonts["font13"] || 13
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
