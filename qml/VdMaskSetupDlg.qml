import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"
import "theme/PageString.js" as PageString

// Mask set-up: the selected picture's mask shape shown in its frame over the picture; the
// user moves, resizes and turns the frame, mirrors it, feathers it or makes it negative.
// The picture on the canvas previews each change shortly after it; OK keeps the mask,
// Cancel drops it.
Item {
    id: page
    objectName: "maskSetupDialog"
    readonly property string pageName: "VdMaskSetupDlg.qml"
    readonly property int previewDelayMs: 150

    // The picture's size in its own pixels, from the page string.
    property int imgWidth: 1
    property int imgHeight: 1
    // Counts the openings: each asks the window for the selected layer's mask afresh.
    property int generation: 0
    // Display pixels per picture pixel.
    readonly property real scale: Math.min(stage.width / imgWidth, stage.height / imgHeight)


    function apply(action) {
        var f = 1 / page.scale
        appMainWindow.doApplyMaskToObject(Math.round(frame.width * f), Math.round(frame.height * f),
                                          Math.round((frame.x - picture.x) * f), Math.round((frame.y - picture.y) * f),
                                          angle.value, mirrorBox.checked, Math.round(feather.value), negative.checked,
                                          action)
    }
    function schedule() { previewTimer.restart() }
    function finish(action) {
        previewTimer.stop()
        apply(action)
        appMainWindow.closeDialog(page.pageName)
    }

    // Enter confirms and Escape cancels, as the two buttons do.
    focus: true
    Keys.onReturnPressed: page.finish("confirm")
    Keys.onEnterPressed: page.finish("confirm")
    Keys.onEscapePressed: page.finish("cancel")
    function resetFrame() {
        frame.x = picture.x
        frame.y = picture.y
        frame.width = picture.width
        frame.height = picture.height
    }

    Timer {
        id: previewTimer
        interval: page.previewDelayMs
        onTriggered: page.apply("preview")
    }

    Connections {
        target: appMainWindow
        function onSettingPageChanged(pageData) {
            if (!PageString.isFor(pageData, page.pageName))
                return
            page.imgWidth = Math.max(1, parseInt(PageString.value(pageData, "imgWidth")) || 1)
            page.imgHeight = Math.max(1, parseInt(PageString.value(pageData, "imgHeight")) || 1)
            page.generation++
            page.resetFrame()
        }
    }

    // The dialog is modal: clicks beside the panel stay here.
    MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons }
    Rectangle { anchors.fill: parent; color: Theme.color("primaryDialogMaskBgColor"); opacity: 0.4 }

    Rectangle {
        id: panel
        objectName: "maskSetupPanel"
        anchors.centerIn: parent
        width: Theme.px(640)
        height: Theme.px(560)
        radius: Theme.px(6)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")

        VdLabel {
            id: title
            anchors { left: parent.left; top: parent.top; margins: Theme.px(16) }
            text: Theme.tr("IDS_BUTTON_MASKSETUP", "Mask set-up")
            sizeKey: "font16"
            colorKey: "dialogTitle"
        }

        Item {
            id: stage
            objectName: "maskSetupStage"
            anchors { left: parent.left; right: parent.right; top: title.bottom; margins: Theme.px(16) }
            height: Theme.px(340)
            clip: true

            // The mask as OK applies it: placed, turned and mirrored with the frame, hidden
            // outside it (shown, when negative).
            Rectangle {
                id: picture
                objectName: "maskSetupPicture"
                width: page.imgWidth * page.scale
                height: page.imgHeight * page.scale
                anchors.centerIn: parent
                color: negative.checked ? "white" : "black"
                clip: true
                Image {
                    id: maskImage
                    objectName: "maskSetupMaskImage"
                    x: frame.x - picture.x
                    y: frame.y - picture.y
                    width: frame.width
                    height: frame.height
                    rotation: frame.rotation
                    mirror: mirrorBox.checked
                    cache: false
                    fillMode: Image.Stretch
                    source: page.generation > 0
                            ? "image://CodeImg/masksetup?generation=" + page.generation + (negative.checked ? "&negative=1" : "")
                            : ""
                }
                onWidthChanged: page.resetFrame()
                onHeightChanged: page.resetFrame()
            }

            Rectangle {
                id: frame
                objectName: "maskSetupFrame"
                color: "transparent"
                border.color: Theme.color("primarySelectedColor")
                border.width: Theme.px(2)
                rotation: angle.value
                onXChanged: page.schedule()
                onYChanged: page.schedule()
                onWidthChanged: page.schedule()
                onHeightChanged: page.schedule()

                MouseArea {
                    objectName: "maskSetupFrameMove"
                    anchors.fill: parent
                    drag.target: frame
                    cursorShape: Qt.SizeAllCursor
                }
                Rectangle {
                    id: grip
                    objectName: "maskSetupFrameResize"
                    anchors { right: parent.right; bottom: parent.bottom }
                    width: Theme.px(14)
                    height: Theme.px(14)
                    color: Theme.color("primarySelectedColor")
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.SizeFDiagCursor
                        property point start
                        property size startSize
                        onPressed: {
                            start = mapToItem(stage, mouse.x, mouse.y)
                            startSize = Qt.size(frame.width, frame.height)
                        }
                        onPositionChanged: {
                            var now = mapToItem(stage, mouse.x, mouse.y)
                            frame.width = Math.max(Theme.px(8), startSize.width + now.x - start.x)
                            frame.height = Math.max(Theme.px(8), startSize.height + now.y - start.y)
                        }
                    }
                }
            }
        }

        Column {
            id: settings
            anchors { left: parent.left; right: parent.right; top: stage.bottom; margins: Theme.px(16) }
            spacing: Theme.px(4)
            Row {
                spacing: Theme.px(16)
                CheckBox {
                    id: mirrorBox
                    objectName: "maskSetupMirror"
                    text: Theme.tr("IDS_MASK_MIRROR", "Mirror")
                    onToggled: page.schedule()
                }
                CheckBox {
                    id: negative
                    objectName: "maskSetupNegative"
                    text: Theme.tr("IDS_MASK_NEGATIVE", "Negative")
                    onToggled: page.schedule()
                }
            }
            Row {
                spacing: Theme.px(16)
                VdEffectSlider {
                    id: angle
                    objectName: "maskSetupAngle"
                    width: Theme.px(280)
                    label: Theme.tr("IDS_MASK_ANGLE", "Angle")
                    from: -180
                    to: 180
                    stepSize: 1
                    value: 0
                    onMoved: page.schedule()
                }
                VdEffectSlider {
                    id: feather
                    objectName: "maskSetupFeather"
                    width: Theme.px(280)
                    label: Theme.tr("IDS_MASK_FEATHER", "Feather")
                    from: 0
                    to: 50
                    stepSize: 1
                    value: 0
                    onMoved: page.schedule()
                }
            }
        }

        Row {
            anchors { right: parent.right; bottom: parent.bottom; margins: Theme.px(16) }
            spacing: Theme.px(12)
            VdTextButton {
                objectName: "maskSetupCancel"
                text: Theme.tr("IDS_BTN_CANCEL", "Cancel")
                onClicked: page.finish("cancel")
            }
            VdTextButton {
                objectName: "maskSetupOk"
                primary: true
                text: Theme.tr("IDS_BTN_CONFIRM", "OK")
                onClicked: page.finish("confirm")
            }
        }
    }
}
