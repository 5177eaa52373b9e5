import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "theme"

// Writes every picture again in another format, JPEG at a chosen quality.
ColumnLayout {
    id: root
    objectName: "moreBatchTransform"

    readonly property string title: Theme.tr("IDS_BATCH_TRANSFORM_FORMAT", "Batch Transform")
    readonly property var formats: ["JPG", "PNG", "BMP", "TIF", "WEBP"]
    // First level of each band (low, mid, high, best) and the level a band choice sets.
    readonly property var bandStarts: [1, 5, 8, 10]
    readonly property var bandDefaults: [3, 5, 8, 10]
    readonly property int maxLevel: 12
    property int quality: Math.floor(levelBox.value * 25 / 3)

    function bandOf(level) {
        for (var b = bandStarts.length - 1; b >= 0; --b) {
            if (level >= bandStarts[b])
                return b
        }
        return 0
    }

    function params() {
        return {
            "cmdType": "BatchTransform",
            "destDir": dest.destDir,
            "isSourceDir": dest.isSourceDir,
            "fileFormat": formats[formatBox.currentIndex],
            "quality": quality
        }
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
            text: Theme.tr("IDS_BATCH_DEST_FORMAT", "Dest Format")
            color: Theme.color("dialogText")
            font.pixelSize: Theme.font("font13")
        }
        ComboBox {
            id: formatBox
            objectName: "transformFormat"
            model: root.formats
            font.pixelSize: Theme.font("font13")
        }
    }
    RowLayout {
        spacing: Theme.px(6)
        visible: formatBox.currentIndex === 0
        Label {
            text: Theme.tr("IDS_BATCH_TRANSFORM_QUALITY", "Quality")
            color: Theme.color("dialogText")
            font.pixelSize: Theme.font("font13")
        }
        SpinBox {
            id: levelBox
            objectName: "transformQualityLevel"
            from: 1
            to: root.maxLevel
            value: 8
            font.pixelSize: Theme.font("font13")
            onValueChanged: bandBox.currentIndex = root.bandOf(value)
        }
        ComboBox {
            id: bandBox
            objectName: "transformQualityBand"
            model: [Theme.tr("IDS_QUALITY_LOW", "low"), Theme.tr("IDS_QUALITY_MID", "mid"), Theme.tr("IDS_QUALITY_HIGH", "high"),
                Theme.tr("IDS_QUALITY_BEST", "best")]
            currentIndex: root.bandOf(8)
            font.pixelSize: Theme.font("font13")
            onActivated: {
                if (root.bandOf(levelBox.value) !== index)
                    levelBox.value = root.bandDefaults[index]
            }
        }
    }
    VdPageMoreDestOption {
        id: dest
        Layout.fillWidth: true
    }
}
