import QtQuick 2.15
import "../../theme"
import "EvaluateLevels.js" as Levels

// The critique as a card to share: the picture, the total score with its level and the
// dimensions with their stars; sharing makes a picture of the card.
Rectangle {
    id: share
    objectName: "evaluateShareView"
    readonly property var controller: typeof evaluateController !== "undefined" ? evaluateController : null
    property var stackPage: null
    readonly property string snapshot: controller ? controller.getCanvasSnapShotImagePath() : ""
    readonly property string score: controller ? controller.getOverallScore() : ""
    readonly property var dimensions: controller ? controller.getDimensionEvaluateList() : []
    readonly property string description: controller ? controller.getPicDesc() : ""
    readonly property var level: Levels.level(score)

    color: Theme.color("primaryDialogMaskBgColor")

    // The card is kept beside the evaluated picture and shared from there.
    function shareCard() {
        if (!controller || snapshot === "")
            return
        var folder = snapshot.substring(0, snapshot.lastIndexOf("/") + 1)
        var name = "share_" + (controller.getCanvasSnapShotImagePath().split("/").pop().replace(".jpg", ""))
        card.grabToImage(function(result) {
            if (result.saveToFile(folder + name + ".jpg"))
                share.controller.downloadFileToLocalStorageDirectory("shareQRCode", name, "")
        })
    }

    MouseArea {
        anchors.fill: parent
        onClicked: if (share.stackPage) share.stackPage.closeOverlay()
    }

    Rectangle {
        id: card
        objectName: "evaluateShareCard"
        anchors.centerIn: parent
        width: Theme.px(520)
        height: cardColumn.implicitHeight + Theme.px(40)
        radius: Theme.px(8)
        color: Theme.color("dialogBg")
        MouseArea { anchors.fill: parent }

        Column {
            id: cardColumn
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(20) }
            spacing: Theme.px(10)
            Image {
                width: parent.width
                height: Theme.px(260)
                fillMode: Image.PreserveAspectFit
                source: share.snapshot !== "" ? appMainWindow.toFileUrl(share.snapshot) : ""
            }
            VdLabel {
                width: parent.width
                visible: share.description !== ""
                text: share.description
                wrapMode: Text.WordWrap
                elide: Text.ElideNone
                maximumLineCount: 3
            }
            VdLabel {
                text: Theme.tr("IDS_TOTAL_SCORE", "Total Score") + "  " + share.score + " "
                      + Theme.tr("IDS_WORK_COMMENT_MINUTE", "points") + "  ·  " + Theme.tr(share.level[0], share.level[1])
                sizeKey: "font18"
                colorKey: "primaryText"
            }
            Repeater {
                model: share.dimensions
                delegate: Row {
                    readonly property int stars: Levels.stars(modelData.grade)
                    spacing: Theme.px(8)
                    VdLabel {
                        width: Theme.px(160)
                        text: String(modelData.name)
                    }
                    Repeater {
                        model: 5
                        Image {
                            source: Theme.icon(index < stars ? "rating" : "rating-unrated")
                            sourceSize: Qt.size(Theme.px(16), Theme.px(16))
                        }
                    }
                    VdLabel {
                        text: String(modelData.grade) + "/100"
                        colorKey: "lightText"
                    }
                }
            }
        }
    }

    VdTextButton {
        objectName: "evaluateShareCardButton"
        anchors { top: card.bottom; topMargin: Theme.px(16); horizontalCenter: parent.horizontalCenter }
        primary: true
        text: Theme.tr("IDS_SHARE", "Share")
        onClicked: share.shareCard()
    }
}
