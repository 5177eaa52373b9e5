import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import Qt.labs.platform 1.1 as Platform
import "theme"

// Stamps a text or a picture on every picture, in one of nine cells or tiled, with a live
// preview of the current picture and named presets.
RowLayout {
    id: root
    objectName: "moreBatchWatermark"

    readonly property string title: Theme.tr("IDS_BATCH_WATERMARK", "Batch Watermark")
    readonly property var families: Qt.fontFamilies()

    // 1-based position of the previewed picture; 0 stands for the first.
    property int position: 0
    property int pictureCount: appMainWindow ? appMainWindow.getTotalImages() : 0
    property int previewSerial: 0
    property bool applyingPreset: false

    function isPicture() {
        return pictureButton.checked
    }

    // The settings that a preset keeps, under the keys the controller reads.
    function settings() {
        return {
            "watermarkText": isPicture() ? "" : textArea.text,
            "watermarkPic": isPicture() ? picField.text : "",
            "typeOption": isPicture() ? "picture" : "text",
            "watermarkType": "explicit",
            "watermarkPosType": tileButton.checked ? "tile" : "sudoku",
            "fontSize": fontSizeBox.value,
            "textAngle": angleBox.value,
            "transparency": transparencyBox.value,
            "hexColor": colorField.text,
            "fontFamilyIndex": familyBox.currentIndex,
            "fontFamily": familyBox.currentText,
            "bFontBold": boldButton.checked,
            "bFontItalic": italicButton.checked,
            "bFontUnderline": underlineButton.checked,
            "density": densityBox.value,
            "waterPicSize": picSizeBox.value,
            "sudokuIndex": cells.current
        }
    }

    function params() {
        var map = settings()
        map["cmdType"] = "BatchWatermark"
        map["destDir"] = dest.destDir
        map["isSourceDir"] = dest.isSourceDir
        map["isOverwrite"] = dest.isOverwrite
        return map
    }

    function requestPreview() {
        if (!applyingPreset)
            previewTimer.restart()
    }

    function updatePreview() {
        var map = settings()
        map["cmdType"] = "UpdateImage"
        map["previewImageType"] = 0
        map["curSelectedImageIndex"] = position
        appMainWindow.batchProcess(map)
    }

    function applyPreset(p) {
        applyingPreset = true
        textArea.text = p["watermarkText"] || ""
        picField.text = p["watermarkPic"] || ""
        pictureButton.checked = p["typeOption"] === "picture"
        textButton.checked = !pictureButton.checked
        tileButton.checked = p["watermarkPosType"] === "tile"
        sudokuButton.checked = !tileButton.checked
        fontSizeBox.value = p["fontSize"]
        angleBox.value = p["textAngle"]
        transparencyBox.value = p["transparency"]
        colorField.text = p["hexColor"]
        var family = p["fontFamily"] ? families.indexOf(p["fontFamily"]) : -1
        familyBox.currentIndex = family >= 0 ? family : Math.min(p["fontFamilyIndex"], families.length - 1)
        boldButton.checked = p["bFontBold"]
        italicButton.checked = p["bFontItalic"]
        underlineButton.checked = p["bFontUnderline"]
        densityBox.value = p["density"]
        picSizeBox.value = p["waterPicSize"]
        if (p["sudokuIndex"] !== undefined)
            cells.current = p["sudokuIndex"]
        applyingPreset = false
        requestPreview()
    }

    spacing: Theme.px(12)
    Component.onCompleted: {
        appMainWindow.getMorePageSelectImage()
        requestPreview()
    }

    Timer {
        id: previewTimer
        interval: 120
        onTriggered: root.updatePreview()
    }

    Connections {
        target: appMainWindow
        function onCallQmlRefeshImg() {
            root.previewSerial++
        }
        function onNotifySelectedImageIndex(index, count) {
            root.position = index + 1
            root.pictureCount = count
            root.requestPreview()
        }
        function onNotifyMorePageSelectImage(index, count) {
            root.position = index + 1
            root.pictureCount = count
            root.requestPreview()
        }
        function onNotifyWatermarkPreset(para) {
            root.applyPreset(para)
        }
    }

    // The preview of the current picture with its mark.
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
                objectName: "watermarkPreview"
                anchors.fill: parent
                anchors.margins: 4
                fillMode: Image.PreserveAspectFit
                cache: false
                asynchronous: false
                // Nothing is asked of the provider before a picture was previewed.
                source: root.previewSerial > 0 && root.pictureCount > 0 ? "image://WatermarkImage/" + root.previewSerial : ""
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            ToolButton {
                objectName: "watermarkPrevImage"
                icon.source: "image://icon/go-previous"
                enabled: root.position > 1
                onClicked: appMainWindow.batchProcessWatermarkPrevImage()
            }
            Label {
                objectName: "watermarkPosition"
                text: Math.max(root.position, root.pictureCount > 0 ? 1 : 0) + " / " + root.pictureCount
                color: Theme.color("dialogText")
                font.pixelSize: Theme.font("font13")
            }
            ToolButton {
                objectName: "watermarkNextImage"
                icon.source: "image://icon/go-next"
                enabled: root.position < root.pictureCount
                onClicked: appMainWindow.batchProcessWatermarkNextImage()
            }
            ToolButton {
                objectName: "watermarkLargePreview"
                icon.source: "image://icon/zoom-fit-best"
                ToolTip.visible: hovered
                ToolTip.text: Theme.tr("IDS_PREVIEW", "Preview")
                onClicked: {
                    appMainWindow.showDialog("VdPageMoreWaterMarkPreview.qml", "", true, 0, 0, appMainWindow.width,
                                              appMainWindow.height)
                    root.updatePreview()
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
                presetType: "watermark"
                onSaveRequested: {
                    var map = root.settings()
                    map["cmdType"] = "BatchWatermark"
                    map["subCmd"] = "savePreset"
                    map["filePathName"] = filePath
                    appMainWindow.batchProcess(map)
                }
            }

            RowLayout {
                spacing: Theme.px(6)
                RadioButton {
                    id: textButton
                    objectName: "watermarkTypeText"
                    checked: true
                    text: Theme.tr("IDS_WATERMARK_TEXT", "Text")
                    font.pixelSize: Theme.font("font13")
                    onToggled: root.requestPreview()
                }
                RadioButton {
                    id: pictureButton
                    objectName: "watermarkTypePicture"
                    text: Theme.tr("IDS_WATERMARK_PIC", "Picture")
                    font.pixelSize: Theme.font("font13")
                    onToggled: root.requestPreview()
                }
            }

            ScrollView {
                Layout.fillWidth: true
                Layout.preferredHeight: Theme.px(60)
                visible: textButton.checked
                TextArea {
                    id: textArea
                    objectName: "watermarkText"
                    placeholderText: Theme.tr("IDS_WATERMARK_INPUT", "Enter the watermark text")
                    selectByMouse: true
                    wrapMode: TextEdit.NoWrap
                    font.pixelSize: Theme.font("font13")
                    background: Rectangle {
                        color: Theme.color("whiteBg")
                        border.color: Theme.color("inputBorderColor")
                    }
                    onTextChanged: root.requestPreview()
                }
            }

            RowLayout {
                visible: pictureButton.checked
                spacing: Theme.px(6)
                TextField {
                    id: picField
                    objectName: "watermarkPicPath"
                    Layout.fillWidth: true
                    readOnly: true
                    font.pixelSize: Theme.font("font13")
                    onTextChanged: root.requestPreview()
                }
                Button {
                    objectName: "watermarkPicSelect"
                    text: Theme.tr("IDS_EDIT_SELECT", "Select")
                    font.pixelSize: Theme.font("font13")
                    onClicked: picDialog.open()
                }
            }

            GridLayout {
                columns: 4
                columnSpacing: Theme.px(8)
                rowSpacing: Theme.px(4)
                visible: textButton.checked
                Label {
                    text: Theme.tr("IDS_LABEL_FONT", "Font")
                    color: Theme.color("dialogText")
                    font.pixelSize: Theme.font("font13")
                }
                ComboBox {
                    id: familyBox
                    objectName: "watermarkFontFamily"
                    Layout.columnSpan: 3
                    Layout.fillWidth: true
                    model: root.families
                    currentIndex: Math.max(0, root.families.indexOf(appSetting ? appSetting.getFontFamily() : ""))
                    font.pixelSize: Theme.font("font13")
                    onActivated: root.requestPreview()
                }
                Label {
                    text: Theme.tr("IDS_LABEL_FONT_SIZE", "Size")
                    color: Theme.color("dialogText")
                    font.pixelSize: Theme.font("font13")
                }
                SpinBox {
                    id: fontSizeBox
                    objectName: "watermarkFontSize"
                    from: 4
                    to: 72
                    value: 24
                    editable: true
                    font.pixelSize: Theme.font("font13")
                    onValueChanged: root.requestPreview()
                }
                Label {
                    text: Theme.tr("IDS_LABEL_COLOR", "Colour")
                    color: Theme.color("dialogText")
                    font.pixelSize: Theme.font("font13")
                }
                RowLayout {
                    Rectangle {
                        implicitWidth: Theme.px(22)
                        implicitHeight: Theme.px(22)
                        color: colorField.text
                        border.color: Theme.color("inputBorderColor")
                        MouseArea {
                            anchors.fill: parent
                            onClicked: colorDialog.open()
                        }
                    }
                    TextField {
                        id: colorField
                        objectName: "watermarkColor"
                        implicitWidth: Theme.px(80)
                        text: "#9E9E9E"
                        validator: RegularExpressionValidator { regularExpression: /#[0-9A-Fa-f]{6}/ }
                        font.pixelSize: Theme.font("font13")
                        onTextChanged: root.requestPreview()
                    }
                }
                Label {
                    text: Theme.tr("IDS_LABEL_STYLE", "Style")
                    color: Theme.color("dialogText")
                    font.pixelSize: Theme.font("font13")
                }
                RowLayout {
                    Layout.columnSpan: 3
                    ToolButton {
                        id: boldButton
                        objectName: "watermarkBold"
                        checkable: true
                        icon.source: "image://icon/format-text-bold"
                        onToggled: root.requestPreview()
                    }
                    ToolButton {
                        id: italicButton
                        objectName: "watermarkItalic"
                        checkable: true
                        icon.source: "image://icon/format-text-italic"
                        onToggled: root.requestPreview()
                    }
                    ToolButton {
                        id: underlineButton
                        objectName: "watermarkUnderline"
                        checkable: true
                        icon.source: "image://icon/format-text-underline"
                        onToggled: root.requestPreview()
                    }
                }
            }

            GridLayout {
                columns: 4
                columnSpacing: Theme.px(8)
                rowSpacing: Theme.px(4)
                Label {
                    text: Theme.tr("IDS_LABEL_ANGLE", "Angle")
                    color: Theme.color("dialogText")
                    font.pixelSize: Theme.font("font13")
                }
                SpinBox {
                    id: angleBox
                    objectName: "watermarkAngle"
                    from: 0
                    to: 360
                    editable: true
                    font.pixelSize: Theme.font("font13")
                    onValueChanged: root.requestPreview()
                }
                Label {
                    text: Theme.tr("IDS_LABEL_PIC_SIZE", "Picture size")
                    visible: pictureButton.checked
                    color: Theme.color("dialogText")
                    font.pixelSize: Theme.font("font13")
                }
                SpinBox {
                    id: picSizeBox
                    objectName: "watermarkPicSize"
                    visible: pictureButton.checked
                    from: 1
                    to: 3
                    value: 2
                    font.pixelSize: Theme.font("font13")
                    onValueChanged: root.requestPreview()
                }
                Label {
                    text: Theme.tr("IDS_LABEL_TRANSPARENCY", "Transparency")
                    color: Theme.color("dialogText")
                    font.pixelSize: Theme.font("font13")
                }
                Slider {
                    id: transparencySlider
                    objectName: "watermarkTransparency"
                    Layout.columnSpan: 2
                    Layout.fillWidth: true
                    from: 0
                    to: 100
                    stepSize: 1
                    value: transparencyBox.value
                    onMoved: transparencyBox.value = Math.round(value)
                }
                SpinBox {
                    id: transparencyBox
                    objectName: "watermarkTransparencyValue"
                    from: 0
                    to: 100
                    editable: true
                    font.pixelSize: Theme.font("font13")
                    onValueChanged: root.requestPreview()
                }
            }

            RowLayout {
                spacing: Theme.px(6)
                RadioButton {
                    id: sudokuButton
                    objectName: "watermarkPosSudoku"
                    checked: true
                    text: Theme.tr("IDS_WATERMARK_SUDOKU", "Position")
                    font.pixelSize: Theme.font("font13")
                    onToggled: root.requestPreview()
                }
                RadioButton {
                    id: tileButton
                    objectName: "watermarkPosTile"
                    text: Theme.tr("IDS_WATERMARK_TILE", "Tile")
                    font.pixelSize: Theme.font("font13")
                    onToggled: root.requestPreview()
                }
                Label {
                    visible: tileButton.checked && textButton.checked
                    text: Theme.tr("IDS_WATERMARK_DENSITY", "Density")
                    color: Theme.color("dialogText")
                    font.pixelSize: Theme.font("font13")
                }
                SpinBox {
                    id: densityBox
                    objectName: "watermarkDensity"
                    visible: tileButton.checked && textButton.checked
                    from: 2
                    to: 5
                    value: 3
                    font.pixelSize: Theme.font("font13")
                    onValueChanged: root.requestPreview()
                }
            }

            // The nine cells, row by row; 4 is the centre.
            Grid {
                id: cells
                objectName: "watermarkCells"
                property int current: 4
                visible: sudokuButton.checked
                columns: 3
                spacing: 2
                onCurrentChanged: root.requestPreview()
                Repeater {
                    model: 9
                    delegate: Button {
                        objectName: "watermarkCell_" + index
                        width: Theme.px(34)
                        height: Theme.px(26)
                        highlighted: cells.current === index
                        onClicked: cells.current = index
                    }
                }
            }

            VdPageMoreDestOption {
                id: dest
                Layout.fillWidth: true
                offerOverwrite: true
            }
        }
    }

    Platform.FileDialog {
        id: picDialog
        nameFilters: ["*.png *.jpg *.jpeg *.bmp"]
        onAccepted: picField.text = decodeURIComponent(file.toString().replace(/^file:\/\//, ""))
    }
    Platform.ColorDialog {
        id: colorDialog
        currentColor: colorField.text
        onAccepted: colorField.text = color.toString().toUpperCase()
    }
}
