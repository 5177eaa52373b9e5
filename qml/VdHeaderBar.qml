import QtQuick 2.15
import Qt.labs.platform 1.1 as Platform
import "theme"

// The header band of the editing page: home, the open documents and the window buttons.
Rectangle {
    id: header
    objectName: "headerBar"
    color: Theme.color("moreDarkBg")

    property int currentDocument: -1
    // An account logs in through the account client or, by WeChat, through the settings alone.
    property bool settingsLogon: appSetting ? appSetting.getUserLogon() : false
    readonly property bool loggedIn: (appInstance ? appInstance.userLogined : false) || settingsLogon
    readonly property bool online: appSetting ? appSetting.isOnlineMode() : false
    property bool unreadMessages: appSetting ? appSetting.getUserMessageNotRead() : false

    // The service's nickname arrives with each login and account information.
    property string nickname: appSetting ? appSetting.getUserName() : ""
    Connections {
        target: appInstance
        function onUpdateUserMessageStatus(bMsgNotRead) { header.unreadMessages = bMsgNotRead }
        function onLoginUserNameChanged() { header.nickname = appSetting ? appSetting.getUserName() : "" }
    }
    Connections {
        target: appSetting
        function onUserLogin() {
            header.nickname = appSetting.getUserName()
            header.settingsLogon = true
        }
        function onAfterUserLogout() {
            header.nickname = ""
            header.settingsLogon = false
        }
    }

    Connections {
        target: appMainWindow
        function onCurrentDocumentChanged(index) {
            header.currentDocument = index
            // The list is rebuilt before this arrives: show the tab once the rows are back.
            Qt.callLater(header.showCurrentTab)
        }
        // Ctrl+O, the command line and a second instance's files arrive here.
        function onMenuFileOpenDocumet(filePath) { appMainWindow.openDocument(filePath) }
    }

    // A narrow window (a small desktop) shows Open and the account as icons with tips, and
    // folds the file commands, the show and the phone link into one menu, so that the tabs
    // keep room.
    readonly property bool compact: width < Theme.px(1440)
    // The empty band between the tabs and the commands, where the window is held to move it.
    readonly property real bandWidth: compact ? Theme.px(56) : Theme.px(116)
    // A tab narrows no further than the start of its name, its end, its extension, its star
    // and its close button: names alike at their start still read apart.
    readonly property real narrowestTab: Theme.px(150)
    readonly property real tabArrowWidth: Theme.px(28)

    // The tab strip scrolls by wheel and arrows, by whole tabs once it overflows; the document
    // in front stays in view.
    readonly property real tabWheelStep: Theme.px(80)
    readonly property int allTabsBuffer: 1000000
    readonly property real wheelNotch: 120
    function scrollTabs(by) {
        var last = documents.originX + Math.max(0, documents.contentWidth - documents.width)
        var to = documents.contentX + by
        if (strip.overflows)
            to = documents.originX + Math.round((to - documents.originX) / strip.tabStep) * strip.tabStep
        documents.contentX = Math.max(documents.originX, Math.min(to, last))
    }
    // Whole tabs when the strip overflows, else the given distance.
    function scrollStep(tabs, distance) {
        return strip.overflows ? tabs * strip.tabStep : distance
    }
    function showCurrentTab() {
        if (header.currentDocument >= 0 && header.currentDocument < documents.count)
            documents.positionViewAtIndex(header.currentDocument, ListView.Contain)
        header.scrollTabs(0)
    }

    // The local painting control of the local-model edition.
    readonly property var localModel: typeof localModelController !== "undefined" ? localModelController : null
    readonly property int editPageIndex: 1
    property bool localChecked: false

    function showLocalSetup() {
        appMainWindow.showDialog("VdOpenLocalService.qml", "", true, 0, 0, appMainWindow.width,
                                 appMainWindow.height, true)
    }
    function showLocalLoading() {
        appMainWindow.showDialog("VdAIGCLocalModelLoading.qml", "", true, 0, 0, appMainWindow.width,
                                 appMainWindow.height, true)
    }
    // The editing page has come up: set up or wait for the local service.
    function offerLocalService() {
        if (!localModel)
            return
        if (!localChecked) {
            localChecked = true
            localModel.checkEnviroment()
        }
        if (!localModel.isEnviromentReady)
            showLocalSetup()
        else if (!localModel.modelIsReady())
            showLocalLoading()
    }
    Component.onCompleted: {
        if (appMainWindow.getPageIndex() === editPageIndex)
            offerLocalService()
    }
    Connections {
        target: appMainWindow
        function onMainPageChanged(index) {
            if (index === header.editPageIndex)
                header.offerLocalService()
        }
    }
    Connections {
        target: header.localModel
        function onIsEnviromentReadyChanged() {
            if (header.localModel.isEnviromentReady && appMainWindow.getPageIndex() === header.editPageIndex
                    && !header.localModel.modelIsReady())
                header.showLocalLoading()
        }
    }

    Row {
        id: leading
        // Clear of the left tool bar's column, which the hosted bar takes from the top.
        x: Theme.px(96)
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.px(6)

        VdIconButton {
            objectName: "headerHome"
            iconName: "go-home"
            onClicked: appMainWindow.switchToHomePage()
        }

        VdIconButton {
            id: headerOpenButton
            objectName: "headerOpen"
            iconName: "document-open"
            text: header.compact ? "" : Theme.tr("IDS_HEADER_OPEN", "Open…")
            tip: header.compact ? Theme.tr("IDS_HEADER_OPEN", "Open…") : ""
            onClicked: appMainWindow.openDocument("")
        }

        VdIconButton {
            id: tabsBack
            objectName: "headerDocumentsBack"
            visible: strip.overflows
            enabled: documents.contentX > documents.originX
            implicitWidth: header.tabArrowWidth
            iconName: "go-previous"
            onClicked: header.scrollTabs(-header.scrollStep(Math.max(1, Math.floor(strip.wholeShown / 2)),
                                                            documents.width / 2))
        }

        Item {
            id: strip
            // What the row leaves for the tabs up to the commands on the right, less a band to
            // hold the window by; the arrows take their share only when needed.
            readonly property real room: rightCommandsLeft - leading.x - stripStart - header.bandWidth
            readonly property real rightCommandsLeft: showCommands.visible ? showCommands.x
                                                      : fileCommands.visible ? fileCommands.x
                                                      : localButton.visible ? localButton.x : accountButton.x
            readonly property real stripStart: headerOpenButton.x + headerOpenButton.width + leading.spacing
            // Decided once the strip has settled: the arrows it brings change the strip's
            // width, which the list answers by laying out its tabs again.
            property bool overflows: false
            // Each tab's part of the room when all of them share it; settled after the change,
            // as the arrows are, since the tabs' widths follow it.
            property real shareOfRoom: room
            function measureShare() {
                var count = documents.count
                shareOfRoom = count > 0 ? (room - documents.spacing * (count - 1)) / count : room
            }
            function measureOverflow() { overflows = documents.contentWidth > room }
            // Overflowing, the strip shows whole tabs alone: as many as it holds at their
            // narrowest, of one width that fills it.
            readonly property int wholeShown: Math.max(1, Math.floor((width + documents.spacing)
                                                                     / (header.narrowestTab + documents.spacing)))
            readonly property real overflowTabWidth: (width - documents.spacing * (wholeShown - 1)) / wholeShown
            readonly property real tabStep: overflowTabWidth + documents.spacing
            onRoomChanged: {
                Qt.callLater(measureShare)
                Qt.callLater(measureOverflow)
            }
            Component.onCompleted: {
                measureShare()
                measureOverflow()
            }
            anchors.verticalCenter: parent.verticalCenter
            width: overflows ? room - tabsBack.width - tabsForward.width - 2 * leading.spacing : room
            height: Theme.px(34)
            // The arrows coming or going narrow or widen the strip.
            onWidthChanged: Qt.callLater(header.showCurrentTab)

            ListView {
                id: documents
                objectName: "headerDocuments"
                anchors.fill: parent
                orientation: ListView.Horizontal
                spacing: Theme.px(4)
                clip: true
                // Every tab exists, so that the width they take is measured rather than
                // estimated from the ones in view: an estimate that moves with the strip's
                // own width would decide the arrows, and the arrows that width.
                cacheBuffer: header.allTabsBuffer
                // The wheel and the arrows run it by whole tabs; a drag would leave tabs cut.
                interactive: false
                onContentWidthChanged: Qt.callLater(strip.measureOverflow)
                onCountChanged: Qt.callLater(strip.measureShare)
                model: documentListModel
                delegate: Rectangle {
                    id: row
                    objectName: "headerDocument" + index
                    height: documents.height
                    // Many documents share the strip: each tab narrows, its name shortened,
                    // down to a width that still reads, before the strip has to scroll.
                    readonly property real naturalWidth: Math.ceil(wholeName.advanceWidth) + closeButton.width + Theme.px(24)
                    width: strip.overflows ? strip.overflowTabWidth
                                           : Math.min(naturalWidth, Math.max(header.narrowestTab, strip.shareOfRoom))
                    // A narrowed tab gives its name the room of half its margins.
                    readonly property real margin: width < naturalWidth ? Theme.px(6) : Theme.px(12)
                    radius: Theme.px(4)
                    color: index === header.currentDocument ? Theme.color("layerselectedBg") : Theme.color("layermainBg")
                    // The front tab stays whole in view when its name or its place changes.
                    onWidthChanged: if (index === header.currentDocument) Qt.callLater(header.showCurrentTab)
                    onXChanged: if (index === header.currentDocument) Qt.callLater(header.showCurrentTab)
                    MouseArea {
                        anchors.fill: parent
                        onClicked: appMainWindow.switchDocument(index)
                    }
                    TextMetrics {
                        id: wholeName
                        font: caption.font
                        text: caption.fullText
                    }
                    TextMetrics {
                        id: nameEnding
                        font: caption.font
                        text: caption.ending
                    }
                    TextMetrics {
                        id: nameStart
                        font: caption.font
                        text: model.name.substring(0, caption.extensionAt)
                        elide: Text.ElideMiddle
                        elideWidth: Math.max(0, caption.room - nameEnding.advanceWidth)
                    }
                    VdLabel {
                        id: caption
                        objectName: "headerDocumentCaption" + index
                        readonly property string fullText: model.name + model.modify
                        // Shortened in the middle of the name before its extension: its start
                        // and end tell documents apart, the extension and the star of a changed
                        // document stay whole.
                        readonly property int extensionAt: {
                            var dot = model.name.lastIndexOf(".")
                            return dot > 0 ? dot : model.name.length
                        }
                        readonly property string ending: model.name.substring(extensionAt) + model.modify
                        readonly property real room: row.width - closeButton.width - 2 * row.margin
                        readonly property bool shortened: wholeName.advanceWidth > room
                        anchors.left: parent.left
                        anchors.leftMargin: row.margin
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, room)
                        elide: Text.ElideNone
                        clip: true
                        text: shortened ? nameStart.elidedText + ending : fullText
                        // A shortened name shows whole in the tab's tip.
                        VdTipArea {
                            objectName: "headerDocumentTip" + index
                            tip: caption.shortened ? caption.fullText : ""
                        }
                    }
                    VdIconButton {
                        id: closeButton
                        objectName: "headerDocumentClose" + index
                        anchors.right: parent.right
                        anchors.rightMargin: Theme.px(4)
                        anchors.verticalCenter: parent.verticalCenter
                        implicitWidth: Theme.px(24)
                        implicitHeight: Theme.px(24)
                        iconSize: Theme.px(14)
                        iconName: "window-close"
                        // The question and the close remove this row: they run once the click is done.
                        onClicked: {
                            var row = index
                            Qt.callLater(function() { appMainWindow.closeDocumentAsking(row) })
                        }
                    }
                }
            }

            // A vertical wheel runs along the strip; the tabs keep their clicks.
            MouseArea {
                objectName: "headerDocumentsWheel"
                anchors.fill: parent
                acceptedButtons: Qt.NoButton
                onWheel: {
                    var notches = (wheel.angleDelta.y !== 0 ? wheel.angleDelta.y : wheel.angleDelta.x) / header.wheelNotch
                    if (notches === 0)
                        return
                    // A part of a notch (a touchpad) still moves a whole tab.
                    var tabs = notches > 0 ? Math.max(1, Math.round(notches)) : Math.min(-1, Math.round(notches))
                    header.scrollTabs(-header.scrollStep(tabs, notches * header.tabWheelStep))
                }
            }
        }

        VdIconButton {
            id: tabsForward
            objectName: "headerDocumentsForward"
            visible: strip.overflows
            enabled: documents.contentX < documents.originX + documents.contentWidth - documents.width
            implicitWidth: header.tabArrowWidth
            iconName: "go-next"
            onClicked: header.scrollTabs(header.scrollStep(Math.max(1, Math.floor(strip.wholeShown / 2)),
                                                           documents.width / 2))
        }
    }

    // The file commands: save, save under a new name or kind, export the page as a picture.
    Row {
        id: fileCommands
        objectName: "headerFileMenu"
        anchors.right: localButton.visible ? localButton.left : accountButton.left
        anchors.rightMargin: Theme.px(12)
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.px(2)
        visible: header.currentDocument >= 0

        // A narrow window folds the file commands, the show and the phone link into one
        // menu, so that the tabs keep room.
        VdIconButton {
            id: fileMenuButton
            objectName: "headerFileMore"
            visible: header.compact
            iconName: "overflow-menu"
            tip: Theme.tr("IDS_HEADER_MORE", "More")
            onClicked: fileMenu.open(fileMenuButton)
            Platform.Menu {
                id: fileMenu
                Platform.MenuItem {
                    text: Theme.tr("IDS_FILE_SAVE", "Save")
                    onTriggered: appMainWindow.doSaveDocument()
                }
                Platform.MenuItem {
                    text: Theme.tr("IDS_FILE_SAVE_AS", "Save as")
                    onTriggered: appMainWindow.doSaveAsDocument()
                }
                Platform.MenuItem {
                    text: Theme.tr("IDS_EXPORT_PAGE_AS_PICTURE", "Export page as picture…")
                    onTriggered: appMainWindow.doMenuSaveCanvasAsImageFile()
                }
                Platform.MenuItem {
                    text: Theme.tr("IDS_FILE_PRINT", "Print…")
                    onTriggered: appMainWindow.doMenuprintFile()
                }
                Platform.MenuItem {
                    visible: operGuideButton.offered
                    text: Theme.tr("IDS_OPER_GUIDE_MENU", "Operation guide")
                    onTriggered: operGuideController.manualShowOperGuide()
                }
                Platform.MenuItem {
                    visible: header.online
                    text: Theme.tr("IDS_SHARE_TITLE", "Share")
                    onTriggered: appMainWindow.share()
                }
                Platform.MenuItem {
                    visible: header.online
                    text: Theme.tr("IDS_SHORTCUTS_CLOUD_PRINT", "Cloud print")
                    onTriggered: appMainWindow.showCloudPrintingDialog()
                }
                Platform.MenuItem {
                    visible: header.online
                    text: Theme.tr("IDS_HOME_CLOUD_SPACE", "Cloud space")
                    onTriggered: appMainWindow.showCloudSpaceDialog(true, 0)
                }
                Platform.MenuItem {
                    visible: header.online
                    text: Theme.tr("IDS_UPLOAD_TITLE", "Upload to album")
                    onTriggered: appMainWindow.upload()
                }
                Platform.MenuSeparator {}
                Platform.MenuItem {
                    text: Theme.tr("IDS_PRESENTATION", "Present")
                    onTriggered: appMainWindow.setupPresentation()
                }
                Platform.MenuItem {
                    visible: appMainWindow.supportVideoExport
                    text: Theme.tr("IDS_EXPORT_VIDEO_ENTRY", "Export video")
                    onTriggered: appMainWindow.setupVideoExport()
                }
                Platform.MenuItem {
                    text: Theme.tr("IDS_TRANSFER_TITLE", "Phone transfer")
                    onTriggered: phoneButton.clicked()
                }
            }
        }
        VdIconButton {
            objectName: "headerFileSave"
            visible: !header.compact
            iconName: "document-save"
            tip: Theme.tr("IDS_FILE_SAVE", "Save")
            onClicked: appMainWindow.doSaveDocument()
        }
        VdIconButton {
            objectName: "headerFileSaveAs"
            visible: !header.compact
            iconName: "document-save-as"
            tip: Theme.tr("IDS_FILE_SAVE_AS", "Save as")
            onClicked: appMainWindow.doSaveAsDocument()
        }
        VdIconButton {
            objectName: "headerFileExportPage"
            visible: !header.compact
            iconName: "document-export"
            tip: Theme.tr("IDS_EXPORT_PAGE_AS_PICTURE", "Export page as picture…")
            onClicked: appMainWindow.doMenuSaveCanvasAsImageFile()
        }
        VdIconButton {
            objectName: "headerFilePrint"
            visible: !header.compact
            iconName: "document-print"
            tip: Theme.tr("IDS_FILE_PRINT", "Print…")
            onClicked: appMainWindow.doMenuprintFile()
        }
        VdIconButton {
            id: operGuideButton
            objectName: "headerOperGuide"
            readonly property bool offered: typeof operGuideController !== "undefined" && operGuideController !== null
                                            && operGuideController.isSupportManualOperGuide()
            visible: offered && !header.compact
            iconName: "help-contextual"
            tip: Theme.tr("IDS_OPER_GUIDE_MENU", "Operation guide")
            onClicked: operGuideController.manualShowOperGuide()
        }
        VdIconButton {
            objectName: "headerShare"
            visible: header.online && !header.compact
            iconName: "document-share"
            tip: Theme.tr("IDS_SHARE_TITLE", "Share")
            onClicked: appMainWindow.share()
        }
        VdIconButton {
            objectName: "headerCloudPrint"
            visible: header.online && !header.compact
            iconName: "document-print-direct"
            tip: Theme.tr("IDS_SHORTCUTS_CLOUD_PRINT", "Cloud print")
            onClicked: appMainWindow.showCloudPrintingDialog()
        }
        VdIconButton {
            objectName: "headerCloudSpace"
            visible: header.online && !header.compact
            iconName: "folder-cloud"
            tip: Theme.tr("IDS_HOME_CLOUD_SPACE", "Cloud space")
            onClicked: appMainWindow.showCloudSpaceDialog(true, 0)
        }
        VdIconButton {
            objectName: "headerUpload"
            visible: header.online && !header.compact
            iconName: "cloud-upload"
            tip: Theme.tr("IDS_UPLOAD_TITLE", "Upload to album")
            onClicked: appMainWindow.upload()
        }
    }

    // The show of the document's pages, and its recording as a video.
    Row {
        id: showCommands
        anchors.right: fileCommands.left
        anchors.rightMargin: Theme.px(8)
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.px(2)
        // A narrow window has them in the file commands' menu.
        visible: header.currentDocument >= 0 && !header.compact

        VdIconButton {
            objectName: "headerPresent"
            iconName: "media-playback-start"
            tip: Theme.tr("IDS_PRESENTATION", "Present")
            onClicked: appMainWindow.setupPresentation()
        }
        VdIconButton {
            objectName: "headerExportVideo"
            iconName: "media-record"
            tip: Theme.tr("IDS_EXPORT_VIDEO_ENTRY", "Export video")
            visible: appMainWindow.supportVideoExport
            onClicked: appMainWindow.setupVideoExport()
        }
    }

    VdIconButton {
        id: localButton
        objectName: "headerLocalPainting"
        visible: header.localModel !== null
        anchors.right: accountButton.left
        anchors.rightMargin: Theme.px(4)
        anchors.verticalCenter: parent.verticalCenter
        iconName: "computer"
        text: !header.localModel ? ""
              : header.localModel.downloadingModel
                ? Theme.tr("IDS_DOWNLOADING_INSTALL_MODEL_HEADBAR", "Downloading ...")
              : header.localModel.configingModel ? Theme.tr("IDS_LOCAL_INITIATING", "initiating")
              : Theme.tr("IDS_LOCAL_PAINTING_MODE", "Local painting mode")
        onClicked: {
            if (!header.localModel.isEnviromentReady)
                header.showLocalSetup()
            else if (!header.loggedIn)
                appSetting.showLoginDialog()
        }
    }

    // Logged out: the login page. Logged in: the account's name, with a menu of the
    // personal page and logging out.
    VdIconButton {
        id: accountButton
        objectName: "headerAccount"
        anchors.right: settingsButton.left
        anchors.rightMargin: Theme.px(4)
        anchors.verticalCenter: parent.verticalCenter
        iconName: "user-identity"
        // The nickname; the account's id only while the service has not told it.
        readonly property string caption: !header.loggedIn ? Theme.tr("IDS_LOGIN_CONFIRM", "Log in")
              : header.nickname !== "" ? header.nickname : appInstance.loginUserName
        text: header.compact ? "" : caption
        tip: header.compact ? caption : ""
        onClicked: {
            if (header.loggedIn)
                accountMenu.open(accountButton)
            else
                appSetting.showLoginDialog()
        }
        // What the new user's guide points at.
        Item {
            objectName: "idUserPortrait"
            anchors.fill: parent
        }
        Platform.Menu {
            id: accountMenu
            Platform.MenuItem {
                text: Theme.tr("IDS_MY_HOMEPAGE", "My page")
                onTriggered: appMainWindow.showMyInfo()
            }
            Platform.MenuItem {
                text: Theme.tr("IDS_LOGOUT", "Log out")
                onTriggered: {
                    appInstance.logoutUser()
                    appSetting.setUserLogon(false)
                    appMainWindow.offLoginOrrerySystem()
                }
            }
        }
    }

    VdIconButton {
        id: settingsButton
        objectName: "headerSettings"
        anchors.right: phoneButton.left
        anchors.rightMargin: phoneButton.visible ? Theme.px(4) : 0
        anchors.verticalCenter: parent.verticalCenter
        iconName: "preferences-system"
        onClicked: {
            var w = Theme.px(720)
            var h = Theme.px(640)
            appMainWindow.showDialog("VdSetup.qml", "", true, Math.floor((appMainWindow.width - w) / 2),
                                     Math.floor((appMainWindow.height - h) / 2), w, h, true)
        }
    }

    // The phone link: QR code, relay, sending and receiving pictures.
    VdIconButton {
        id: phoneButton
        objectName: "headerPhone"
        // A narrow window with a document has it in the file commands' menu.
        visible: !(header.compact && fileCommands.visible)
        width: visible ? implicitWidth : 0
        anchors.right: messages.left
        anchors.rightMargin: Theme.px(4)
        anchors.verticalCenter: parent.verticalCenter
        iconName: "smartphone"
        tip: Theme.tr("IDS_TRANSFER_TITLE", "Phone transfer")
        onClicked: appMainWindow.showDialog("transfer/VdMeQrcodeTransferDialog.qml", "", true, 0, 0,
                                            appMainWindow.width, appMainWindow.height, true)
    }

    VdIconButton {
        id: messages
        objectName: "headerMessages"
        anchors.right: windowButtons.left
        anchors.rightMargin: Theme.px(12)
        anchors.verticalCenter: parent.verticalCenter
        iconName: "dialog-messages"
        onClicked: appMainWindow.showMessageInfo()
        Rectangle {
            objectName: "headerMessagesUnread"
            visible: header.unreadMessages && header.loggedIn
            anchors { right: parent.right; top: parent.top; margins: Theme.px(6) }
            width: Theme.px(10)
            height: width
            radius: width / 2
            color: Theme.color("btnWarningNormal")
        }
    }

    VdWindowButtons {
        id: windowButtons
        anchors.right: parent.right
        anchors.rightMargin: Theme.px(8)
        anchors.verticalCenter: parent.verticalCenter
    }
}
