import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "theme"

// Settings of a show: which pages, turned by hand or by a timer; then present, or record
// the show as a video.
Rectangle {
    id: page
    objectName: "presentationSetupDialog"
    readonly property string pageName: "VdPresentationSetup.qml"
    readonly property int manualMode: 0
    readonly property int automaticMode: 1
    readonly property int customInterval: 2
    readonly property int longestCustomSeconds: 3600

    color: Theme.color("primaryDialogMaskBgColor")

    function close() {
        appMainWindow.closeDialog(page.pageName, {"modal_result": "cancel"})
    }
    function keep() {
        appSetting.playRange = allPages.checked ? 0 : 1
        appSetting.playMode = automatic.checked ? automaticMode : manualMode
        appSetting.autoplayType = interval10.checked ? 1 : (intervalCustom.checked ? customInterval : 0)
        appSetting.customizedSec = customSeconds.value
        if (somePages.checked) {
            appMainWindow.playRangeTo = toPage.value
            appMainWindow.playRangeFrom = fromPage.value
        }
    }

    focus: true
    Keys.onEscapePressed: page.close()

    MouseArea { anchors.fill: parent }

    Rectangle {
        anchors.centerIn: parent
        width: Math.max(Theme.px(480), content.implicitWidth + Theme.px(40))
        height: content.implicitHeight + Theme.px(40)
        radius: Theme.px(6)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")

        ColumnLayout {
            id: content
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(20) }
            spacing: Theme.px(12)

            VdLabel {
                text: Theme.tr("IDS_PRESENTATION_SETTING", "Presentation")
                sizeKey: "font16"
                colorKey: "dialogTitle"
                font.bold: true
            }

            VdLabel {
                text: Theme.tr("IDS_PRESENTATION_RANGE", "Pages")
                colorKey: "dialogText"
            }
            ButtonGroup { id: rangeGroup }
            RowLayout {
                spacing: Theme.px(8)
                RadioButton {
                    id: allPages
                    objectName: "presentationRangeAll"
                    ButtonGroup.group: rangeGroup
                    checked: appSetting.playRange === 0
                    text: Theme.tr("IDS_PRESENTATION_ALL_PAGES", "Whole document")
                    font.pixelSize: Theme.font("font13")
                }
                RadioButton {
                    id: somePages
                    objectName: "presentationRangePages"
                    ButtonGroup.group: rangeGroup
                    checked: appSetting.playRange !== 0
                    text: Theme.tr("IDS_PRESENTATION_FROM", "From")
                    font.pixelSize: Theme.font("font13")
                }
                SpinBox {
                    id: fromPage
                    objectName: "presentationFrom"
                    enabled: somePages.checked
                    from: 1
                    to: Math.max(1, appMainWindow.playRangeMax)
                    value: Math.max(1, appMainWindow.playRangeFrom)
                    editable: true
                }
                VdLabel {
                    text: Theme.tr("IDS_PRESENTATION_TO", "to")
                    colorKey: "dialogText"
                }
                SpinBox {
                    id: toPage
                    objectName: "presentationTo"
                    enabled: somePages.checked
                    from: fromPage.value
                    to: Math.max(1, appMainWindow.playRangeMax)
                    value: appMainWindow.playRangeTo < 1 ? appMainWindow.playRangeMax : appMainWindow.playRangeTo
                    editable: true
                }
            }

            VdLabel {
                text: Theme.tr("IDS_PRESENTATION_TURNING", "Turning pages")
                colorKey: "dialogText"
            }
            ButtonGroup { id: modeGroup }
            RowLayout {
                spacing: Theme.px(8)
                RadioButton {
                    id: manual
                    objectName: "presentationManual"
                    ButtonGroup.group: modeGroup
                    checked: appSetting.playMode !== page.automaticMode
                    text: Theme.tr("IDS_PRESENTATION_MANUAL", "By hand")
                    font.pixelSize: Theme.font("font13")
                }
                RadioButton {
                    id: automatic
                    objectName: "presentationAutomatic"
                    ButtonGroup.group: modeGroup
                    checked: appSetting.playMode === page.automaticMode
                    text: Theme.tr("IDS_PRESENTATION_AUTOMATIC", "Automatically, every")
                    font.pixelSize: Theme.font("font13")
                }
            }
            ButtonGroup { id: intervalGroup }
            RowLayout {
                spacing: Theme.px(8)
                enabled: automatic.checked
                RadioButton {
                    id: interval5
                    objectName: "presentationInterval5"
                    ButtonGroup.group: intervalGroup
                    checked: appSetting.autoplayType === 0
                    text: Theme.tr("IDS_PRESENTATION_5S", "5 s")
                    font.pixelSize: Theme.font("font13")
                }
                RadioButton {
                    id: interval10
                    objectName: "presentationInterval10"
                    ButtonGroup.group: intervalGroup
                    checked: appSetting.autoplayType === 1
                    text: Theme.tr("IDS_PRESENTATION_10S", "10 s")
                    font.pixelSize: Theme.font("font13")
                }
                RadioButton {
                    id: intervalCustom
                    objectName: "presentationIntervalCustom"
                    ButtonGroup.group: intervalGroup
                    checked: appSetting.autoplayType === page.customInterval
                    text: Theme.tr("IDS_PRESENTATION_CUSTOM", "Seconds:")
                    font.pixelSize: Theme.font("font13")
                }
                SpinBox {
                    id: customSeconds
                    objectName: "presentationCustomSeconds"
                    enabled: intervalCustom.checked
                    from: 1
                    to: page.longestCustomSeconds
                    value: Math.max(1, appSetting.customizedSec)
                    editable: true
                }
            }

            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: Theme.px(10)
                VdTextButton {
                    objectName: "presentationCancel"
                    text: Theme.tr("IDS_BTN_CANCEL", "Cancel")
                    onClicked: page.close()
                }
                VdTextButton {
                    objectName: "presentationRecord"
                    text: Theme.tr("IDS_PRESENTATION_RECORD", "Record video")
                    onClicked: {
                        page.keep()
                        appMainWindow.setupVideoExport()
                    }
                }
                VdTextButton {
                    objectName: "presentationStart"
                    primary: true
                    text: Theme.tr("IDS_PRESENTATION_START", "Start")
                    onClicked: {
                        page.keep()
                        page.close()
                        appMainWindow.startPresentation()
                    }
                }
            }
        }
    }
}
