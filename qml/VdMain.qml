import QtQuick 2.15
import "theme"

// The main view: the home page or the editing page. The native side lays out the canvas
// view over the editing page's canvas region from the same work-area values.
Rectangle {
    id: root
    objectName: "mainRoot"
    color: Theme.color("homePageBgColor")

    property int mainPage: 0
    property bool hasDocument: false
    // The editing page is built once the home page is on screen (the window sets this), or
    // at once when something needs it before: the first frame waits for the home page only.
    property bool editPageWanted: false
    property int currentDocument: -1

    // Keys that no item of the pages takes go on to the window's key handlers; Tab walks
    // the focus chain of the page shown.
    focus: true
    Keys.onPressed: {
        const plainTab = (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab)
                         && !(event.modifiers & (Qt.ControlModifier | Qt.AltModifier))
        if (plainTab) {
            event.accepted = false
            return
        }
        appMainWindow.keyPressEvent(event.key, event.modifiers, event.isAutoRepeat)
        event.accepted = true
    }
    Keys.onReleased: {
        appMainWindow.keyReleaseEvent(event.key, event.modifiers, event.isAutoRepeat)
        event.accepted = true
    }

    function showPage(index) {
        root.mainPage = index
        appMainWindow.setPageIndex(index)
        appMainWindow.setCurrentPage(index === 0 ? "VdHome" : "VdImageCombine")
        // The editing tool bars float over the editing page alone (the picture browser is a
        // side panel over it); the home, puzzle and batch pages hide them.
        if ((index === 1 || index === 3) && root.hasDocument)
            appMainWindow.showToolBarDialogs()
        else
            appMainWindow.hideToolBarDialogs()
    }

    Connections {
        target: appMainWindow
        function onMainPageChanged(index) {
            if (index !== root.mainPage)
                root.showPage(index)
        }
        function onSwitchEditPage() { root.showPage(1) }
        function onLoginPageRequested() { root.showLogin() }
        function onSwitchToHomePage() { root.showPage(0) }
        function onCurrentDocumentChanged(index) {
            root.hasDocument = index >= 0
            root.currentDocument = index
        }
        function onMainLayoutChanged(target) {
            if (target !== "newDocument")
                return
            root.leavePortraitEditing(function() {
                root.editPageWanted = true
                editPage.item.placeNewDocument()
            })
        }
    }

    // A frame of an animated portrait being edited is offered for saving before a new
    // document is made, and its editing ends there: the new document is no frame. The frame
    // stays open as a document of its own, so nothing of it is lost. then goes on after it.
    function leavePortraitEditing(then) {
        if (!appMainWindow.isVPEditing) {
            then()
            return
        }
        appMainWindow.savePortraitAndExit(root.currentDocument, function() {
            appMainWindow.isVPEditing = false
            then()
        })
    }

    // The account: the login page when no saved login worked, the account's own
    // information after a login, and the instance's boxes.
    function showLogin() {
        appMainWindow.showDialog(appMainWindow.getLoginQmlName(), "", true, 0, 0, appMainWindow.width,
                                 appMainWindow.height, true)
    }
    Connections {
        target: typeof appSetting !== "undefined" ? appSetting : null
        function onUserLogin() {
            appInstance.getUserInfo()
            appInstance.getUserMessageList()
        }
    }
    Connections {
        target: typeof appInstance !== "undefined" ? appInstance : null
        function onShowMessageDialog(strTitle, strMessage) {
            appMainWindow.showMessageDialog(strTitle, strMessage, "info", true)
        }
    }
    Connections {
        target: typeof platformAPI !== "undefined" ? platformAPI : null
        function onMessageDialogAsked(title, text, type) {
            appMainWindow.showMessageDialog(title, text, type, true)
        }
    }

    // Asked for before this view existed, the login page comes now.
    Component.onCompleted: appMainWindow.mainViewReady()

    VdHome {
        anchors.fill: parent
        visible: root.mainPage === 0
        hasDocument: root.hasDocument
    }

    Loader {
        id: editPage
        anchors.fill: parent
        active: root.editPageWanted || root.mainPage !== 0
        visible: root.mainPage !== 0
        source: "VdImageCombine.qml"
    }
}
