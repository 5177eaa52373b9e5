import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "theme"

// How an EPS file is rasterised: size in pixels, resolution, colour model and
// anti-aliasing. Confirm answers "confirm" with the values; the window reads the file.
Rectangle {
    id: page
    objectName: "epsOptionDialog"
    readonly property string pageName: "VdOpenEPSOption.qml"
    readonly property int defaultModel: 1
    readonly property int checkedState: 2

    color: Theme.color("primaryDialogMaskBgColor")

    function confirm() {
        appMainWindow.closeDialog(page.pageName, {
            "modal_result": "confirm",
            "width": widthField.text,
            "height": heightField.text,
            "resolution": resolutionField.text,
            "model": modelBox.currentIndex,
            "antiAliasing": antiAliasBox.checked ? page.checkedState : 0
        })
    }
    function cancel() {
        appMainWindow.closeDialog(page.pageName, {"modal_result": "cancel"})
    }

    focus: true
    Keys.onReturnPressed: page.confirm()
    Keys.onEnterPressed: page.confirm()
    Keys.onEscapePressed: page.cancel()

    MouseArea { anchors.fill: parent }

    Rectangle {
        anchors.centerIn: parent
        width: Theme.px(420)
        height: content.implicitHeight + Theme.px(40)
        radius: Theme.px(6)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")

        ColumnLayout {
            id: content
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(20) }
            spacing: Theme.px(12)

            VdLabel {
                text: Theme.tr("IDS_EPS_OPTIONS", "Open EPS")
                sizeKey: "font16"
                colorKey: "dialogTitle"
                font.bold: true
            }
            GridLayout {
                columns: 3
                columnSpacing: Theme.px(10)
                rowSpacing: Theme.px(8)

                VdLabel { text: Theme.tr("IDS_LABEL_WIDTH", "Width"); colorKey: "dialogText" }
                TextField {
                    id: widthField
                    objectName: "epsOptionWidth"
                    Layout.fillWidth: true
                    text: appMainWindow.getEpsSize(1)
                    validator: IntValidator { bottom: 1 }
                    selectByMouse: true
                    font.pixelSize: Theme.font("font13")
                }
                VdLabel { text: "px"; colorKey: "dialogText" }

                VdLabel { text: Theme.tr("IDS_LABEL_HEIGHT", "Height"); colorKey: "dialogText" }
                TextField {
                    id: heightField
                    objectName: "epsOptionHeight"
                    Layout.fillWidth: true
                    text: appMainWindow.getEpsSize(2)
                    validator: IntValidator { bottom: 1 }
                    selectByMouse: true
                    font.pixelSize: Theme.font("font13")
                }
                VdLabel { text: "px"; colorKey: "dialogText" }

                VdLabel { text: Theme.tr("IDS_LABEL_RESOLUTION", "Resolution"); colorKey: "dialogText" }
                TextField {
                    id: resolutionField
                    objectName: "epsOptionResolution"
                    Layout.fillWidth: true
                    text: "300"
                    validator: IntValidator { bottom: 1 }
                    selectByMouse: true
                    font.pixelSize: Theme.font("font13")
                }
                VdLabel { text: "dpi"; colorKey: "dialogText" }

                VdLabel { text: Theme.tr("IDS_COLOR_MODEL", "Colour model"); colorKey: "dialogText" }
                ComboBox {
                    id: modelBox
                    objectName: "epsOptionModel"
                    Layout.fillWidth: true
                    Layout.columnSpan: 2
                    model: [Theme.tr("IDS_COLOR_GRAY", "Grayscale"), Theme.tr("IDS_COLOR_RGB", "RGB colour"),
                            Theme.tr("IDS_COLOR_CMYK", "CMYK colour")]
                    currentIndex: page.defaultModel
                    font.pixelSize: Theme.font("font13")
                }
            }
            CheckBox {
                id: antiAliasBox
                objectName: "epsOptionAntiAliasing"
                checked: true
                text: Theme.tr("IDS_ANTI_ALIASING", "Anti-aliasing")
                font.pixelSize: Theme.font("font13")
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: Theme.px(12)
                VdTextButton {
                    objectName: "epsOptionCancel"
                    text: Theme.tr("IDS_BTN_CANCEL", "Cancel")
                    onClicked: page.cancel()
                }
                VdTextButton {
                    objectName: "epsOptionConfirm"
                    primary: true
                    enabled: widthField.acceptableInput && heightField.acceptableInput
                             && resolutionField.acceptableInput
                    text: Theme.tr("IDS_BTN_CONFIRM", "Confirm")
                    onClicked: page.confirm()
                }
            }
        }
    }
}
