import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "theme"

// The batch page behind "more": the functions on the left, the folder's picture grid, the
// chosen function's settings, Save, and the progress of the running batch with its Cancel button.
Pane {
    id: root
    objectName: "pageMoreMain"

    readonly property var functions: [
        { key: "rename", icon: "edit-rename", page: "VdPageMoreBatchRename.qml", id: "IDS_BATCH_NAME_FILE", text: "Batch Rename" },
        { key: "rotate", icon: "object-rotate-right", page: "VdPageMoreBatchRotate.qml", id: "IDS_BATCH_FILE_ROTATE", text: "Batch Rotate" },
        { key: "transform", icon: "document-save-as", page: "VdPageMoreBatchTransform.qml", id: "IDS_BATCH_TRANSFORM_FORMAT", text: "Batch Transform" },
        { key: "zoom", icon: "zoom-in", page: "VdPageMoreBatchZoom.qml", id: "IDS_BATCH_PIC_ZOOM", text: "Batch Zoom" },
        { key: "watermark", icon: "insert-text", page: "VdPageMoreBatchWatermark.qml", id: "IDS_BATCH_WATERMARK", text: "Batch Watermark" },
        { key: "crop", icon: "transform-crop", page: "VdPageMoreBatchCrop.qml", id: "IDS_BATCH_CROP", text: "Batch Crop" },
        { key: "genpdf", icon: "application-pdf", page: "VdPageMoreBatchGenPDF.qml", id: "IDS_BATCH_GEN_PDF", text: "Output PDF" },
        { key: "pdf2png", icon: "image-x-generic", page: "VdPdf2Png.qml", id: "IDS_BATCH_PDF_PNG", text: "PdfToPng" }
    ]
    property int currentFunction: 0
    property int selectedCount: appMainWindow ? appMainWindow.getTotalImages() : 0
    // The running batch: shown while total > current.
    property real progressValue: 0
    property int progressTotal: 0
    readonly property bool progressShown: progressTotal > 0 && progressTotal > progressValue

    function save() {
        if (!functionPage.item)
            return false
        return appMainWindow.batchProcess(functionPage.item.params())
    }

    palette.window: Theme.color("dialogBg")
    palette.windowText: Theme.color("dialogText")
    palette.base: Theme.color("whiteBg")
    // Inputs are light in both skins: their text is the dialog's dark text.
    palette.text: Theme.color("dialogText")
    palette.button: Theme.color("btnDefaultNormal")
    palette.buttonText: Theme.color("btnDefaultText")
    palette.highlight: Theme.color("btnPrimaryNormal")
    palette.highlightedText: Theme.color("btnPrimaryText")
    palette.mid: Theme.color("inputBorderColor")
    palette.dark: Theme.color("moreLightBd")
    background: Rectangle {
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")
    }
    padding: Theme.px(12)

    Connections {
        target: appMainWindow
        function onUpdatePageMoreProgressBar(curValue, total) {
            if (total <= 0)
                return
            root.progressValue = curValue
            root.progressTotal = total
        }
        function onNotifySelectedImages(count) {
            root.selectedCount = count
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: Theme.px(10)

        // The page covers the window: it leaves by Back on the left and keeps the window's
        // own buttons at the right.
        RowLayout {
            Layout.fillWidth: true
            ToolButton {
                objectName: "moreCloseButton"
                icon.source: "image://icon/go-previous"
                text: Theme.tr("IDS_BACK", "Back")
                onClicked: appMainWindow.closeDialog("VdPageMoreMain.qml")
            }
            Label {
                objectName: "moreTitle"
                Layout.fillWidth: true
                text: Theme.tr(root.functions[root.currentFunction].id, root.functions[root.currentFunction].text)
                color: Theme.color("dialogTitle")
                font.pixelSize: Theme.font("font16")
                font.bold: true
            }
            // On a piece of the header's dark band, where the theme's light icons read.
            Rectangle {
                objectName: "moreWindowBand"
                color: Theme.color("moreDarkBg")
                radius: Theme.px(6)
                implicitWidth: windowButtons.implicitWidth + Theme.px(8)
                implicitHeight: windowButtons.implicitHeight + Theme.px(4)
                VdWindowButtons {
                    id: windowButtons
                    anchors.centerIn: parent
                    namePrefix: "moreWindow"
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: Theme.px(12)

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                // The function list keeps its own width; the page takes the rest.
                Layout.fillWidth: false
                spacing: Theme.px(4)
                Repeater {
                    model: root.functions
                    delegate: Button {
                        objectName: "moreFunc_" + modelData.key
                        Layout.fillWidth: true
                        checkable: true
                        checked: index === root.currentFunction
                        text: Theme.tr(modelData.id, modelData.text)
                        icon.source: "image://icon/" + modelData.icon
                        font.pixelSize: Theme.font("font13")
                        onClicked: root.currentFunction = index
                    }
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: Theme.px(8)
                RowLayout {
                    spacing: Theme.px(8)
                    // The pictures the batch works on, chosen in the file dialog.
                    Button {
                        objectName: "moreAddPictures"
                        text: Theme.tr("IDS_BATCH_ADD_PICTURES", "Add pictures…")
                        icon.source: "image://icon/list-add"
                        font.pixelSize: Theme.font("font13")
                        onClicked: {
                            var paths = platformAPI.getAlbumImages(0)
                            for (var i = 0; i < paths.length; ++i)
                                appMainWindow.batchProcessClickImage(paths[i], true)
                        }
                    }
                    Label {
                        objectName: "moreSelectedCount"
                        text: Theme.tr("IDS_SELECTED_FILE", "Selected File") + " " + root.selectedCount
                              + Theme.tr("IDS_UNIT", " ")
                        color: Theme.color("dialogText")
                        font.pixelSize: Theme.font("font13")
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    spacing: Theme.px(8)
                    VdPageMorePicView {
                        Layout.preferredWidth: Theme.px(280)
                        Layout.fillHeight: true
                        functionKey: root.functions[root.currentFunction].key
                    }
                    Loader {
                        id: functionPage
                        objectName: "moreFunctionPage"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        source: root.functions[root.currentFunction].page
                    }
                }
                Button {
                    objectName: "moreSaveButton"
                    Layout.alignment: Qt.AlignRight
                    enabled: !root.progressShown
                    highlighted: true
                    text: Theme.tr("IDS_SAVE", "Save")
                    font.pixelSize: Theme.font("font14")
                    onClicked: root.save()
                }
            }
        }
    }

    // The progress of the running batch over the page.
    Rectangle {
        objectName: "moreProgress"
        anchors.fill: parent
        visible: root.progressShown
        color: Theme.color("primaryDialogMaskBgColor")

        MouseArea {
            anchors.fill: parent
        }
        ColumnLayout {
            anchors.centerIn: parent
            width: parent.width * 0.6
            spacing: Theme.px(8)
            ProgressBar {
                objectName: "moreProgressBar"
                Layout.fillWidth: true
                from: 0
                to: 1
                value: root.progressTotal > 0 ? root.progressValue / root.progressTotal : 0
            }
            Label {
                objectName: "moreProgressText"
                Layout.alignment: Qt.AlignHCenter
                text: Math.floor(root.progressValue) + " / " + root.progressTotal
                color: Theme.color("dialogText")
                font.pixelSize: Theme.font("font13")
            }
            Button {
                objectName: "moreProgressCancel"
                Layout.alignment: Qt.AlignHCenter
                text: Theme.tr("IDS_BTN_CANCEL", "Cancel")
                icon.source: "image://icon/process-stop"
                font.pixelSize: Theme.font("font13")
                onClicked: appMainWindow.batchProcessForceThreadEnd()
            }
        }
    }
}
