import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "theme"

// Scales every picture to a pixel size or by percentages; GIFs stay animated.
ColumnLayout {
    id: root
    objectName: "moreBatchZoom"

    readonly property string title: Theme.tr("IDS_BATCH_PIC_ZOOM", "Batch Zoom")
    readonly property bool percent: unitBox.currentIndex === 1
    readonly property int maxPixels: 8192
    readonly property int maxPercent: 500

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

    spacing: Theme.px(8)

    Label {
        text: Theme.tr("IDS_BATCH_FILE_PARA", "File Paras")
        color: Theme.color("dialogTitle")
        font.pixelSize: Theme.font("font14")
        font.bold: true
    }
    RowLayout {
        spacing: Theme.px(6)
        Label {
            text: Theme.tr("IDS_SETUP_TEXT_UNIT", "Unit:")
            color: Theme.color("dialogText")
            font.pixelSize: Theme.font("font13")
        }
        ComboBox {
            id: unitBox
            objectName: "zoomUnit"
            model: [Theme.tr("IDS_LABEL_PIXEL", "Pixel"), Theme.tr("IDS_BATCH_PERCENTAGE", "Percent")]
            font.pixelSize: Theme.font("font13")
            onActivated: root.resetSizes()
        }
    }
    GridLayout {
        columns: 3
        columnSpacing: Theme.px(6)
        Label {
            text: Theme.tr("IDS_LABEL_WIDTH", "Width:")
            color: Theme.color("dialogText")
            font.pixelSize: Theme.font("font13")
        }
        SpinBox {
            id: widthBox
            objectName: "zoomWidth"
            from: 0
            to: root.percent ? root.maxPercent : root.maxPixels
            value: 1920
            editable: true
            font.pixelSize: Theme.font("font13")
        }
        Label {
            text: root.percent ? "%" : ""
            color: Theme.color("dialogText")
            font.pixelSize: Theme.font("font13")
        }
        Label {
            text: Theme.tr("IDS_LABEL_HEIGHT", "Height:")
            color: Theme.color("dialogText")
            font.pixelSize: Theme.font("font13")
        }
        SpinBox {
            id: heightBox
            objectName: "zoomHeight"
            from: 0
            to: root.percent ? root.maxPercent : root.maxPixels
            value: 1080
            editable: true
            font.pixelSize: Theme.font("font13")
        }
        Label {
            text: root.percent ? "%" : ""
            color: Theme.color("dialogText")
            font.pixelSize: Theme.font("font13")
        }
    }
    CheckBox {
        id: keepBox
        objectName: "zoomKeepRatio"
        visible: !root.percent
        text: Theme.tr("IDS_BATCH_KEEP_ASPECT", "Keep AspectRatio")
        font.pixelSize: Theme.font("font13")
    }
    CheckBox {
        id: forceBox
        objectName: "zoomForceAmplify"
        visible: !root.percent
        text: Theme.tr("IDS_BATCH_FORCE_AMPLIFY", "Force Amplify")
        font.pixelSize: Theme.font("font13")
    }
    VdPageMoreDestOption {
        id: dest
        Layout.fillWidth: true
        offerOverwrite: true
    }
}
