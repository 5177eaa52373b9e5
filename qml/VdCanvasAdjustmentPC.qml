import QtQuick 2.15
import "theme"

// The canvas panel of the Properties tab: canvas size around an anchor, image size with
// resolution and locked ratio, the cut to the selected object and the guide lines.
Column {
    id: canvasPanel
    objectName: "canvasAdjustment"
    spacing: Theme.px(8)

    readonly property int maxSide: 32767
    readonly property int docWidth: appMainWindow.docInfo.docWidth || 0
    readonly property int docHeight: appMainWindow.docInfo.docHeight || 0
    readonly property int docDpi: appMainWindow.docInfo.docRatio || 0
    // Anchor cell of the canvas-size change: 0..8, row by row; 4 keeps the content centred.
    property int anchorCell: 4
    property bool ratioLocked: true
    property bool guidesLocked: false
    property bool guidesHidden: false
    property bool pageBackgroundShown: padController.isCurrentFocusEditingPageVisible()

    function validSide(text) {
        var n = Number(text)
        return text.length > 0 && Number.isInteger(n) && n >= 1 && n <= maxSide
    }

    function offsetFor(cell, grow) {
        return cell === 0 ? 0 : (cell === 1 ? Math.floor(grow / 2) : grow)
    }

    function applyCanvasSize() {
        if (!validSide(canvasWidth.text) || !validSide(canvasHeight.text))
            return
        var w = Number(canvasWidth.text)
        var h = Number(canvasHeight.text)
        appMainWindow.adjustCanvasPosAndSize(offsetFor(anchorCell % 3, w - docWidth),
                                             offsetFor(Math.floor(anchorCell / 3), h - docHeight),
                                             1.0, 1.0, w, h)
    }

    function applyImageSize() {
        if (!validSide(imageWidth.text) || !validSide(imageHeight.text) || !validSide(imageDpi.text))
            return
        appMainWindow.adjustImageSize(docWidth, docHeight, Number(imageWidth.text), Number(imageHeight.text),
                                      docDpi, Number(imageDpi.text))
    }

    function refresh() {
        canvasWidth.text = docWidth
        canvasHeight.text = docHeight
        imageWidth.text = docWidth
        imageHeight.text = docHeight
        imageDpi.text = docDpi
    }

    Connections {
        target: appMainWindow
        function onUpdateDocInfo() { canvasPanel.refresh() }
        // Undo and redo may show or hide the background again.
        function onUndoredoStatusChanged(canUndo, canRedo) {
            canvasPanel.pageBackgroundShown = padController.isCurrentFocusEditingPageVisible()
        }
    }
    Component.onCompleted: refresh()

    component Field: Rectangle {
        property alias text: input.text
        property bool valid: true
        signal accepted()
        width: Theme.px(88)
        height: Theme.px(28)
        radius: Theme.px(4)
        color: Theme.color("inputDlgInputBgColor")
        border.width: 1
        border.color: valid ? Theme.color("inputBorderColor") : Theme.color("btnWarningNormal")
        TextInput {
            id: input
            anchors.fill: parent
            anchors.leftMargin: Theme.px(6)
            verticalAlignment: TextInput.AlignVCenter
            color: Theme.color("rightToolBarTitleColor")
            font.pixelSize: Theme.font("font12")
            selectByMouse: true
            validator: IntValidator { bottom: 0; top: 999999 }
            onAccepted: parent.accepted()
        }
    }

    component Caption: VdLabel {
        width: Theme.px(64)
        colorKey: "rightToolBarLabelColor"
    }

    VdLabel {
        sizeKey: "font16"
        colorKey: "rightToolBarTitleColor"
        text: Theme.tr("IDS_IMAGE_ADJUST_CANVAS_SIZE", "Canvas size")
    }
    Row {
        spacing: Theme.px(8)
        Caption { anchors.verticalCenter: parent.verticalCenter; text: Theme.tr("IDS_LABEL_WIDTH", "Width") }
        Field {
            id: canvasWidth
            objectName: "canvasWidthField"
            valid: canvasPanel.validSide(text)
            onAccepted: canvasPanel.applyCanvasSize()
        }
    }
    Row {
        spacing: Theme.px(8)
        Caption { anchors.verticalCenter: parent.verticalCenter; text: Theme.tr("IDS_LABEL_HEIGHT", "Height") }
        Field {
            id: canvasHeight
            objectName: "canvasHeightField"
            valid: canvasPanel.validSide(text)
            onAccepted: canvasPanel.applyCanvasSize()
        }
    }
    Row {
        spacing: Theme.px(8)
        Caption { anchors.verticalCenter: parent.verticalCenter; text: Theme.tr("IDS_LABEL_ANCHOR", "Anchor") }
        Grid {
            columns: 3
            spacing: Theme.px(2)
            Repeater {
                model: 9
                delegate: Rectangle {
                    objectName: "canvasAnchor" + index
                    width: Theme.px(16)
                    height: Theme.px(16)
                    color: canvasPanel.anchorCell === index ? Theme.color("primarySelectedColor")
                                                            : Theme.color("btnDefaultNormal")
                    border.color: Theme.color("btnBorderColor")
                    MouseArea {
                        anchors.fill: parent
                        onClicked: canvasPanel.anchorCell = index
                    }
                }
            }
        }
    }
    VdTextButton {
        objectName: "canvasSizeApply"
        primary: true
        opacity: canvasWidth.valid && canvasHeight.valid ? 1 : 0.5
        text: Theme.tr("IDS_BTN_APPLY", "Apply")
        onClicked: canvasPanel.applyCanvasSize()
    }

    VdLabel {
        topPadding: Theme.px(8)
        sizeKey: "font16"
        colorKey: "rightToolBarTitleColor"
        text: Theme.tr("IDS_IMAGE_ADJUST_IMAGE_SIZE", "Image size")
    }
    Row {
        spacing: Theme.px(8)
        Caption { anchors.verticalCenter: parent.verticalCenter; text: Theme.tr("IDS_LABEL_WIDTH", "Width") }
        Field {
            id: imageWidth
            objectName: "imageWidthField"
            valid: canvasPanel.validSide(text)
            onTextChanged: {
                if (canvasPanel.ratioLocked && children[0].activeFocus && canvasPanel.docWidth > 0
                        && canvasPanel.validSide(text))
                    imageHeight.text = Math.max(1, Math.round(Number(text) * canvasPanel.docHeight / canvasPanel.docWidth))
            }
            onAccepted: canvasPanel.applyImageSize()
        }
    }
    Row {
        spacing: Theme.px(8)
        Caption { anchors.verticalCenter: parent.verticalCenter; text: Theme.tr("IDS_LABEL_HEIGHT", "Height") }
        Field {
            id: imageHeight
            objectName: "imageHeightField"
            valid: canvasPanel.validSide(text)
            onTextChanged: {
                if (canvasPanel.ratioLocked && children[0].activeFocus && canvasPanel.docHeight > 0
                        && canvasPanel.validSide(text))
                    imageWidth.text = Math.max(1, Math.round(Number(text) * canvasPanel.docWidth / canvasPanel.docHeight))
            }
            onAccepted: canvasPanel.applyImageSize()
        }
    }
    Row {
        spacing: Theme.px(8)
        Caption { anchors.verticalCenter: parent.verticalCenter; text: Theme.tr("IDS_LABEL_RESOLUTION", "Resolution") }
        Field {
            id: imageDpi
            objectName: "imageDpiField"
            valid: canvasPanel.validSide(text)
            onAccepted: canvasPanel.applyImageSize()
        }
    }
    Row {
        spacing: Theme.px(8)
        VdIconButton {
            objectName: "imageRatioLock"
            iconName: canvasPanel.ratioLocked ? "object-locked" : "object-unlocked"
            onClicked: canvasPanel.ratioLocked = !canvasPanel.ratioLocked
        }
        VdTextButton {
            objectName: "imageSizeApply"
            primary: true
            opacity: imageWidth.valid && imageHeight.valid && imageDpi.valid ? 1 : 0.5
            text: Theme.tr("IDS_BTN_APPLY", "Apply")
            onClicked: canvasPanel.applyImageSize()
        }
    }

    VdTextButton {
        objectName: "canvasCropToObject"
        enabled: appMainWindow.selectObjCount > 0
        opacity: enabled ? 1 : 0.5
        text: Theme.tr("IDS_IMAGE_CUT_CANVAS", "Crop canvas to object")
        onClicked: appMainWindow.doCutCanvasForObject()
    }

    VdLabel {
        topPadding: Theme.px(8)
        sizeKey: "font16"
        colorKey: "rightToolBarTitleColor"
        text: Theme.tr("IDS_OBJLIST_GUIDE", "Guides")
    }
    Flow {
        width: canvasPanel.width
        spacing: Theme.px(6)
        VdTextButton {
            objectName: "guideNew"
            text: Theme.tr("IDS_OBJLIST_NEWGUIDE", "New guide…")
            onClicked: appMainWindow.doMenuCreateGuide()
        }
        VdTextButton {
            objectName: "guideClear"
            text: Theme.tr("IDS_OBJLIST_CLEARGUIDE", "Clear")
            onClicked: appMainWindow.doMenuRemoveGuides()
        }
        VdTextButton {
            objectName: "guideLock"
            text: canvasPanel.guidesLocked ? Theme.tr("IDS_OBJLIST_UNLOCKINGGUIDES", "Unlock")
                                           : Theme.tr("IDS_OBJLIST_LOCKINGGUIDES", "Lock")
            onClicked: {
                if (canvasPanel.guidesLocked)
                    appMainWindow.doMenuUnlockGuides()
                else
                    appMainWindow.doMenuLockGuides()
                canvasPanel.guidesLocked = !canvasPanel.guidesLocked
            }
        }
        VdTextButton {
            objectName: "guideHide"
            text: canvasPanel.guidesHidden ? Theme.tr("IDS_OBJLIST_SHOWGUIDE", "Show")
                                           : Theme.tr("IDS_OBJLIST_HIDDENGUIDE", "Hide")
            onClicked: {
                if (canvasPanel.guidesHidden)
                    appMainWindow.doMenuShowGuides()
                else
                    appMainWindow.doMenuHideGuides()
                canvasPanel.guidesHidden = !canvasPanel.guidesHidden
            }
        }
    }

    VdFillSection {
        objectName: "canvasFill"
        width: parent.width
        isPage: true
    }

    Row {
        spacing: Theme.px(8)
        topPadding: Theme.px(8)
        Caption {
            anchors.verticalCenter: parent.verticalCenter
            text: Theme.tr("IDS_PAGE_BACKGROUND", "Page background")
        }
        Rectangle {
            objectName: "pageBackgroundSwitch"
            width: Theme.px(36)
            height: Theme.px(20)
            radius: height / 2
            color: canvasPanel.pageBackgroundShown ? Theme.color("primarySelectedColor") : Theme.color("btnDefaultNormal")
            border.color: Theme.color("btnBorderColor")
            Rectangle {
                x: canvasPanel.pageBackgroundShown ? parent.width - width - Theme.px(2) : Theme.px(2)
                anchors.verticalCenter: parent.verticalCenter
                width: parent.height - Theme.px(4)
                height: width
                radius: width / 2
                color: Theme.color("whiteBg")
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    padController.setCurrentFocusEditingPageVisible(!canvasPanel.pageBackgroundShown, true)
                    canvasPanel.pageBackgroundShown = padController.isCurrentFocusEditingPageVisible()
                }
            }
        }
    }
}
