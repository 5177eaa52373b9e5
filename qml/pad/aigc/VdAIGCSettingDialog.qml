import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import com.lumaroo.CAITaskSchedulerSetting 1.0
import "../../theme"

// How live generation runs: on request (manual) or by itself after canvas changes (auto),
// and in auto mode how often: as the service suggests, a preset or a typed interval.
Rectangle {
    id: dialog
    // Escape closes, as the close button does.
    focus: true
    Keys.onEscapePressed: appMainWindow.closeDialog(dialog.pageName)
    objectName: "aigcSettingDialog"
    readonly property string pageName: "./pad/aigc/VdAIGCSettingDialog.qml"
    readonly property var setting: typeof padAITaskSchedulerSetting !== "undefined" ? padAITaskSchedulerSetting : null
    readonly property var presets: [5, 10, 20, 30, 60]
    property int mode: setting ? setting.schedulerMode() : 0
    property int policy: setting ? setting.autoSchedulerPolicy() : 0

    color: Theme.color("dialogBg")
    border.color: Theme.color("dialogBd")
    radius: Theme.px(8)

    // On: the settings close first (they are modal) and the display list opens; off: the
    // projection ends.
    function toggleMultiScreen() {
        var pad = padController
        if (pad.multiScreenMode) {
            pad.closeSharePaintingDialog(-1)
        } else {
            appMainWindow.closeDialog(dialog.pageName)
            pad.checkAvailableProjectionScreens()
        }
    }
    function accept() {
        if (!setting)
            return
        var modeChanged = dialog.mode !== setting.schedulerMode()
        if (modeChanged) {
            setting.setSchedulerMode(dialog.mode)
            setting.resetAIGCSelectedStyle()
        }
        setting.setAutoSchedulerPolicy(dialog.policy)
        if (dialog.policy === 1)
            setting.setTimerInterval(dialog.presets[presetBox.currentIndex])
        else if (dialog.policy === 2)
            setting.setTimerInterval(parseInt(customField.text))
        setting.saveSetting()
        if (modeChanged)
            padController.setAIGCModeChanged(true)
        appMainWindow.closeDialog(dialog.pageName)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.px(20)
        spacing: Theme.px(10)

        VdLabel {
            sizeKey: "font16"
            colorKey: "dialogText"
            text: Theme.tr("IDS_AIGC_SETTING_TITLE", "Generation settings")
        }
        VdLabel { colorKey: "dialogText"; text: Theme.tr("IDS_AIGC_MODE", "Mode") }
        RowLayout {
            RadioButton {
                objectName: "aigcModeManual"
                text: Theme.tr("IDS_AIGC_MODE_MANUAL", "Manual")
                checked: dialog.mode === CAITaskSchedulerSetting.Manual
                onClicked: dialog.mode = CAITaskSchedulerSetting.Manual
            }
            RadioButton {
                objectName: "aigcModeAuto"
                text: Theme.tr("IDS_AIGC_MODE_AUTO", "Auto")
                checked: dialog.mode === CAITaskSchedulerSetting.Auto
                onClicked: dialog.mode = CAITaskSchedulerSetting.Auto
            }
        }
        VdLabel {
            colorKey: "dialogText"
            enabled: dialog.mode === CAITaskSchedulerSetting.Auto
            text: Theme.tr("IDS_AIGC_POLICY", "Update")
        }
        ColumnLayout {
            enabled: dialog.mode === CAITaskSchedulerSetting.Auto
            RadioButton {
                objectName: "aigcPolicyRealTime"
                text: Theme.tr("IDS_AIGC_POLICY_REALTIME", "Real time")
                checked: dialog.policy === CAITaskSchedulerSetting.RealTimeUpdate
                onClicked: dialog.policy = CAITaskSchedulerSetting.RealTimeUpdate
            }
            RowLayout {
                RadioButton {
                    objectName: "aigcPolicyPreset"
                    text: Theme.tr("IDS_AIGC_POLICY_PRESET", "Every")
                    checked: dialog.policy === CAITaskSchedulerSetting.PresetTimeIntervalUpdate
                    onClicked: dialog.policy = CAITaskSchedulerSetting.PresetTimeIntervalUpdate
                }
                ComboBox {
                    id: presetBox
                    objectName: "aigcPresetInterval"
                    model: dialog.presets.map(function (s) { return s + " s" })
                    currentIndex: dialog.setting ? Math.max(0, dialog.presets.indexOf(dialog.setting.timerInterval())) : 0
                }
            }
            RowLayout {
                RadioButton {
                    objectName: "aigcPolicyCustom"
                    text: Theme.tr("IDS_AIGC_POLICY_CUSTOM", "Custom")
                    checked: dialog.policy === CAITaskSchedulerSetting.CustomTimeIntervalUpdate
                    onClicked: dialog.policy = CAITaskSchedulerSetting.CustomTimeIntervalUpdate
                }
                TextField {
                    id: customField
                    objectName: "aigcCustomInterval"
                    Layout.preferredWidth: Theme.px(80)
                    text: dialog.setting ? dialog.setting.timerInterval() : 3
                    validator: IntValidator { bottom: 3; top: 999 }
                }
                VdLabel { colorKey: "dialogText"; text: Theme.tr("IDS_AIGC_SECONDS", "s (3–999)") }
            }
        }
        Switch {
            id: multiScreenSwitch
            objectName: "aigcMultiScreen"
            text: Theme.tr("IDS_AI_MULTI_SCREEN", "Show on a second display")
            font.pixelSize: Theme.font("font14")
            palette.windowText: Theme.color("dialogText")
            checked: padController.multiScreenMode
            onClicked: {
                // The mode decides, not the click: keep following it.
                checked = Qt.binding(function () { return padController.multiScreenMode })
                dialog.toggleMultiScreen()
            }
        }
        Item { Layout.fillHeight: true }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            VdTextButton {
                objectName: "aigcSettingCancel"
                text: Theme.tr("IDS_BTN_CANCEL", "Cancel")
                onClicked: appMainWindow.closeDialog(dialog.pageName)
            }
            VdTextButton {
                objectName: "aigcSettingOk"
                primary: true
                enabled: dialog.policy !== 2 || customField.acceptableInput
                text: Theme.tr("IDS_BTN_CONFIRM", "Confirm")
                onClicked: dialog.accept()
            }
        }
    }
}
