import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "theme"
import "theme/PageString.js" as PageString

// Printing the open document's pages, or a saved puzzle picture: printer, paper, layout,
// alignment, orientation, copies, resolution and range beside a preview of the picture.
// "PDF file" writes the pages to the output path instead of a printer.
Rectangle {
    id: page
    objectName: "printDialog"
    readonly property string pageName: "VdPrint.qml"
    readonly property string pdfPrinter: "PDF file"
    readonly property var layoutModes: ["autoFit", "fillPage", "trueSize", "freeScale", "widthFit", "heightFit"]
    readonly property var layoutNames: [
        Theme.tr("IDS_PRINT_AUTO_FIT", "Fit to paper"),
        Theme.tr("IDS_PRINT_FILL_PAGE", "Fill the paper"),
        Theme.tr("IDS_PRINT_TRUE_SIZE", "Actual size"),
        Theme.tr("IDS_PRINT_FREE_SCALE", "Free scale"),
        Theme.tr("IDS_PRINT_WIDTH_FIT", "Fit width"),
        Theme.tr("IDS_PRINT_HEIGHT_FIT", "Fit height")]
    property string docType: "normalImg"
    property string puzzleFile: ""
    property var printers: []
    property int alignIndex: 4
    // The document's pages: the range runs from the first to the last.
    property int pageCount: 1
    property string message: ""

    color: Theme.color("primaryDialogMaskBgColor")

    function close() {
        appMainWindow.closeDialog(page.pageName, {})
    }

    // The default printer first, the others in the system's order, the PDF printer last.
    function loadPrinters() {
        var all = appMainWindow.getPrinterList(dpiBox.value)
        var first = all.filter(function(p) { return p.isDefault })
        page.printers = first.concat(all.filter(function(p) { return !p.isDefault }))
        printerBox.currentIndex = 0
    }

    function refreshPreview() {
        preview.source = ""
        // Laid out first: the picture is rendered at the preview's size.
        if (previewFrame.width < 1 || previewFrame.height < 1) {
            Qt.callLater(page.refreshPreview)
            return
        }
        if (page.docType === "normalImg")
            appMainWindow.saveFileForPrint(Math.floor(previewFrame.width), Math.floor(previewFrame.height))
        else if (page.puzzleFile !== "")
            preview.source = appMainWindow.toFileUrl(page.puzzleFile)
    }

    function selectedPrinter() {
        var index = printerBox.currentIndex
        return index >= 0 && index < page.printers.length ? page.printers[index] : null
    }

    function params() {
        var printer = selectedPrinter()
        var papers = printer ? printer.supportedPageSizes : []
        var paper = paperBox.currentIndex >= 0 && paperBox.currentIndex < papers.length ? papers[paperBox.currentIndex] : null
        var range = rangeAll.checked ? "all" : (rangeCurrent.checked ? "current" : "range")
        return {
            "printerName": printer ? printer.printerName : "",
            "alignIndex": page.alignIndex,
            "positionMode": page.layoutModes[layoutBox.currentIndex],
            "sizeId": paper ? paper.id : 0,
            "pageLayout": landscapeButton.checked ? "x" : "y",
            "filePath": page.puzzleFile,
            "printNumber": copiesBox.value,
            "printDpi": dpiBox.value,
            "docType": page.docType,
            "freeScale": scaleBox.value / 100,
            "outputPath": outputField.text,
            "printRange": range,
            "fromPage": fromBox.value,
            "toPage": toBox.value
        }
    }

    function startPrint(withSystemDialog) {
        var printer = selectedPrinter()
        if (printer && printer.printerName === page.pdfPrinter && outputField.text === "") {
            page.message = Theme.tr("IDS_PRINT_CHOOSE_OUTPUT", "Choose where the PDF file goes.")
            return
        }
        if (appMainWindow.doPrint(page.params(), withSystemDialog))
            page.close()
        else if (!withSystemDialog)
            page.message = Theme.tr("IDS_PRINT_FAILED", "Nothing was printed.")
    }

    Connections {
        target: appMainWindow
        function onSettingPageChanged(pageData) {
            if (!PageString.isFor(pageData, page.pageName))
                return
            page.docType = PageString.value(pageData, "docType") || "normalImg"
            page.pageCount = Math.max(1, parseInt(PageString.value(pageData, "pageCount")) || 1)
            fromBox.value = 1
            toBox.value = page.pageCount
            page.message = ""
            page.loadPrinters()
            page.refreshPreview()
        }
        function onNotifyPrintImgSaved(filePath, scaleValue) {
            preview.source = appMainWindow.toFileUrl(filePath)
        }
        function onNotifyPuzzleImgSaved(filePath) {
            if (page.docType !== "puzzleImg")
                return
            page.puzzleFile = filePath
            page.refreshPreview()
        }
    }

    focus: true
    Keys.onEscapePressed: page.close()

    // Clicks beside the panel stay here: the dialog is modal.
    MouseArea { anchors.fill: parent }

    Rectangle {
        id: panel
        anchors.centerIn: parent
        width: Math.min(page.width - Theme.px(40), Theme.px(1100))
        height: Math.min(page.height - Theme.px(40), Theme.px(760))
        radius: Theme.px(6)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")

        VdLabel {
            id: title
            anchors { left: parent.left; top: parent.top; margins: Theme.px(20) }
            text: Theme.tr("IDS_PRINT_TITLE", "Print")
            sizeKey: "font16"
            colorKey: "dialogTitle"
            font.bold: true
        }

        RowLayout {
            anchors { left: parent.left; right: parent.right; top: title.bottom; bottom: buttons.top
                      margins: Theme.px(20) }
            spacing: Theme.px(20)

            Rectangle {
                id: previewFrame
                objectName: "printPreviewFrame"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumWidth: Theme.px(320)
                color: Theme.color("darkBg")
                border.color: Theme.color("dialogBd")
                Image {
                    id: preview
                    objectName: "printPreview"
                    anchors.fill: parent
                    anchors.margins: Theme.px(8)
                    fillMode: Image.PreserveAspectFit
                    cache: false
                    asynchronous: false
                }
            }

            GridLayout {
                Layout.preferredWidth: Theme.px(520)
                Layout.maximumWidth: Theme.px(520)
                Layout.alignment: Qt.AlignTop
                columns: 2
                columnSpacing: Theme.px(12)
                rowSpacing: Theme.px(8)

                VdLabel { text: Theme.tr("IDS_PRINT_PRINTER", "Printer"); colorKey: "dialogText" }
                ComboBox {
                    id: printerBox
                    objectName: "printPrinter"
                    Layout.fillWidth: true
                    model: page.printers
                    textRole: "printerName"
                    font.pixelSize: Theme.font("font13")
                    onCurrentIndexChanged: paperBox.currentIndex = 0
                }

                VdLabel { text: Theme.tr("IDS_PRINT_PAPER", "Paper"); colorKey: "dialogText" }
                ComboBox {
                    id: paperBox
                    objectName: "printPaper"
                    Layout.fillWidth: true
                    model: {
                        var printer = page.selectedPrinter()
                        return printer ? printer.supportedPageSizes.map(function(p) { return p.name + " (" + p.key + ")" }) : []
                    }
                    font.pixelSize: Theme.font("font13")
                }

                VdLabel { text: Theme.tr("IDS_PRINT_LAYOUT", "Layout"); colorKey: "dialogText" }
                ComboBox {
                    id: layoutBox
                    objectName: "printLayoutMode"
                    Layout.fillWidth: true
                    model: page.layoutNames
                    font.pixelSize: Theme.font("font13")
                }

                VdLabel { text: Theme.tr("IDS_PRINT_ALIGNMENT", "Alignment"); colorKey: "dialogText" }
                Grid {
                    objectName: "printAlignment"
                    columns: 3
                    spacing: Theme.px(3)
                    Repeater {
                        model: 9
                        Rectangle {
                            objectName: "printAlign" + index
                            width: Theme.px(22)
                            height: Theme.px(22)
                            radius: Theme.px(3)
                            color: page.alignIndex === index ? Theme.color("primarySelectedColor") : Theme.color("inputDlgInputBgColor")
                            border.color: Theme.color("inputBorderColor")
                            MouseArea { anchors.fill: parent; onClicked: page.alignIndex = index }
                        }
                    }
                }

                VdLabel { text: Theme.tr("IDS_PRINT_ORIENTATION", "Orientation"); colorKey: "dialogText" }
                RowLayout {
                    ButtonGroup { id: orientation }
                    RadioButton {
                        objectName: "printPortrait"
                        ButtonGroup.group: orientation
                        checked: true
                        text: Theme.tr("IDS_PRINT_PORTRAIT", "Portrait")
                        font.pixelSize: Theme.font("font13")
                    }
                    RadioButton {
                        id: landscapeButton
                        objectName: "printLandscape"
                        ButtonGroup.group: orientation
                        text: Theme.tr("IDS_PRINT_LANDSCAPE", "Landscape")
                        font.pixelSize: Theme.font("font13")
                    }
                }

                VdLabel { text: Theme.tr("IDS_PRINT_COPIES", "Copies"); colorKey: "dialogText" }
                SpinBox {
                    id: copiesBox
                    objectName: "printCopies"
                    from: 1
                    to: 999
                    value: 1
                    editable: true
                    font.pixelSize: Theme.font("font13")
                }

                VdLabel { text: Theme.tr("IDS_PRINT_RESOLUTION", "Resolution (dpi)"); colorKey: "dialogText" }
                SpinBox {
                    id: dpiBox
                    objectName: "printDpi"
                    from: 72
                    to: 1200
                    value: 300
                    stepSize: 50
                    editable: true
                    font.pixelSize: Theme.font("font13")
                }

                VdLabel { text: Theme.tr("IDS_PRINT_SCALE", "Scale (%)"); colorKey: "dialogText" }
                SpinBox {
                    id: scaleBox
                    objectName: "printFreeScale"
                    enabled: page.layoutModes[layoutBox.currentIndex] === "freeScale"
                    from: 1
                    to: 1000
                    value: 100
                    editable: true
                    font.pixelSize: Theme.font("font13")
                }

                VdLabel {
                    visible: page.docType === "normalImg"
                    text: Theme.tr("IDS_PRINT_PAGES", "Pages")
                    colorKey: "dialogText"
                }
                ColumnLayout {
                    visible: page.docType === "normalImg"
                    ButtonGroup { id: range }
                    RowLayout {
                        RadioButton {
                            id: rangeAll
                            objectName: "printRangeAll"
                            ButtonGroup.group: range
                            checked: true
                            text: Theme.tr("IDS_PRINT_ALL_PAGES", "All")
                            font.pixelSize: Theme.font("font13")
                        }
                        RadioButton {
                            id: rangeCurrent
                            objectName: "printRangeCurrent"
                            ButtonGroup.group: range
                            text: Theme.tr("IDS_PRINT_CURRENT_PAGE", "Current page")
                            font.pixelSize: Theme.font("font13")
                        }
                    }
                    RowLayout {
                        RadioButton {
                            id: rangeFromTo
                            objectName: "printRangeRange"
                            ButtonGroup.group: range
                            text: Theme.tr("IDS_PRINT_FROM", "From")
                            font.pixelSize: Theme.font("font13")
                        }
                        SpinBox {
                            id: fromBox
                            Layout.preferredWidth: Theme.px(120)
                            objectName: "printFromPage"
                            enabled: rangeFromTo.checked
                            from: 1
                            to: toBox.value
                            value: 1
                            editable: true
                            font.pixelSize: Theme.font("font13")
                        }
                        VdLabel { text: Theme.tr("IDS_PRINT_TO", "to"); colorKey: "dialogText" }
                        SpinBox {
                            id: toBox
                            Layout.preferredWidth: Theme.px(120)
                            objectName: "printToPage"
                            enabled: rangeFromTo.checked
                            from: fromBox.value
                            to: page.pageCount
                            value: page.pageCount
                            editable: true
                            font.pixelSize: Theme.font("font13")
                        }
                    }
                }

                VdLabel {
                    visible: outputRow.visible
                    text: Theme.tr("IDS_PRINT_OUTPUT", "PDF file")
                    colorKey: "dialogText"
                }
                RowLayout {
                    id: outputRow
                    visible: page.selectedPrinter() !== null && page.selectedPrinter().printerName === page.pdfPrinter
                    TextField {
                        id: outputField
                        objectName: "printOutputPath"
                        Layout.fillWidth: true
                        selectByMouse: true
                        font.pixelSize: Theme.font("font13")
                        onTextChanged: page.message = ""
                    }
                    VdTextButton {
                        objectName: "printOutputBrowse"
                        text: Theme.tr("IDS_BROWSE", "Browse…")
                        onClicked: {
                            var chosen = appMainWindow.getFileNameOrDirForQml("pdf", "")
                            if (chosen !== "")
                                outputField.text = chosen
                        }
                    }
                }
            }
        }

        RowLayout {
            id: buttons
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: Theme.px(20) }
            spacing: Theme.px(12)
            VdLabel {
                objectName: "printMessage"
                Layout.fillWidth: true
                text: page.message
                colorKey: "dialogText"
            }
            VdTextButton {
                objectName: "printSystemDialog"
                text: Theme.tr("IDS_PRINT_PRINTER_DIALOG", "Printer…")
                onClicked: page.startPrint(true)
            }
            VdTextButton {
                objectName: "printCancel"
                text: Theme.tr("IDS_BTN_CANCEL", "Cancel")
                onClicked: page.close()
            }
            VdTextButton {
                objectName: "printConfirm"
                primary: true
                text: Theme.tr("IDS_PRINT_PRINT", "Print")
                onClicked: page.startPrint(false)
            }
        }
    }
}
