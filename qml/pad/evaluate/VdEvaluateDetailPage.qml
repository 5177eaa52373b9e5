import QtQuick 2.15
import QtQuick.Controls 2.15
import "../../theme"
import "EvaluateLevels.js" as Levels

// One evaluation: the picture, its description, the five scored dimensions and the total
// score with its level; from here pictures in the same style are made and the critique
// shared. The values are read once, when the page is made.
Rectangle {
    id: detail
    objectName: "evaluateDetailPage"
    readonly property bool isDetail: true
    readonly property var controller: typeof evaluateController !== "undefined" ? evaluateController : null
    property var stackPage: null
    property string eid: ""
    property string snapshot: controller ? controller.getCanvasSnapShotImagePath() : ""
    property string description: controller ? controller.getPicDesc() : ""
    property string overall: controller ? controller.getOverallEvaluate() : ""
    property string score: controller ? controller.getOverallScore() : ""
    property var dimensions: controller ? controller.getDimensionEvaluateList() : []
    readonly property var level: Levels.level(score)
    property bool generating: false

    color: Theme.color("homePageBgColor")

    Connections {
        target: detail.controller
        function onNotifyEvaluateStateChanged(uuid, state) {
            if (!detail.visible || uuid !== detail.eid)
                return
            if (state === 5) {
                detail.generating = true
                return
            }
            detail.generating = false
            if (state === 7)
                detail.controller.showAlertMessage(detail.controller.getLastErrorMessage(), "")
        }
        function onNotifyGenerateSameStylePicturesCompleted(uuid) {
            if (uuid === detail.eid && detail.visible)
                sameStyle.pictures = detail.controller.getSameStylePictures()
        }
    }

    Component.onCompleted: {
        if (controller)
            sameStyle.pictures = controller.getSameStylePictures()
    }

    Row {
        id: header
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(16) }
        height: Theme.px(40)
        spacing: Theme.px(12)
        VdIconButton {
            objectName: "evaluateBack"
            iconName: "go-previous"
            tip: Theme.tr("IDS_BTN_BACK", "Back")
            enabled: !detail.generating
            onClicked: if (detail.stackPage) detail.stackPage.back()
        }
        VdLabel {
            anchors.verticalCenter: parent.verticalCenter
            text: Theme.tr("IDS_WORK_COMMENT_TITLE", "Picture evaluation")
            sizeKey: "font18"
        }
    }

    Item {
        id: pictureArea
        anchors { left: parent.left; top: header.bottom; bottom: parent.bottom; margins: Theme.px(24) }
        width: parent.width * 0.45
        Image {
            objectName: "evaluateSnapshot"
            anchors.fill: parent
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            source: detail.snapshot !== "" ? appMainWindow.toFileUrl(detail.snapshot) : ""
        }
    }

    Flickable {
        id: critique
        anchors { left: pictureArea.right; right: parent.right; top: header.bottom; bottom: parent.bottom
                  margins: Theme.px(24) }
        contentHeight: column.implicitHeight
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: critique.width - Theme.px(12)
            spacing: Theme.px(16)

            VdLabel {
                objectName: "evaluateDescription"
                width: parent.width
                visible: detail.description !== ""
                text: detail.description
                wrapMode: Text.WordWrap
                elide: Text.ElideNone
            }

            Row {
                spacing: Theme.px(16)
                Column {
                    spacing: Theme.px(4)
                    VdLabel {
                        text: Theme.tr("IDS_TOTAL_SCORE", "Total Score")
                        colorKey: "lightText"
                    }
                    VdLabel {
                        objectName: "evaluateTotalScore"
                        text: detail.score + " " + Theme.tr("IDS_WORK_COMMENT_MINUTE", "points")
                        sizeKey: "font24"
                        colorKey: "primaryText"
                    }
                }
                VdLabel {
                    objectName: "evaluateLevel"
                    anchors.bottom: parent.bottom
                    text: Theme.tr(detail.level[0], detail.level[1])
                    sizeKey: "font16"
                }
            }

            VdLabel {
                objectName: "evaluateOverall"
                width: parent.width
                visible: detail.overall !== ""
                text: detail.overall
                wrapMode: Text.WordWrap
                elide: Text.ElideNone
            }

            Repeater {
                objectName: "evaluateDimensions"
                model: detail.dimensions
                delegate: Rectangle {
                    objectName: "evaluateDimension_" + index
                    readonly property int stars: Levels.stars(modelData.grade)
                    width: column.width
                    height: dimensionColumn.implicitHeight + Theme.px(20)
                    radius: Theme.px(6)
                    color: Theme.color("rightToolBarItemBgColor")
                    border.color: Theme.color("inputBorderColor")
                    Column {
                        id: dimensionColumn
                        anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(10) }
                        spacing: Theme.px(6)
                        Row {
                            spacing: Theme.px(10)
                            VdLabel {
                                text: String(modelData.name)
                                sizeKey: "font16"
                            }
                            Row {
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: Theme.px(2)
                                Repeater {
                                    model: 5
                                    Image {
                                        source: Theme.icon(index < stars ? "rating" : "rating-unrated")
                                        sourceSize: Qt.size(Theme.px(16), Theme.px(16))
                                    }
                                }
                            }
                            VdLabel {
                                objectName: "evaluateGrade_" + index
                                text: String(modelData.grade) + "/100"
                                colorKey: "lightText"
                            }
                        }
                        VdLabel {
                            width: parent.width
                            text: String(modelData.comment)
                            wrapMode: Text.WordWrap
                            elide: Text.ElideNone
                        }
                    }
                }
            }

            Row {
                spacing: Theme.px(12)
                VdTextButton {
                    objectName: "evaluateSameStyle"
                    primary: true
                    enabled: !detail.generating
                    opacity: enabled ? 1 : 0.5
                    text: detail.generating ? Theme.tr("IDS_WORK_COMMENT_GENERATING_SHORT", "Making…")
                                            : Theme.tr("IDS_WORK_COMMENT_SAME_STYLE", "Same style")
                    onClicked: if (detail.controller) detail.controller.generateSameStylePictures()
                }
                VdTextButton {
                    objectName: "evaluateShare"
                    text: Theme.tr("IDS_SHARE", "Share")
                    onClicked: if (detail.stackPage) detail.stackPage.showShare()
                }
            }

            VdEvaluateSameStyleView {
                id: sameStyle
                width: parent.width
                onChosen: function(picture) { if (detail.stackPage) detail.stackPage.pushPreview(picture) }
            }
        }
    }

    VdEvaluateSameStyleLoadingPage {
        anchors.fill: parent
        visible: detail.generating
        text: Theme.tr("IDS_WORK_COMMENT_GENERATING_SAME", "Making pictures in the same style…")
    }
}
