import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "theme"

// Turns every picture: to landscape, to portrait, or by a chosen angle.
ColumnLayout {
    id: root
    objectName: "moreBatchRotate"

    readonly property string title: Theme.tr("IDS_BATCH_FILE_ROTATE", "Batch Rotate")
    // The modes the workers know: landscape and portrait.
    readonly property int horizontalMode: -180
    readonly property int verticalMode: -90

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

    spacing: Theme.px(8)

    Label {
        text: Theme.tr("IDS_BATCH_FILE_PARA", "File Paras")
        color: Theme.color("dialogTitle")
        font.pixelSize: Theme.font("font14")
        font.bold: true
    }
    RadioButton {
        id: horizontalButton
        objectName: "rotateHorizontal"
        checked: true
        text: Theme.tr("IDS_BATCH_PIC_HORIZONTAL", "Horizontal")
        font.pixelSize: Theme.font("font13")
    }
    RadioButton {
        id: verticalButton
        objectName: "rotateVertical"
        text: Theme.tr("IDS_BATCH_PIC_VERTICAL", "Vertical")
        font.pixelSize: Theme.font("font13")
    }
    RowLayout {
        spacing: Theme.px(6)
        RadioButton {
            id: freeButton
            objectName: "rotateFree"
            text: Theme.tr("IDS_BATCH_ANGLE_ANY", "Angle Freely")
            font.pixelSize: Theme.font("font13")
        }
        Label {
            text: Theme.tr("IDS_LABEL_ANGLE", "Angle")
            color: Theme.color("dialogText")
            font.pixelSize: Theme.font("font13")
        }
        SpinBox {
            id: angleBox
            objectName: "rotateAngle"
            from: 0
            to: 359
            editable: true
            font.pixelSize: Theme.font("font13")
            onValueModified: freeButton.checked = true
        }
    }
    VdPageMoreDestOption {
        id: dest
        Layout.fillWidth: true
        offerOverwrite: true
    }
}
