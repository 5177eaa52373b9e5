import QtQuick 2.15
import QtQuick.Controls 2.15
import "../../theme"

// Every evaluation the signed-in user kept, newest first; a click reopens one.
Rectangle {
    id: history
    objectName: "evaluateHistoryPage"
    readonly property bool isDetail: false
    readonly property var controller: typeof evaluateController !== "undefined" ? evaluateController : null
    readonly property var rows: typeof evaluateHistoryListModel !== "undefined" ? evaluateHistoryListModel : null
    readonly property int columns: 7
    property var stackPage: null

    color: Theme.color("homePageBgColor")

    // Read a moment after opening, once the page shows.
    Timer {
        interval: 50
        running: true
        onTriggered: if (history.controller) history.controller.readEvaluateHistoryList()
    }

    Connections {
        target: history.controller
        function onNotifyReadHistoryDetailCompleted(eid, success) {
            if (!history.visible)
                return
            if (!success) {
                history.controller.showAlertMessage(Theme.tr("IDS_WORK_COMMENT_GENERATE_TIP2",
                                                               "Failed to obtain historical data. Please open it again"), "")
                return
            }
            history.controller.pushEvaluateInfoToStack()
            if (history.stackPage)
                history.stackPage.pushDetail(eid)
        }
    }

    Row {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(16) }
        height: Theme.px(40)
        spacing: Theme.px(12)
        VdIconButton {
            objectName: "evaluateHistoryBack"
            iconName: "go-previous"
            tip: Theme.tr("IDS_BTN_BACK", "Back")
            onClicked: if (history.stackPage) history.stackPage.back()
        }
        VdLabel {
            anchors.verticalCenter: parent.verticalCenter
            text: Theme.tr("IDS_WORK_COMMENT_HISTORY", "Evaluation history")
            sizeKey: "font18"
        }
    }

    VdLabel {
        anchors.centerIn: parent
        visible: grid.count === 0
        text: Theme.tr("IDS_WORK_COMMENT_HISTORY_EMPTY", "No evaluations yet")
        colorKey: "lightText"
    }

    GridView {
        id: grid
        objectName: "evaluateHistoryGrid"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: parent.bottom; margins: Theme.px(24) }
        cellWidth: Math.floor(width / history.columns)
        cellHeight: cellWidth + Theme.px(32)
        clip: true
        model: history.rows
        ScrollBar.vertical: ScrollBar {}
        delegate: Item {
            objectName: "evaluateHistoryItem_" + index
            width: grid.cellWidth
            height: grid.cellHeight
            Rectangle {
                id: frame
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(6) }
                height: width
                radius: Theme.px(6)
                color: Theme.color("rightToolBarItemBgColor")
                border.color: mouse.containsMouse ? Theme.color("primarySelectedColor") : Theme.color("inputBorderColor")
                Image {
                    anchors.fill: parent
                    anchors.margins: Theme.px(4)
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    sourceSize: Qt.size(Theme.px(240), Theme.px(240))
                    source: appMainWindow.toFileUrl(model.picPath)
                }
            }
            VdLabel {
                objectName: "evaluateHistoryScore_" + index
                anchors { horizontalCenter: parent.horizontalCenter; top: frame.bottom; topMargin: Theme.px(4) }
                text: model.score + " " + Theme.tr("IDS_WORK_COMMENT_MINUTE", "points")
            }
            MouseArea {
                id: mouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: if (history.controller) history.controller.readEvaluateHistoryDetail(model.eid)
            }
        }
    }
}
