import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// Writes every picture again in another format, JPEG at a chosen quality.
ColumnLayout {
    id: root
    objectName: "moreBatchTransform"

    readonly property string title: tr("IDS_BATCH_TRANSFORM_FORMAT", "Batch Transform")
    readonly property var colors: appSetting ? appSetting.themeColor : ({})
    readonly property var fonts: appSetting ? appSetting.fontSizes : ({})
    readonly property real ratio: appSetting ? appSetting.widthRatio : 1
    readonly property var formats: ["JPG", "PNG", "BMP", "TIF", "WEBP"]
    // First level of each band (low, mid, high, best) and the level a band choice sets.
    readonly property var bandStarts: [1, 5, 8, 10]
    readonly property var bandDefaults: [3, 5, 8, 10]
    readonly property int maxLevel: 12
    property int quality: Math.floor(levelBox.value * 25 / 3)

    function tr(id, fallback) {
        return appTranslator ? appTranslator.getString(id, fallback) : fallback
    }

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
            text: tr("IDS_BATCH_DEST_FORMAT", "Dest Format")
            color: colors["dialogText"]
            font.pixelSize: fonts["font13"] || 13
        }
        ComboBox {
            id: formatBox
            objectName: "transformFormat"
            model: root.formats
            font.pixelSize: fonts["font13"] || 13
        }
    }
    RowLayout {
        spacing: 6 * ratio
        visible: formatBox.currentIndex === 0
        Label {
            text: tr("IDS_BATCH_TRANSFORM_QUALITY", "Quality")
            color: colors["dialogText"]
            font.pixelSize: fonts["font13"] || 13
        }
        SpinBox {
            id: levelBox
            objectName: "transformQualityLevel"
            from: 1
            to: root.maxLevel
            value: 8
            font.pixelSize: fonts["font13"] || 13
            onValueChanged: bandBox.currentIndex = root.bandOf(value)
        }
        ComboBox {
            id: bandBox
            objectName: "transformQualityBand"
            model: [tr("IDS_QUALITY_LOW", "low"), tr("IDS_QUALITY_MID", "mid"), tr("IDS_QUALITY_HIGH", "high"),
                tr("IDS_QUALITY_BEST", "best")]
            currentIndex: root.bandOf(8)
            font.pixelSize: fonts["font13"] || 13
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
