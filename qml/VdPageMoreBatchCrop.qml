import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "theme"

// Cuts the same rectangle out of every picture: a fixed rectangle, centred or placed, or
// margins cut off each side. The preview shows the current picture with the frame on it.
RowLayout {
    id: root
    objectName: "moreBatchCrop"

    readonly property string title: Theme.tr("IDS_BATCH_CROP", "Batch Crop")
    // Inch and millimetre entries are sent in pixels.
    readonly property real pixelsPerInch: 100
    readonly property real millimetresPerInch: 25.4

    property int position: 0
    property int pictureCount: appMainWindow ? appMainWindow.getTotalImages() : 0
    property int previewSerial: 0
    property int lastUnit: 0
    property bool applyingPreset: false

    function toPixels(v, unit) {
        if (unit === 1)
            return v * pixelsPerInch
        if (unit === 2)
            return v * pixelsPerInch / millimetresPerInch
        return v
    }

    function fromPixels(v, unit) {
        if (unit === 1)
            return v / pixelsPerInch
        if (unit === 2)
            return v * millimetresPerInch / pixelsPerInch
        return v
    }

    function widthPixels() {
        return Math.round(toPixels(Number(widthField.text) || 0, unitBox.currentIndex))
    }

    function heightPixels() {
        return Math.round(toPixels(Number(heightField.text) || 0, unitBox.currentIndex))
    }

    // What a preset keeps: the values as shown, in their unit.
    function settings() {
        return {
            "xpos": xBox.value,
            "ypos": yBox.value,
            "width": Number(widthField.text) || 0,
            "height": Number(heightField.text) || 0,
            "preUnitType": unitBox.currentIndex,
            "bLockScale": lockBox.checked,
            "alignType": customizeButton.checked ? "customize" : "center",
            "fixMode": fixButton.checked,
            "leftMagin": leftBox.value,
            "rightMagin": rightBox.value,
            "topMagin": topBox.value,
            "bottomMagin": bottomBox.value
        }
    }

    function params() {
        var map = settings()
        map["cmdType"] = "BatchCrop"
        map["width"] = widthPixels()
        map["height"] = heightPixels()
        map["destDir"] = dest.destDir
        map["isSourceDir"] = dest.isSourceDir
        map["isOverwrite"] = dest.isOverwrite
        return map
    }

    // The kept rectangle on a picture of w × h, as the crop computes it.
    function cropRect(w, h) {
        var x, y, right, bottom
        if (fixButton.checked) {
            x = customizeButton.checked ? xBox.value : Math.trunc((w - widthPixels()) / 2)
            y = customizeButton.checked ? yBox.value : Math.trunc((h - heightPixels()) / 2)
            right = x + widthPixels()
            bottom = y + heightPixels()
        } else {
            x = leftBox.value
            y = topBox.value
            right = w - rightBox.value
            bottom = h - bottomBox.value
        }
        var left = Math.max(x, 0), top = Math.max(y, 0)
        return Qt.rect(left, top, Math.max(0, Math.min(right, w) - left), Math.max(0, Math.min(bottom, h) - top))
    }

    function updatePreview() {
        appMainWindow.batchProcess({ "cmdType": "UpdateImage", "previewImageType": 2 })
    }

    function applyPreset(p) {
        applyingPreset = true
        unitBox.currentIndex = p["preUnitType"]
        lastUnit = unitBox.currentIndex
        xBox.value = p["xpos"]
        yBox.value = p["ypos"]
        widthField.text = Number(p["width"]).toString()
        heightField.text = Number(p["height"]).toString()
        lockBox.checked = p["bLockScale"]
        customizeButton.checked = p["alignType"] === "customize"
        centerButton.checked = !customizeButton.checked
        if (p["fixMode"] !== undefined) {
            fixButton.checked = p["fixMode"]
            marginButton.checked = !p["fixMode"]
        }
        if (p["leftMagin"] !== undefined) leftBox.value = p["leftMagin"]
        if (p["rightMagin"] !== undefined) rightBox.value = p["rightMagin"]
        if (p["topMagin"] !== undefined) topBox.value = p["topMagin"]
        if (p["bottomMagin"] !== undefined) bottomBox.value = p["bottomMagin"]
        applyingPreset = false
    }

    spacing: Theme.px(12)
    Component.onCompleted: {
        appMainWindow.getMorePageSelectImage()
        updatePreview()
    }

    Connections {
        target: appMainWindow
        function onCallQmlRefeshImg() {
            root.previewSerial++
        }
        function onNotifySelectedImageIndex(index, count) {
            root.position = index + 1
            root.pictureCount = count
        }
        function onNotifyMorePageSelectImage(index, count) {
            root.position = index + 1
            root.pictureCount = count
        }
        function onNotifyCropPreset(params) {
            root.applyPreset(params)
        }
    }

    ColumnLayout {
        Layout.fillHeight: true
        Layout.preferredWidth: Theme.px(360)
        spacing: Theme.px(6)
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: Theme.color("darkBg")
            border.color: Theme.color("inputBorderColor")
            Image {
                id: preview
                objectName: "cropPreview"
                anchors.fill: parent
                anchors.margins: 4
                fillMode: Image.PreserveAspectFit
                cache: false
                // Nothing is asked of the provider before a picture was previewed.
                source: root.previewSerial > 0 && root.pictureCount > 0 ? "image://WatermarkImage/" + root.previewSerial : ""
            }
            // The frame, in the picture's pixels scaled to the painted picture.
            Rectangle {
                objectName: "cropFrame"
                readonly property real scale: preview.implicitWidth > 0 ? preview.paintedWidth / preview.implicitWidth : 0
                readonly property rect area: root.cropRect(preview.implicitWidth, preview.implicitHeight)
                visible: scale > 0
                x: preview.x + (preview.width - preview.paintedWidth) / 2 + area.x * scale
                y: preview.y + (preview.height - preview.paintedHeight) / 2 + area.y * scale
                width: area.width * scale
                height: area.height * scale
                // Light over dark, so the frame shows on any picture.
                color: "transparent"
                border.color: Theme.color("whiteText")
                border.width: 2
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: 2
                    color: "transparent"
                    border.color: Theme.color("blackText")
                    border.width: 1
                }
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            ToolButton {
                objectName: "cropPrevImage"
                icon.source: "image://icon/go-previous"
                enabled: root.position > 1
                onClicked: appMainWindow.batchProcessCropPrevImage()
            }
            Label {
                text: Math.max(root.position, root.pictureCount > 0 ? 1 : 0) + " / " + root.pictureCount
                color: Theme.color("dialogText")
                font.pixelSize: Theme.font("font13")
            }
            ToolButton {
                objectName: "cropNextImage"
                icon.source: "image://icon/go-next"
                enabled: root.position < root.pictureCount
                onClicked: appMainWindow.batchProcessCropNextImage()
            }
            ToolButton {
                objectName: "cropLargePreview"
                icon.source: "image://icon/zoom-fit-best"
                ToolTip.visible: hovered
                ToolTip.text: Theme.tr("IDS_PREVIEW", "Preview")
                // The kept rectangle of the shown picture, whatever the mode.
                onClicked: {
                    var r = root.cropRect(preview.implicitWidth, preview.implicitHeight)
                    appMainWindow.showCropPreview(r.x, r.y, r.width, r.height, "customize")
                }
            }
        }
    }

    ScrollView {
        id: scroller
        // A fixed preferred width: the content's width follows the view's, never the reverse.
        Layout.preferredWidth: Theme.px(420)
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        contentWidth: availableWidth

        ColumnLayout {
            width: scroller.availableWidth
            spacing: Theme.px(8)

            VdPageMorePresetBar {
                Layout.fillWidth: true
                presetType: "crop"
                onSaveRequested: {
                    var map = root.settings()
                    map["cmdType"] = "BatchCrop"
                    map["subCmd"] = "savePreset"
                    map["filePathName"] = filePath
                    appMainWindow.batchProcess(map)
                }
            }

            RowLayout {
                RadioButton {
                    id: fixButton
                    objectName: "cropFixMode"
                    checked: true
                    text: Theme.tr("IDS_CROP_FIXED", "Fixed size")
                    font.pixelSize: Theme.font("font13")
                }
                RadioButton {
                    id: marginButton
                    objectName: "cropMarginMode"
                    text: Theme.tr("IDS_CROP_MARGIN", "Margins")
                    font.pixelSize: Theme.font("font13")
                }
            }

            GridLayout {
                visible: fixButton.checked
                columns: 4
                columnSpacing: Theme.px(8)
                rowSpacing: Theme.px(4)
                RadioButton {
                    id: centerButton
                    objectName: "cropCenter"
                    checked: true
                    Layout.columnSpan: 2
                    text: Theme.tr("IDS_CROP_CENTER", "Center")
                    font.pixelSize: Theme.font("font13")
                }
                RadioButton {
                    id: customizeButton
                    objectName: "cropCustomize"
                    Layout.columnSpan: 2
                    text: Theme.tr("IDS_CROP_CUSTOMIZE", "Customize")
                    font.pixelSize: Theme.font("font13")
                }
                Label {
                    text: "X"
                    color: Theme.color("dialogText")
                    font.pixelSize: Theme.font("font13")
                }
                SpinBox {
                    id: xBox
                    objectName: "cropX"
                    enabled: customizeButton.checked
                    from: 0
                    to: 100000
                    editable: true
                    font.pixelSize: Theme.font("font13")
                }
                Label {
                    text: "Y"
                    color: Theme.color("dialogText")
                    font.pixelSize: Theme.font("font13")
                }
                SpinBox {
                    id: yBox
                    objectName: "cropY"
                    enabled: customizeButton.checked
                    from: 0
                    to: 100000
                    editable: true
                    font.pixelSize: Theme.font("font13")
                }
                Label {
                    text: Theme.tr("IDS_LABEL_WIDTH", "Width")
                    color: Theme.color("dialogText")
                    font.pixelSize: Theme.font("font13")
                }
                TextField {
                    id: widthField
                    objectName: "cropWidth"
                    text: "800"
                    validator: DoubleValidator { bottom: 0; decimals: 3 }
                    selectByMouse: true
                    font.pixelSize: Theme.font("font13")
                    onTextEdited: {
                        if (lockBox.checked && lockBox.aspect > 0)
                            heightField.text = Number((Number(text) / lockBox.aspect).toFixed(3)).toString()
                    }
                }
                Label {
                    text: Theme.tr("IDS_LABEL_HEIGHT", "Height")
                    color: Theme.color("dialogText")
                    font.pixelSize: Theme.font("font13")
                }
                TextField {
                    id: heightField
                    objectName: "cropHeight"
                    text: "600"
                    validator: DoubleValidator { bottom: 0; decimals: 3 }
                    selectByMouse: true
                    font.pixelSize: Theme.font("font13")
                    onTextEdited: {
                        if (lockBox.checked && lockBox.aspect > 0)
                            widthField.text = Number((Number(text) * lockBox.aspect).toFixed(3)).toString()
                    }
                }
                CheckBox {
                    id: lockBox
                    objectName: "cropLockScale"
                    property real aspect: 0
                    Layout.columnSpan: 2
                    text: Theme.tr("IDS_LOCK_SCALE", "Lock ratio")
                    font.pixelSize: Theme.font("font13")
                    onToggled: aspect = Number(heightField.text) > 0 ? Number(widthField.text) / Number(heightField.text) : 0
                }
                ComboBox {
                    id: unitBox
                    objectName: "cropUnit"
                    Layout.columnSpan: 2
                    model: [Theme.tr("IDS_LABEL_PIXEL", "Pixel"), Theme.tr("IDS_LABEL_INCH", "Inch"),
                        Theme.tr("IDS_LABEL_MILLIMETER", "Millimeter")]
                    font.pixelSize: Theme.font("font13")
                    onActivated: {
                        var w = root.toPixels(Number(widthField.text) || 0, root.lastUnit)
                        var h = root.toPixels(Number(heightField.text) || 0, root.lastUnit)
                        widthField.text = Number(root.fromPixels(w, index).toFixed(3)).toString()
                        heightField.text = Number(root.fromPixels(h, index).toFixed(3)).toString()
                        root.lastUnit = index
                    }
                }
            }

            GridLayout {
                visible: marginButton.checked
                columns: 4
                columnSpacing: Theme.px(8)
                rowSpacing: Theme.px(4)
                Label { text: Theme.tr("IDS_LABEL_LEFT", "Left"); color: Theme.color("dialogText"); font.pixelSize: Theme.font("font13") }
                SpinBox { id: leftBox; objectName: "cropLeft"; from: 0; to: 100000; editable: true; font.pixelSize: Theme.font("font13") }
                Label { text: Theme.tr("IDS_LABEL_RIGHT", "Right"); color: Theme.color("dialogText"); font.pixelSize: Theme.font("font13") }
                SpinBox { id: rightBox; objectName: "cropRight"; from: 0; to: 100000; editable: true; font.pixelSize: Theme.font("font13") }
                Label { text: Theme.tr("IDS_LABEL_TOP", "Top"); color: Theme.color("dialogText"); font.pixelSize: Theme.font("font13") }
                SpinBox { id: topBox; objectName: "cropTop"; from: 0; to: 100000; editable: true; font.pixelSize: Theme.font("font13") }
                Label { text: Theme.tr("IDS_LABEL_BOTTOM", "Bottom"); color: Theme.color("dialogText"); font.pixelSize: Theme.font("font13") }
                SpinBox { id: bottomBox; objectName: "cropBottom"; from: 0; to: 100000; editable: true; font.pixelSize: Theme.font("font13") }
            }

            VdPageMoreDestOption {
                id: dest
                Layout.fillWidth: true
                offerOverwrite: true
            }
        }
    }
}
