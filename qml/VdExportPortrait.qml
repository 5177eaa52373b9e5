import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// Exports every frame of the selected portrait as an animated GIF: a preview stepping at
// the portrait's interval, the file name and folder, and a transparent colour (none, typed,
// or picked from the preview with the straw).
Rectangle {
    id: page
    objectName: "exportPortraitDialog"
    readonly property string pageName: "VdExportPortrait.qml"
    property var info: ({})
    property int frame: 0
    property bool picking: false

    color: "#80000000"

    function finish() {
        if (animatedController)
            animatedController.setStrawCursor(false)
    }
    function cancel() {
        finish()
        appMainWindow.closeDialog(page.pageName, {"modal_result": "cancel"})
    }
    function exportGif() {
        finish()
        appMainWindow.portraiExport({"filename": nameField.text, "destDir": folderField.text, "type": "GIF",
                                     "noSet": noneBox.checked,
                                     "color": noneBox.checked ? "transparent" : colourField.text})
    }

    focus: true
    Keys.onEscapePressed: page.cancel()

    Component.onCompleted: {
        info = appMainWindow.getExportPortraitInfo()
        nameField.text = appMainWindow.getDefaultFileName()
    }

    MouseArea { anchors.fill: parent }

    Timer {
        objectName: "exportPreviewTimer"
        interval: Math.max(20, page.info.interval || 0)
        repeat: true
        running: (page.info.interval || 0) > 0
        onTriggered: page.frame = appMainWindow.previewNext(page.frame)
    }

    Rectangle {
        id: panel
        anchors.centerIn: parent
        width: Theme.px(620)
        height: Theme.px(430)
        radius: Theme.px(6)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")

        VdLabel {
            id: title
            x: Theme.px(20)
            y: Theme.px(16)
            sizeKey: "font14"
            colorKey: "dialogTitle"
            text: Theme.tr("IDS_VP_EXPORT_TITLE", "Export animated GIF")
        }

        // The preview; while picking, a click takes the colour under the pointer.
        Rectangle {
            id: previewBox
            x: Theme.px(20)
            y: title.y + title.height + Theme.px(14)
            width: Theme.px(260)
            height: Theme.px(260)
            color: Theme.color("layermainBg")
            Image {
                id: preview
                objectName: "exportPreview"
                anchors.fill: parent
                fillMode: Image.PreserveAspectFit
                cache: false
                // Only an export with frames has a preview.
                source: (page.info.interval || 0) > 0 ? "image://CodeImg/portraitexport?index=" + page.frame : ""
            }
            Canvas {
                id: sampler
                anchors.fill: parent
                visible: false
                onImageLoaded: requestPaint()
            }
            MouseArea {
                anchors.fill: parent
                enabled: page.picking
                onClicked: {
                    var ctx = sampler.getContext("2d")
                    ctx.clearRect(0, 0, sampler.width, sampler.height)
                    var scale = Math.min(width / preview.sourceSize.width, height / preview.sourceSize.height)
                    var w = preview.sourceSize.width * scale
                    var h = preview.sourceSize.height * scale
                    ctx.drawImage(preview.source, (width - w) / 2, (height - h) / 2, w, h)
                    var d = ctx.getImageData(mouse.x, mouse.y, 1, 1).data
                    function hex(v) { return ("0" + v.toString(16)).slice(-2) }
                    colourField.text = "#" + hex(d[0]) + hex(d[1]) + hex(d[2])
                    noneBox.checked = false
                    page.picking = false
                    page.finish()
                }
            }
        }

        Column {
            x: previewBox.x + previewBox.width + Theme.px(20)
            y: previewBox.y
            width: panel.width - x - Theme.px(20)
            spacing: Theme.px(8)

            VdLabel {
                objectName: "exportInfo"
                colorKey: "dialogText"
                sizeKey: "font12"
                text: Theme.tr("IDS_VP_RESOLUTION", "Size") + ": " + (page.info.resolution || "") + "\n"
                      + Theme.tr("IDS_VP_INTERVAL", "Interval") + ": " + (page.info.interval || 0) + " ms\n"
                      + Theme.tr("IDS_VP_DURATION", "Duration") + ": " + (page.info.duration || "")
            }
            VdLabel { sizeKey: "font12"; colorKey: "dialogText"; text: Theme.tr("IDS_VP_FILE_NAME", "File name") }
            TextField {
                id: nameField
                objectName: "exportFileName"
                width: parent.width
                selectByMouse: true
            }
            VdLabel { sizeKey: "font12"; colorKey: "dialogText"; text: Theme.tr("IDS_VP_FOLDER", "Folder") }
            Row {
                spacing: Theme.px(6)
                TextField {
                    id: folderField
                    objectName: "exportFolder"
                    width: panel.width - previewBox.width - Theme.px(110)
                    selectByMouse: true
                }
                VdIconButton {
                    objectName: "exportBrowse"
                    color: Theme.color("btnDefaultNormal")
                    iconName: "folder-open"
                    onClicked: {
                        var folder = appMainWindow.getExistingDirectory(folderField.text)
                        if (folder !== "")
                            folderField.text = folder
                    }
                }
            }
            VdLabel { sizeKey: "font12"; colorKey: "dialogText"; text: Theme.tr("IDS_VP_TRANSPARENT", "Transparent colour") }
            CheckBox {
                id: noneBox
                objectName: "exportNoTransparent"
                checked: true
                text: Theme.tr("IDS_VP_NO_TRANSPARENT", "None")
            }
            Row {
                spacing: Theme.px(6)
                enabled: !noneBox.checked
                opacity: enabled ? 1 : 0.45
                Rectangle {
                    width: Theme.px(28)
                    height: Theme.px(28)
                    border.color: Theme.color("inputBorderColor")
                    color: colourField.text
                }
                TextField {
                    id: colourField
                    objectName: "exportColour"
                    width: Theme.px(110)
                    text: "#ffffff"
                }
                VdIconButton {
                    objectName: "exportStraw"
                    color: checked ? Theme.color("primarySelectedColor") : Theme.color("btnDefaultNormal")
                    iconName: "color-picker"
                    checked: page.picking
                    tip: Theme.tr("IDS_VP_PICK_COLOUR", "Pick from the preview")
                    onClicked: {
                        page.picking = !page.picking
                        if (page.picking && preview.source !== "")
                            sampler.loadImage(preview.source)
                        if (animatedController)
                            animatedController.setStrawCursor(page.picking)
                    }
                }
            }
        }

        Row {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: Theme.px(20)
            spacing: Theme.px(10)
            VdTextButton {
                objectName: "exportCancel"
                text: Theme.tr("IDS_CANCEL", "Cancel")
                onClicked: page.cancel()
            }
            VdTextButton {
                objectName: "exportConfirm"
                primary: true
                enabled: nameField.text !== "" && folderField.text !== ""
                opacity: enabled ? 1 : 0.5
                text: Theme.tr("IDS_VP_EXPORT", "Export GIF…").replace("…", "")
                onClicked: page.exportGif()
            }
        }
    }
}
