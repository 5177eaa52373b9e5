import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"
import "GmicLines.js" as GmicLines

// A G'MIC filter dialog: the controls of its entry in GmicLines.js, previewed on the canvas
// once the sliders rest; OK applies, Cancel drops the preview, both close the dialog. The
// radial blur and circle transform dialogs also show their points on the canvas, where the
// user drags them.
VdEffectDialogFrame {
    id: dialog
    property string dialogKey: ""
    property string pageName: ""
    readonly property var spec: GmicLines.specs[dialogKey]
    readonly property string guide: spec && spec.guide ? spec.guide : ""
    property var values: GmicLines.defaults(dialogKey)
    readonly property string line: GmicLines.build(dialogKey, values)

    panelName: dialogKey
    docked: guide !== ""
    title: spec ? Theme.tr(spec.titleId, spec.title) : ""

    function setValue(key, v) {
        var next = Object.assign({}, values)
        next[key] = v
        values = next
    }
    function preview() {
        if (!spec)
            return
        appMainWindow.doImageGmicFilter(line, previewCheck.checked ? "preview" : "cancel", spec.titleId)
    }
    function showGuide() {
        appMainWindow.doGmicEffect({ "gmicName": guide, "centerX": values.cx, "centerY": values.cy,
                                     "radiusX": values.rx !== undefined ? values.rx : 0,
                                     "radiusY": values.ry !== undefined ? values.ry : 0 })
    }
    function finish(action) {
        if (spec)
            appMainWindow.doImageGmicFilter(line, action, spec.titleId)
        if (guide !== "")
            appMainWindow.closeGmicPainter()
        appMainWindow.closeDialog(pageName)
    }

    onAccepted: finish("confirm")
    onRejected: finish("cancel")
    Component.onCompleted: {
        if (guide !== "")
            showGuide()
        preview()
    }

    Connections {
        target: dialog.guide === "fx_blur_angular" ? appMainWindow : null
        function onGmicBlurUpdate(offset_x, offset_y) {
            var next = Object.assign({}, dialog.values)
            next.cx = GmicLines.percent(offset_x)
            next.cy = GmicLines.percent(offset_y)
            dialog.values = next
            dialog.preview()
        }
    }
    Connections {
        target: dialog.guide === "fx_circle_transform" ? appMainWindow : null
        function onGmicCircleUpdate(center_x, center_y, radius_x, radius_y) {
            var next = Object.assign({}, dialog.values)
            next.cx = GmicLines.percent(center_x)
            next.cy = GmicLines.percent(center_y)
            next.rx = GmicLines.percent(radius_x)
            next.ry = GmicLines.percent(radius_y)
            dialog.values = next
            dialog.preview()
        }
    }

    Column {
        width: parent.width
        spacing: Theme.px(4)
        Repeater {
            model: dialog.spec ? dialog.spec.controls : []
            delegate: Column {
                readonly property bool isSlider: !modelData.point && !modelData.choices
                readonly property bool isChoice: !modelData.point && modelData.choices !== undefined
                width: parent.width
                spacing: Theme.px(2)
                VdEffectSlider {
                    visible: isSlider
                    height: visible ? implicitHeight : 0
                    width: parent.width
                    objectName: isSlider ? dialog.dialogKey + "_" + modelData.key : ""
                    label: isSlider ? Theme.tr(modelData.id, modelData.text) : ""
                    from: isSlider ? modelData.from : 0
                    to: isSlider ? modelData.to : 1
                    value: isSlider ? modelData.value : 0
                    onReleased: {
                        dialog.setValue(modelData.key, Math.round(value))
                        dialog.preview()
                    }
                }
                VdLabel {
                    visible: isChoice
                    text: isChoice ? Theme.tr(modelData.id, modelData.text) : ""
                    sizeKey: "font12"
                    colorKey: "dialogTitle"
                }
                ComboBox {
                    visible: isChoice
                    height: visible ? implicitHeight : 0
                    objectName: isChoice ? dialog.dialogKey + "_" + modelData.key : ""
                    width: parent.width
                    model: isChoice ? modelData.choices.map(function (c) { return Theme.tr(c.id, c.text) }) : []
                    currentIndex: isChoice ? modelData.value : -1
                    onActivated: {
                        dialog.setValue(modelData.key, index)
                        dialog.preview()
                    }
                }
            }
        }
        VdLabel {
            objectName: dialog.dialogKey + "Points"
            visible: dialog.guide !== ""
            width: parent.width
            wrapMode: Text.WordWrap
            sizeKey: "font12"
            colorKey: "dialogTitle"
            text: {
                var centre = Theme.tr("IDS_GMIC_CENTER", "Centre") + ": " + dialog.values.cx + " %, "
                        + dialog.values.cy + " %"
                if (dialog.guide === "fx_circle_transform")
                    centre += "   " + Theme.tr("IDS_GMIC_RIM", "Rim") + ": " + dialog.values.rx + " %, "
                            + dialog.values.ry + " %"
                return centre
            }
        }
        VdLabel {
            visible: dialog.guide !== ""
            width: parent.width
            wrapMode: Text.WordWrap
            sizeKey: "font12"
            colorKey: "dialogText"
            text: Theme.tr("IDS_GMIC_DRAG_HINT", "Drag the points on the picture.")
        }
        CheckBox {
            id: previewCheck
            objectName: dialog.dialogKey + "Preview"
            checked: true
            text: Theme.tr("IDS_PREVIEW", "Preview")
            onToggled: dialog.preview()
        }
    }
}
