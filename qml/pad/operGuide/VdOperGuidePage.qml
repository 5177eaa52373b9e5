import QtQuick 2.15
import QtMultimedia 5.15
import "../../theme"

// The operation guide over the whole window: the window dimmed, the control of the
// current step highlighted, and beside it a panel with its title, text and a looping
// demonstration. The start panel (step 0) sits in the middle.
Item {
    id: page
    objectName: "operGuidePage"
    readonly property string pageName: "./pad/operGuide/VdOperGuidePage.qml"
    readonly property var guide: typeof operGuideController !== "undefined" ? operGuideController : null

    property int stepIndex: 0
    property int stepCount: 0
    property string title: ""
    property string desc: ""
    property string demonstrate: ""
    property real panelX: 0
    property real panelY: 0
    property real panelWidth: Theme.px(360)
    property real panelHeight: Theme.px(300)
    property real targetX: 0
    property real targetY: 0
    property real targetWidth: 0
    property real targetHeight: 0
    property string relative: ""
    property real arrowX: 0
    property real arrowY: 0
    readonly property bool starting: stepIndex === 0
    readonly property bool finished: stepIndex >= stepCount
    readonly property int arrowWidth: Theme.px(15)
    readonly property int arrowHeight: Theme.px(7)

    function refresh() {
        if (!guide)
            return
        stepIndex = guide.getCurrentStepIndex()
        stepCount = guide.getStepCount()
        title = guide.getCurrentStepTitle()
        desc = guide.getCurrentStepDesc()
        demonstrate = guide.getCurrentStepDemonstrate()
        panelWidth = guide.getCurrentStepPanelWidth()
        panelHeight = guide.getCurrentStepPanelHeight()
        panelX = guide.getCurrentStepPanelOriginX()
        panelY = guide.getCurrentStepPanelOriginY()
        targetX = guide.getCurrentTargetCenterX()
        targetY = guide.getCurrentTargetCenterY()
        targetWidth = guide.getCurrentTargetWidth()
        targetHeight = guide.getCurrentTargetHeight()
        relative = guide.getCurrentStepPanelRelativeConstraint()
        arrowX = guide.getCurrentStepPanelArrowRelativeX()
        arrowY = guide.getCurrentStepPanelArrowRelativeY()
    }
    function next() {
        if (!guide)
            return
        // The controls report where they are now, in case the window changed since the start.
        guide.notifyRecordStepGeometryInfo()
        guide.goNextStepGuide()
        refresh()
    }
    function close() {
        if (guide)
            guide.closeOperGuide()
        else
            appMainWindow.closeDialog(pageName, {})
    }

    Component.onCompleted: {
        refresh()
        forceActiveFocus()
    }
    focus: true
    Keys.onEscapePressed: close()
    Keys.onBackPressed: close()

    Connections {
        target: appMainWindow
        function onNotifyToolBarWidgetHidden() { page.close() }
    }

    // The dimmed window takes every click outside the panel.
    Rectangle {
        anchors.fill: parent
        color: Theme.color("primaryDialogMaskBgColor")
        MouseArea { anchors.fill: parent }
    }

    // The highlight over the step's control: a blue pill with a white dot.
    Rectangle {
        objectName: "operGuideHighlight"
        visible: !page.starting && page.targetWidth > 0
        x: page.targetX - width / 2
        y: page.targetY - height / 2
        width: page.targetWidth
        height: page.targetHeight
        radius: Math.min(width, height) / 2
        color: Qt.rgba(0.0, 0.59, 0.84, 0.45)
        border.color: Theme.color("btnPrimaryNormal")
        border.width: 1
        Rectangle {
            anchors.centerIn: parent
            width: Theme.px(8)
            height: width
            radius: width / 2
            color: "white"
        }
    }

    // The arrow from a panel above or below its control.
    Item {
        objectName: "operGuideArrow"
        visible: !page.starting && (page.relative === "toBottomOfTarget" || page.relative === "toTopOfTarget")
        width: page.arrowWidth
        height: page.arrowHeight
        x: panel.x + page.arrowX - width / 2
        y: page.relative === "toBottomOfTarget" ? panel.y - height : panel.y + panel.height
        clip: true
        Rectangle {
            width: parent.height * 1.42
            height: width
            rotation: 45
            x: (parent.width - width) / 2
            y: page.relative === "toBottomOfTarget" ? parent.height - height / 2 : -height / 2
            color: Theme.color("dialogBg")
        }
    }

    Rectangle {
        id: panel
        objectName: "operGuidePanel"
        width: page.panelWidth
        height: page.panelHeight
        x: page.starting ? (page.width - width) / 2 : page.panelX
        y: page.starting ? (page.height - height) / 2 : page.panelY
        radius: Theme.px(10)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")

        // Beside the control, the panel points at it from its own side.
        Item {
            objectName: "operGuideSideArrow"
            visible: !page.starting && (page.relative === "toRightOfTarget" || page.relative === "toLeftOfTarget")
            width: page.arrowHeight
            height: page.arrowWidth
            x: page.relative === "toRightOfTarget" ? -width : parent.width
            y: page.arrowY - height / 2
            clip: true
            Rectangle {
                width: parent.width * 1.42
                height: width
                rotation: 45
                y: (parent.height - height) / 2
                x: page.relative === "toRightOfTarget" ? parent.width - width / 2 : -width / 2
                color: Theme.color("dialogBg")
            }
        }

        Column {
            id: body
            anchors { fill: parent; margins: Theme.px(16) }
            spacing: Theme.px(10)

            VdLabel {
                objectName: "operGuideTitle"
                width: body.width
                text: page.title
                sizeKey: "font16"
                colorKey: "dialogTitle"
                font.bold: true
            }
            VdLabel {
                objectName: "operGuideDesc"
                width: body.width
                text: page.desc
                colorKey: "dialogText"
                wrapMode: Text.WordWrap
                elide: Text.ElideNone
            }
            // A GIF loops as an animated image; any other kind plays as a video.
            Loader {
                objectName: "operGuideDemonstration"
                width: body.width
                height: Math.max(0, body.height - y - buttons.height - body.spacing)
                readonly property bool animated: page.demonstrate.toLowerCase().endsWith(".gif")
                sourceComponent: page.demonstrate === "" ? null : (animated ? gifView : videoView)
            }
            Row {
                id: buttons
                anchors.right: parent.right
                spacing: Theme.px(10)
                VdTextButton {
                    objectName: "operGuideClose"
                    text: Theme.tr("IDS_OPER_GUIDE_CLOSE", "Close")
                    onClicked: page.close()
                }
                VdTextButton {
                    objectName: "operGuideNext"
                    visible: !page.finished
                    primary: true
                    // The step shown of all steps: the last one offers "Got it" in its place.
                    text: Theme.tr("IDS_OPER_GUIDE_NEXT_STEP", "Next") + " (" + page.stepIndex + "/" + page.stepCount + ")"
                    onClicked: page.next()
                }
                VdTextButton {
                    objectName: "operGuideLearned"
                    visible: page.finished
                    primary: true
                    text: Theme.tr("IDS_OPER_GUIDE_LEARNED", "Got it")
                    onClicked: page.close()
                }
            }
        }
    }

    Component {
        id: gifView
        AnimatedImage {
            source: appMainWindow.toFileUrl(page.demonstrate)
            fillMode: Image.PreserveAspectFit
            playing: true
        }
    }
    Component {
        id: videoView
        Video {
            source: appMainWindow.toFileUrl(page.demonstrate)
            fillMode: VideoOutput.PreserveAspectFit
            autoPlay: true
            loops: MediaPlayer.Infinite
            muted: true
        }
    }
}
