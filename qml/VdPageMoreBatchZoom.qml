import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// Scales every picture to a pixel size or by percentages; GIFs stay animated.
ColumnLayout {
    id: root
    objectName: "moreBatchZoom"

    readonly property string title: tr("IDS_BATCH_PIC_ZOOM", "Batch Zoom")
    readonly property var colors: appSetting ? appSetting.themeColor : ({})
    readonly property var fonts: appSetting ? appSetting.fontSizes : ({})
    readonly property real ratio: appSetting ? appSetting.widthRatio : 1
    readonly property bool percent: unitBox.currentIndex === 1
    readonly property int maxPixels: 8192
    readonly property int maxPercent: 500

    function tr(id, fallback) {
        return appTranslator ? appTranslator.getString(id, fallback) : fallback
    }

    function resetSizes() {
        widthBox.value = percent ? 100 : 1920
        heightBox.value = percent ? 100 : 1080
    }

    function params() {
        var map = {
            "cmdType": percent ? "BatchScale_0" : "BatchScale_1",
            "destDir": dest.destDir,
            "isSourceDir": dest.isSourceDir,
            "isOverwrite": dest.isOverwrite,
            "width": widthBox.value,
            "height": heightBox.value
        }
        if (!percent) {
            map["keepRatio"] = keepBox.checked
            map["forceAmplify"] = forceBox.checked
        }
        return map
    }

    spacing: 8 * ratio

    Label {
        text: tr("IDS_BATCH_FILE_PARA", "File Paras")
        color: colors["dialogTitle"]
        font.pixelSize: fonts["font14"] || 14
        font.bold: true
    }
    RowLayout {
        spacing: 6 * ratio
        Label {
            text: tr("IDS_SETUP_TEXT_UNIT", "Unit:")
            color: colors["dialogText"]
            font.pixelSize: fonts["font13"] || 13
        }
        ComboBox {
            id: unitBox
            objectName: "zoomUnit"
            model: [tr("IDS_LABEL_PIXEL", "Pixel"), tr("IDS_BATCH_PERCENTAGE", "Percent")]
            font.pixelSize: fonts["font13"] || 13
            onActivated: root.resetSizes()
        }
    }
    GridLayout {
        columns: 3
        columnSpacing: 6 * ratio
        Label {
            text: tr("IDS_LABEL_WIDTH", "Width:")
            color: colors["dialogText"]
            font.pixelSize: fonts["font13"] || 13
        }
        SpinBox {
            id: widthBox
            objectName: "zoomWidth"
            from: 0
            to: root.percent ? root.maxPercent : root.maxPixels
            value: 1920
            editable: true
            font.pixelSize: fonts["font13"] || 13
        }
        Label {
            text: root.percent ? "%" : ""
            color: colors["dialogText"]
            font.pixelSize: fonts["font13"] || 13
        }
        Label {
            text: tr("IDS_LABEL_HEIGHT", "Height:")
            color: colors["dialogText"]
            font.pixelSize: fonts["font13"] || 13
        }
        SpinBox {
            id: heightBox
            objectName: "zoomHeight"
            from: 0
            to: root.percent ? root.maxPercent : root.maxPixels
            value: 1080
            editable: true
            font.pixelSize: fonts["font13"] || 13
        }
        Label {
            text: root.percent ? "%" : ""
            color: colors["dialogText"]
            font.pixelSize: fonts["font13"] || 13
        }
    }
    CheckBox {
        id: keepBox
        objectName: "zoomKeepRatio"
        visible: !root.percent
        text: tr("IDS_BATCH_KEEP_ASPECT", "Keep AspectRatio")
        font.pixelSize: fonts["font13"] || 13
    }
    CheckBox {
        id: forceBox
        objectName: "zoomForceAmplify"
        visible: !root.percent
        text: tr("IDS_BATCH_FORCE_AMPLIFY", "Force Amplify")
        font.pixelSize: fonts["font13"] || 13
    }
    VdPageMoreDestOption {
        id: dest
        Layout.fillWidth: true
        offerOverwrite: true
    }
}
