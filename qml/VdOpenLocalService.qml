import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// The local painting set-up: choose the install folder, download and install the model
// package, follow its progress, and start once the environment is ready.
Rectangle {
    id: page
    // Escape closes, as the close button does.
    focus: true
    Keys.onEscapePressed: if (!page.lm || !page.lm.configingModel) appMainWindow.closeDialog(page.pageName)
    objectName: "openLocalServicePage"
    readonly property string pageName: "VdOpenLocalService.qml"
    readonly property var lm: typeof localModelController !== "undefined" ? localModelController : null
    readonly property var folder: lm ? lm.modelPath : ({})
    readonly property bool folderUsable: !!folder.writable && !!folder.enough && !!folder.valid
                                         && !(lm && lm.writeFileError)
    readonly property bool busy: lm ? (lm.downloadingModel || lm.configingModel || lm.writeFileError) : false
    readonly property bool ready: lm ? lm.isEnviromentReady : false
    readonly property int newPageSize: 512
    readonly property int newPageDpi: 72
    property string infoText: ""
    property real progressValue: 0

    color: Theme.color("primaryDialogMaskBgColor")

    function megabytes(bytes) { return Math.floor(bytes / 1024 / 1024 * 10) / 10 }

    function speedText(bytesPerSecond) {
        if (bytesPerSecond >= 1048576)
            return Math.floor(bytesPerSecond / 1048576 * 10) / 10 + "MB/s"
        return Math.floor(bytesPerSecond / 1024 * 10) / 10 + "KB/s"
    }

    function refreshProgress() {
        if (!lm)
            return
        if (lm.writeFileError || !lm.networkIsAvailable) {
            infoText = Theme.tr("IDS_ON_PAUSE", "On pause")
            return
        }
        if (!folderUsable)
            return
        progressValue = lm.configingModel ? 1 : (lm.totalSize > 0 ? Math.round(lm.downloadSize / lm.totalSize * 1000) / 1000 : 0)
        var minutes = lm.leftSecond <= 60 ? 1 : Math.round(lm.leftSecond / 60)
        infoText = speedText(lm.speedByte) + " - " + megabytes(lm.downloadSize) + "MB，"
                + filled(Theme.tr("IDS_TOTAL_MODEL", "Total model %1"), megabytes(lm.totalSize) + "MB") + "，"
                + filled(Theme.tr("IDS_REMAINING_MINUTE", "%1 Minutes"), minutes)
    }

    // A text without its place for the value still shows the value.
    function filled(text, value) {
        return text.indexOf("%1") >= 0 ? text.replace("%1", value) : text + " " + value
    }

    function chooseFolder() {
        var chosen = appMainWindow.getTargetFilePath(folder.name || "")
        if (!chosen)
            return
        if (chosen.charAt(chosen.length - 1) !== "/")
            chosen += "/"
        lm.setModelPath(chosen)
    }

    function startDownload() {
        if (!lm || !folder.writable || !folder.enough || !folder.valid)
            return
        lm.downloadLMModel()
    }

    function experience() {
        appMainWindow.closeCurrentDocument()
        appMainWindow.docInfo = {
            "docWidth": newPageSize, "docHeight": newPageSize, "docRatio": newPageDpi, "docDpi": newPageDpi,
            "docBgColor": "white", "docColorSpace": 0,
            "docName": Theme.tr("IDS_USER_NULL_IMAGENAME", "unnamed")
        }
        appMainWindow.newDocument()
        appSetting.saveSetting()
        appMainWindow.closeDialog(pageName)
    }

    Connections {
        target: page.lm
        function onTotalSizeChanged() { page.refreshProgress() }
        function onDownloadSizeChanged() { page.refreshProgress() }
        function onSpeedByteChanged() { page.refreshProgress() }
        function onConfigingModelChanged() { page.refreshProgress() }
        function onNetworkIsAvailableChanged() { page.refreshProgress() }
        function onWriteFileErrorChanged() { page.refreshProgress() }
    }
    Component.onCompleted: refreshProgress()

    // The window behind stays out of reach.
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
    }

    Rectangle {
        id: panel
        anchors.centerIn: parent
        width: Theme.px(640)
        height: Theme.px(460)
        radius: Theme.px(8)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")

        VdIconButton {
            objectName: "openLocalServiceClose"
            anchors { right: parent.right; top: parent.top; margins: Theme.px(8) }
            iconName: "window-close"
            visible: !page.lm || !page.lm.configingModel
            onClicked: appMainWindow.closeDialog(page.pageName)
        }

        // Ready: what the local mode offers, and a way in.
        Column {
            objectName: "openLocalServiceReady"
            visible: !page.busy && page.ready
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(40) }
            spacing: Theme.px(16)

            VdLabel {
                objectName: "openLocalServiceSuccess"
                anchors.horizontalCenter: parent.horizontalCenter
                text: Theme.tr("IDS_SUCCESSFUL_OPENING", "Successful opening")
                sizeKey: "font20"
                colorKey: "dialogTitle"
                font.bold: true
            }
            VdLabel {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                elide: Text.ElideNone
                text: Theme.tr("IDS_LOCAL_MODE_INTRODUCE", "Local mode introduce")
                colorKey: "dialogText"
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: Theme.px(40)
                VdLabel { text: "✓ " + Theme.tr("IDS_LOWER_COST", "Lower cost"); colorKey: "dialogText" }
                VdLabel { text: "✓ " + Theme.tr("IDS_NO_QUEUING", "No queuing"); colorKey: "dialogText" }
            }
            Item { width: 1; height: Theme.px(40) }
            VdTextButton {
                objectName: "openLocalServiceExperience"
                anchors.horizontalCenter: parent.horizontalCenter
                primary: true
                text: Theme.tr("IDS_EXPERIENCE_IMMEDIATEIY", "Experience immediately")
                onClicked: page.experience()
            }
        }

        // Not installed: the folder and the download.
        Column {
            objectName: "openLocalServiceInstall"
            visible: !page.busy && !page.ready
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(40) }
            spacing: Theme.px(14)

            VdLabel {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Theme.tr("IDS_DOWNLOAD_INSTALL_MODEL", "Download and install the model package")
                sizeKey: "font20"
                colorKey: "dialogTitle"
                font.bold: true
            }
            VdLabel {
                text: Theme.tr("IDS_DOWNLOAD_INSTALLATION_PACKAGE", "Download installation package")
                colorKey: "dialogText"
            }
            FolderRow { tag: "Install"; width: parent.width; onChoose: page.chooseFolder() }
            VdLabel {
                objectName: "openLocalServiceWriteError"
                visible: !(page.folder.writable && page.folder.enough)
                text: Theme.tr("IDS_FILE_WRITE_ERROR", "File write error")
                color: Theme.color("btnWarningNormal")
            }
            VdLabel {
                objectName: "openLocalServiceInvalidPath"
                visible: !page.folder.valid
                text: Theme.tr("IDS_INVALID_PATH", "Invalid path")
                color: Theme.color("btnWarningNormal")
            }
            VdTextButton {
                objectName: "openLocalServiceDownload"
                anchors.horizontalCenter: parent.horizontalCenter
                primary: true
                text: Theme.tr("IDS_DOWNLOAD_INSTALL_MODEL", "Download and install the model package")
                onClicked: page.startDownload()
            }
            VdLabel {
                width: parent.width
                wrapMode: Text.Wrap
                elide: Text.ElideNone
                sizeKey: "font12"
                colorKey: "lightText"
                text: Theme.tr("IDS_TIPS_TITLE", "TIPS") + "\n" + Theme.tr("IDS_DECOMPRESSION_MEMORY_TIPS2", "Decompression memory")
                      + "\n" + Theme.tr("IDS_RUN_COMMAND_TIPS", "Run Command") + Theme.tr("IDS_RUN_COMMAND_TIPS3", "")
            }
        }

        // Downloading, unpacking, or paused.
        Column {
            objectName: "openLocalServiceProgress"
            visible: page.busy
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(40) }
            spacing: Theme.px(16)

            VdLabel {
                anchors.horizontalCenter: parent.horizontalCenter
                text: Theme.tr("IDS_LOCAL_PAINTING_MODE", "Local painting Mode")
                sizeKey: "font20"
                colorKey: "dialogTitle"
                font.bold: true
            }
            VdLabel {
                objectName: "openLocalServiceLoading"
                visible: page.lm ? page.lm.configingModel : false
                anchors.horizontalCenter: parent.horizontalCenter
                text: Theme.tr("IDS_LOADING_PLEASE_WAIT", "Loading, please wait...")
                colorKey: "dialogText"
            }
            Column {
                visible: page.lm ? !page.lm.configingModel : true
                width: parent.width
                spacing: Theme.px(12)
                FolderRow {
                    tag: "Progress"
                    width: parent.width
                    onChoose: {
                        if (page.folderUsable)
                            return
                        page.chooseFolder()
                        if (page.folder.writable && page.folder.enough && page.folder.valid)
                            page.lm.downloadLMModel()
                    }
                }
                VdLabel {
                    visible: page.lm ? page.lm.writeFileError && page.lm.networkIsAvailable : false
                    text: Theme.tr("IDS_FILE_WRITE_ERROR", "File write Error")
                    color: Theme.color("btnWarningNormal")
                }
                ProgressBar {
                    objectName: "openLocalServiceProgressBar"
                    width: parent.width
                    from: 0
                    to: 1
                    value: page.progressValue
                }
                VdLabel {
                    text: Theme.tr("IDS_DOWNLOADING_INSTALL_MODEL", "Download the model package")
                    colorKey: "dialogText"
                }
                VdLabel {
                    objectName: "openLocalServiceInfo"
                    text: page.infoText
                    colorKey: "lightText"
                }
            }
        }

        VdLabel {
            visible: page.busy
            anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: Theme.px(24) }
            sizeKey: "font12"
            colorKey: "lightText"
            text: Theme.tr("IDS_FRIENDLY_REMINDER", "Friendly reminder")
        }
    }

    // The install folder, read-only, with the button that picks another.
    component FolderRow: Row {
        property string tag: ""
        signal choose()
        spacing: Theme.px(8)
        VdLabel {
            anchors.verticalCenter: parent.verticalCenter
            text: Theme.tr("IDS_INSTALL_PATH", "Install Path")
            colorKey: "dialogText"
        }
        Rectangle {
            width: parent.width - Theme.px(200)
            height: Theme.px(32)
            radius: Theme.px(4)
            color: Theme.color("inputDlgInputBgColor")
            border.color: Theme.color("inputBorderColor")
            VdLabel {
                objectName: "openLocalServiceFolder" + parent.parent.tag
                anchors { fill: parent; leftMargin: Theme.px(8); rightMargin: Theme.px(8) }
                text: page.folder.name || ""
                colorKey: "dialogText"
            }
        }
        VdIconButton {
            objectName: "openLocalServiceChooseFolder" + parent.tag
            iconName: "folder-open"
            onClicked: parent.choose()
        }
    }
}
