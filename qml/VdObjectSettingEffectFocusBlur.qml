import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// Focus blur: keeps a circle, square, diamond or band sharp and blurs the rest; the
// region's outline is drawn on the picture, where its handles move, size, soften and turn it.
Rectangle {
    id: page
    objectName: "focusBlurPage"
    readonly property string pageName: "VdObjectSettingEffectFocusBlur.qml"
    color: Theme.color("dialogBg")
    border.color: Theme.color("dialogBd")
    radius: Theme.px(6)

    property int shape: 0
    // The dialog sends at most one preview per interval and always the last change.
    property bool pending: false
    property bool finished: false

    readonly property var shapes: [
        {"id": "IDS_FOCUS_CIRCLE", "text": "Circle", "icon": "draw-circle"},
        {"id": "IDS_FOCUS_SQUARE", "text": "Square", "icon": "draw-rectangle"},
        {"id": "IDS_FOCUS_DIAMOND", "text": "Diamond", "icon": "draw-polygon"},
        {"id": "IDS_FOCUS_HBAND", "text": "Horizontal band", "icon": "distribute-vertical-center"},
        {"id": "IDS_FOCUS_VBAND", "text": "Vertical band", "icon": "distribute-horizontal-center"}
    ]

    function parameters(action) {
        return {
            "doFlag": action,
            "shape_type": page.shape,
            "blur_radius": blur.value,
            "x": xPos.value / 100,
            "y": yPos.value / 100,
            "radius": size.value / 100,
            "softness": softness.value / 100,
            "midpoint": midpoint.value / 100,
            "aspect_ratio": aspect.value / 100,
            "rotation": rotation.value
        }
    }
    function sendPreview() {
        if (!previewCheck.checked || page.finished)
            return
        appMainWindow.doFocusBlur(page.parameters("preview"))
    }
    function changed() {
        if (throttle.running) {
            page.pending = true
            return
        }
        page.sendPreview()
        throttle.start()
    }
    function finish(action) {
        if (page.finished)
            return
        page.finished = true
        throttle.stop()
        appMainWindow.doFocusBlur(page.parameters(action))
        appMainWindow.closeDialog(page.pageName)
    }

    Timer {
        id: throttle
        interval: 200
        onTriggered: {
            if (!page.pending)
                return
            page.pending = false
            page.sendPreview()
            throttle.start()
        }
    }
    Connections {
        target: appMainWindow
        // A drag on the canvas moved, sized, softened or turned the region; the view's
        // zoom or pan sends (10, 10) and only asks for a new preview.
        function onUpdateFocusBlurOffsetXY(offset_x, offset_y) {
            if (offset_x <= 1 && offset_y <= 1) {
                var guide = appMainWindow.getFocusBlurGuide()
                xPos.value = Math.round(offset_x * 100)
                yPos.value = Math.round(offset_y * 100)
                if (guide.radius !== undefined) {
                    size.value = Math.round(guide.radius * 100)
                    softness.value = Math.round(guide.softness * 100)
                    rotation.value = Math.round(guide.rotation)
                }
            }
            page.changed()
        }
    }
    Component.onCompleted: page.changed()

    focus: true
    Keys.onReturnPressed: page.finish("confirm")
    Keys.onEscapePressed: page.finish("cancel")

    VdLabel {
        id: header
        anchors { left: parent.left; top: parent.top; margins: Theme.px(16) }
        text: Theme.tr("IDS_EFFECT_FOCUS_BLUR", "Focus blur")
        sizeKey: "font16"
        colorKey: "dialogTitle"
    }
    VdIconButton {
        anchors { right: parent.right; top: parent.top; margins: Theme.px(6) }
        iconName: "dialog-close"
        onClicked: page.finish("cancel")
    }

    component FocusSlider: VdEffectSlider {
        width: parent ? parent.width : 0
        // The label's line and the slider, without the usual gap between them.
        height: Theme.px(44)
        onMoved: page.changed()
    }

    Flickable {
        objectName: "focusBlurControls"
        anchors { left: parent.left; right: parent.right; top: header.bottom; bottom: buttons.top; margins: Theme.px(16) }
        contentHeight: column.height
        clip: true
        Column {
            id: column
            width: parent.width
            spacing: Theme.px(2)
            Row {
                spacing: Theme.px(6)
                Repeater {
                    model: page.shapes
                    delegate: VdIconButton {
                        objectName: "focusBlurShape" + index
                        iconName: modelData.icon
                        tip: Theme.tr(modelData.id, modelData.text)
                        checked: page.shape === index
                        // The theme's icons are drawn for dark grounds.
                        color: checked ? Theme.color("primarySelectedColor") : Theme.color("btnDefaultNormal")
                        onClicked: {
                            page.shape = index
                            page.changed()
                        }
                    }
                }
            }
            FocusSlider {
                id: blur
                objectName: "focusBlurStrength"
                label: Theme.tr("IDS_FOCUS_BLUR_RADIUS", "Blur")
                from: 0; to: 100; value: 25
            }
            FocusSlider {
                id: xPos
                objectName: "focusBlurX"
                label: Theme.tr("IDS_FOCUS_X", "Centre across (%)")
                from: 0; to: 100; value: 50
            }
            FocusSlider {
                id: yPos
                objectName: "focusBlurY"
                label: Theme.tr("IDS_FOCUS_Y", "Centre down (%)")
                from: 0; to: 100; value: 50
            }
            FocusSlider {
                id: size
                objectName: "focusBlurSize"
                label: Theme.tr("IDS_FOCUS_SIZE", "Size (% of the width)")
                from: 0; to: 500; value: 50
            }
            FocusSlider {
                id: softness
                objectName: "focusBlurSoftness"
                label: Theme.tr("IDS_FOCUS_SOFTNESS", "Sharp core (%)")
                from: 0; to: 100; value: 50
            }
            FocusSlider {
                id: midpoint
                objectName: "focusBlurMidpoint"
                label: Theme.tr("IDS_FOCUS_MIDPOINT", "Transition midpoint (%)")
                from: 0; to: 100; value: 50
            }
            FocusSlider {
                id: aspect
                objectName: "focusBlurAspect"
                label: Theme.tr("IDS_FOCUS_ASPECT", "Aspect ratio")
                from: -100; to: 100; value: 0
            }
            FocusSlider {
                id: rotation
                objectName: "focusBlurRotation"
                label: Theme.tr("IDS_FOCUS_ROTATION", "Rotation (°)")
                from: -180; to: 180; value: 0
            }
        }
    }
    // Beside the buttons, so that all eight sliders fit the dialog's height unscrolled.
    CheckBox {
        id: previewCheck
        objectName: "focusBlurPreview"
        anchors { left: parent.left; leftMargin: Theme.px(10); verticalCenter: buttons.verticalCenter }
        checked: true
        text: Theme.tr("IDS_PREVIEW", "Preview")
        font.pixelSize: Theme.font("font12")
        onToggled: checked ? page.changed() : appMainWindow.doFocusBlur(page.parameters("cancel"))
    }
    Row {
        id: buttons
        anchors { right: parent.right; bottom: parent.bottom; margins: Theme.px(16) }
        height: Theme.px(36)
        spacing: Theme.px(12)
        VdTextButton {
            objectName: "focusBlurCancel"
            text: Theme.tr("IDS_BTN_CANCEL", "Cancel")
            onClicked: page.finish("cancel")
        }
        VdTextButton {
            objectName: "focusBlurOk"
            primary: true
            text: Theme.tr("IDS_BTN_CONFIRM", "OK")
            onClicked: page.finish("confirm")
        }
    }
}
