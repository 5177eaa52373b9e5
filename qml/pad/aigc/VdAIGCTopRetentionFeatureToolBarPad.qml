import QtQuick 2.15
import QtQuick.Controls 2.15
import "../../theme"

// Keeps the features of the picture in the large preview: its seed goes into the next
// requests of this document until the switch is turned off.
Rectangle {
    id: bar
    objectName: "aigcRetentionBar"
    property string uuid: ""
    property bool keepFeature: padAITaskSchedulerSetting ? padAITaskSchedulerSetting.getSeedKey() !== -1 : false

    color: Theme.color("bottomToolBarBackgroundColor")
    radius: Theme.px(8)

    function apply(keep) {
        if (!padAITaskScheduler || !padAITaskSchedulerSetting)
            return
        bar.keepFeature = keep
        var record = padAITaskScheduler.getTaskInfoByUUID(bar.uuid)
        if (keep && record.seed !== undefined) {
            padAITaskSchedulerSetting.setSeedKey(record.seed)
            padAITaskSchedulerSetting.setSeedUUID(bar.uuid)
        } else {
            padAITaskSchedulerSetting.setSeedKey(-1)
            padAITaskSchedulerSetting.setSeedUUID("")
        }
        appMainWindow.doUpdateKeepFeature(keep)
    }

    Connections {
        target: padAITaskScheduler
        function onNotifyCurrentTaskUUID(taskUUID) { bar.uuid = taskUUID }
    }
    Connections {
        target: appMainWindow
        function onUpdateKeepFeature(open) { bar.keepFeature = open }
    }

    Switch {
        objectName: "aigcKeepFeature"
        anchors.centerIn: parent
        text: Theme.tr("IDS_AIGC_KEEP_FEATURE", "Keep")
        font.pixelSize: Theme.font("font12")
        palette.windowText: Theme.color("bottomToolBarFontColor")
        checked: bar.keepFeature
        onToggled: bar.apply(checked)
    }
}
