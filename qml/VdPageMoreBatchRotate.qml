import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// Turns every picture: to landscape, to portrait, or by a chosen angle.
ColumnLayout {
    id: root
    objectName: "moreBatchRotate"

    readonly property string title: tr("IDS_BATCH_FILE_ROTATE", "Batch Rotate")
    readonly property var colors: appSetting ? appSetting.themeColor : ({})
    readonly property var fonts: appSetting ? appSetting.fontSizes : ({})
    readonly property real ratio: appSetting ? appSetting.widthRatio : 1
    // The modes the workers know: landscape and portrait.
    readonly property int horizontalMode: -180
    readonly property int verticalMode: -90

    function tr(id, fallback) {
        return appTranslator ? appTranslator.getString(id, fallback) : fallback
    }

    function angle() {
        if (horizontalButton.checked)
            return horizontalMode
        if (verticalButton.checked)
            return verticalMode
        return angleBox.value
    }

    function params() {
        return {
            "cmdType": "BatchRotate",
            "destDir": dest.destDir,
            "isSourceDir": dest.isSourceDir,
            "isOverwrite": dest.isOverwrite,
            "angle": angle()
        }
    }

    spacing: 8 * ratio

    Label {
        text: tr("IDS_BATCH_FILE_PARA", "File Paras")
        color: colors["dialogTitle"]
        font.pixelSize: fonts["font14"] || 14
        font.bold: true
    }
    RadioButton {
        id: horizontalButton
        objectName: "rotateHorizontal"
        checked: true
        text: tr("IDS_BATCH_PIC_HORIZONTAL", "Horizontal")
        font.pixelSize: fonts["font13"] || 13
    }
    RadioButton {
        id: verticalButton
        objectName: "rotateVertical"
        text: tr("IDS_BATCH_PIC_VERTICAL", "Vertical")
        font.pixelSize: fonts["font13"] || 13
    }
    RowLayout {
        spacing: 6 * ratio
        RadioButton {
            id: freeButton
            objectName: "rotateFree"
            text: tr("IDS_BATCH_ANGLE_ANY", "Angle Freely")
            font.pixelSize: fonts["font13"] || 13
        }
        Label {
            text: tr("IDS_LABEL_ANGLE", "Angle")
            color: colors["dialogText"]
            font.pixelSize: fonts["font13"] || 13
        }
        SpinBox {
            id: angleBox
            objectName: "rotateAngle"
            from: 0
            to: 359
            editable: true
            font.pixelSize: fonts["font13"] || 13
            onValueModified: freeButton.checked = true
        }
    }
    VdPageMoreDestOption {
        id: dest
        Layout.fillWidth: true
        offerOverwrite: true
    }
}
