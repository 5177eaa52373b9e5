import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// Cuts the selected sound: a time line with start and stop handles, editable start, stop
// and length texts, which part the preview plays, play and pause, seek back and forward.
// OK keeps the cut in the sound.
Rectangle {
    id: page
    objectName: "soundCuttingDialog"
    readonly property string pageName: "VdSoundCutting.qml"
    readonly property var sound: soundController
    readonly property int total: sound ? Math.max(1, sound.cuttingTotalDuration) : 1

    color: "#80000000"

    function close(result) {
        if (sound && sound.cuttingPlaying)
            sound.cuttingPlaying = false
        appMainWindow.closeDialog(page.pageName, {"modal_result": result})
    }

    focus: true
    Keys.onEscapePressed: page.close("cancel")

    MouseArea { anchors.fill: parent }

    component TimeField: Column {
        id: timeField
        property string label: ""
        property string value: ""
        property bool editable: true
        signal committed(string text)
        spacing: Theme.px(4)
        VdLabel { sizeKey: "font12"; colorKey: "dialogText"; text: timeField.label }
        TextField {
            objectName: timeField.objectName + "Text"
            width: Theme.px(110)
            readOnly: !timeField.editable
            selectByMouse: true
            text: timeField.value
            onEditingFinished: {
                timeField.committed(text)
                text = Qt.binding(function() { return timeField.value })
            }
        }
    }

    Rectangle {
        id: panel
        anchors.centerIn: parent
        width: Theme.px(640)
        height: Theme.px(330)
        radius: Theme.px(6)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")

        VdLabel {
            id: title
            x: Theme.px(20)
            y: Theme.px(16)
            sizeKey: "font14"
            colorKey: "dialogTitle"
            text: Theme.tr("IDS_SOUND_CUT_TITLE", "Cut the sound")
        }
        VdLabel {
            id: fileName
            objectName: "cuttingFileName"
            colorKey: "dialogText"
            anchors.left: title.left
            anchors.top: title.bottom
            anchors.topMargin: Theme.px(6)
            sizeKey: "font12"
            text: page.sound ? page.sound.cuttingFileName : ""
        }

        // The time line: the kept part between the two handles, the play position as a line.
        Item {
            id: timeline
            objectName: "cuttingTimeline"
            x: Theme.px(30)
            y: fileName.y + fileName.height + Theme.px(24)
            width: panel.width - Theme.px(60)
            height: Theme.px(44)

            function toX(ms) { return ms * width / page.total }
            function toMs(x) { return Math.round(Math.max(0, Math.min(width, x)) * page.total / width) }

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: Theme.px(8)
                radius: Theme.px(4)
                color: Theme.color("layermainBg")
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                x: timeline.toX(page.sound ? page.sound.cuttingStartPos : 0)
                width: timeline.toX(page.sound ? page.sound.cuttingStopPos : 0) - x
                height: Theme.px(8)
                color: Theme.color("primarySelectedColor")
            }
            Rectangle {
                objectName: "cuttingPosition"
                x: timeline.toX(page.sound ? page.sound.cuttingCurrentPosition : 0)
                width: Theme.px(2)
                height: parent.height
                color: Theme.color("mainText")
            }
            Repeater {
                model: [{"name": "cuttingStartHandle", "start": true}, {"name": "cuttingStopHandle", "start": false}]
                delegate: Rectangle {
                    id: handle
                    objectName: modelData.name
                    readonly property int position: page.sound ? (modelData.start ? page.sound.cuttingStartPos
                                                                                  : page.sound.cuttingStopPos) : 0
                    width: Theme.px(12)
                    height: timeline.height
                    radius: Theme.px(3)
                    x: timeline.toX(position) - width / 2
                    color: Theme.color("btnPrimaryNormal")
                    MouseArea {
                        anchors.fill: parent
                        anchors.margins: -Theme.px(6)
                        onPositionChanged: {
                            if (!pressed || !page.sound)
                                return
                            var ms = timeline.toMs(mapToItem(timeline, mouse.x, mouse.y).x)
                            if (modelData.start && ms < page.sound.cuttingStopPos)
                                page.sound.cuttingStartPos = ms
                            else if (!modelData.start && ms > page.sound.cuttingStartPos)
                                page.sound.cuttingStopPos = ms
                        }
                    }
                }
            }
            MouseArea {
                anchors.fill: parent
                z: -1
                onClicked: if (page.sound) page.sound.cuttingCurrentPosition = timeline.toMs(mouse.x)
            }
        }

        Row {
            id: texts
            x: Theme.px(30)
            y: timeline.y + timeline.height + Theme.px(18)
            spacing: Theme.px(20)
            TimeField {
                objectName: "cuttingStart"
                label: Theme.tr("IDS_SOUND_CUT_START", "Start")
                value: page.sound ? page.sound.cuttingStart : ""
                onCommitted: page.sound.cuttingStart = text
            }
            TimeField {
                objectName: "cuttingStop"
                label: Theme.tr("IDS_SOUND_CUT_STOP", "Stop")
                value: page.sound ? page.sound.cuttingStop : ""
                onCommitted: page.sound.cuttingStop = text
            }
            TimeField {
                objectName: "cuttingLength"
                label: Theme.tr("IDS_SOUND_CUT_LENGTH", "Length")
                editable: false
                value: page.sound ? page.sound.cuttingDuration : ""
            }
            Column {
                spacing: Theme.px(4)
                VdLabel { sizeKey: "font12"; colorKey: "dialogText"; text: Theme.tr("IDS_SOUND_PLAY", "Play") }
                ComboBox {
                    objectName: "cuttingPlayRange"
                    width: Theme.px(150)
                    model: [Theme.tr("IDS_SOUND_RANGE_BEFORE", "Before the cut"), Theme.tr("IDS_SOUND_RANGE_CUT", "The cut"),
                            Theme.tr("IDS_SOUND_RANGE_AFTER", "After the cut")]
                    currentIndex: page.sound ? page.sound.cuttingPlayRange : 1
                    onActivated: page.sound.cuttingPlayRange = index
                }
            }
        }

        Row {
            x: Theme.px(30)
            y: texts.y + texts.height + Theme.px(16)
            spacing: Theme.px(6)
            VdIconButton {
                objectName: "cuttingSeekBack"
                color: Theme.color("btnDefaultNormal")
                iconName: "media-seek-backward"
                onClicked: page.sound.cuttingSeek(false)
            }
            VdIconButton {
                objectName: "cuttingPlay"
                color: Theme.color("btnDefaultNormal")
                iconName: page.sound && page.sound.cuttingPlaying ? "media-playback-pause" : "media-playback-start"
                onClicked: page.sound.cuttingPlaying = !page.sound.cuttingPlaying
            }
            VdIconButton {
                objectName: "cuttingSeekForward"
                color: Theme.color("btnDefaultNormal")
                iconName: "media-seek-forward"
                onClicked: page.sound.cuttingSeek(true)
            }
            VdLabel {
                objectName: "cuttingPos"
                colorKey: "dialogText"
                anchors.verticalCenter: parent.verticalCenter
                sizeKey: "font12"
                text: page.sound ? page.sound.cuttingPos : ""
            }
        }

        Row {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: Theme.px(20)
            spacing: Theme.px(10)
            VdTextButton {
                objectName: "cuttingCancel"
                text: Theme.tr("IDS_CANCEL", "Cancel")
                onClicked: page.close("cancel")
            }
            VdTextButton {
                objectName: "cuttingOk"
                primary: true
                text: Theme.tr("IDS_OK", "OK")
                onClicked: {
                    page.sound.confirmCutting()
                    page.close("ok")
                }
            }
        }
    }
}
