import QtQuick 2.15
import QtQuick.Layouts 1.15
import "../../theme"

// What the picture in the large preview was made with: prompt, style and seed.
Rectangle {
    id: bar
    objectName: "aigcParamBar"
    property var record: ({})

    color: Theme.color("bottomToolBarBackgroundColor")
    radius: Theme.px(8)

    Connections {
        target: padAITaskScheduler
        function onNotifyCurrentTaskUUID(taskUUID) { bar.record = padAITaskScheduler.getTaskInfoByUUID(taskUUID) }
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Theme.px(12)
        anchors.rightMargin: Theme.px(12)
        spacing: Theme.px(16)
        VdLabel {
            objectName: "aigcParamPrompt"
            Layout.fillWidth: true
            colorKey: "bottomToolBarFontColor"
            text: Theme.tr("IDS_AIGC_PROMPT", "Prompt") + ": " + (bar.record.prompt || "")
        }
        VdLabel {
            objectName: "aigcParamStyle"
            colorKey: "bottomToolBarFontColor"
            text: Theme.tr("IDS_LABEL_STYLE", "Style") + ": " + (bar.record.style || "")
        }
        VdLabel {
            objectName: "aigcParamSeed"
            colorKey: "bottomToolBarFontColor"
            text: Theme.tr("IDS_AIGC_SEED", "Seed") + ": " + (bar.record.seed !== undefined ? bar.record.seed : "")
        }
    }
}
