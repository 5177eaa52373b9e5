import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// The picture browser docked at the window's right: the current picture, previous and
// next, the folder's pictures or an online list, and Edit.
Rectangle {
    id: browser
    objectName: "browseCtrl"
    readonly property string pageName: "VdBrowseCtrl.qml"
    color: Theme.color("rightToolBarItemBgColor")
    border.color: Theme.color("mainBd")

    property string current: ""
    property string source: "local"
    property bool wide: true


    function pictureUrl(path) {
        if (path === "")
            return ""
        if (browser.source !== "local")
            return path
        // A layered file shows the flattened picture it stores, which no image reader opens.
        var suffix = path.substr(path.lastIndexOf(".") + 1).toLowerCase()
        if (suffix === "psd" || suffix === "psb")
            return "image://CodeImg/layeredpicture?url=" + encodeURIComponent(appMainWindow.toFileUrl(path))
                   + "&width=" + currentImage.sourceSize.width + "&height=" + currentImage.sourceSize.height
        return appMainWindow.toFileUrl(path)
    }

    function edit() {
        var path = browser.current
        if (path === "")
            return
        var dot = path.indexOf(".")
        if ((dot >= 0 && path.substr(dot, 4).toLowerCase() === ".eps") || appMainWindow.isRawImageFile(path)) {
            appMainWindow.editPopImageFile(path, false, "")
            return
        }
        appMainWindow.setPageIndex(1)
        appMainWindow.editImageFile(path, false, "")
        appMainWindow.closeDialog(browser.pageName)
    }

    function setSource(value) {
        browser.source = value
        browser.current = ""
        appMainWindow.setBrowseSource(value)
    }

    Component.onCompleted: {
        appMainWindow.batchProcessChangeFilter("all_supported")
        appMainWindow.setBrowseOpen(true)
        appMainWindow.setBrowseSource("local")
        appMainWindow.changeBrowserBgColor(Theme.color("rightToolBarItemBgColor"))
    }

    Connections {
        target: appMainWindow
        function onSetCurBrowserImageFileName(fileName) { browser.current = fileName }
        function onBrowserBtnPre() { appMainWindow.backImage() }
        function onBrowserBtnNext() { appMainWindow.forwardImage() }
    }

    MouseArea {
        anchors.fill: parent
    }

    Column {
        id: narrow
        visible: !browser.wide
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: Theme.px(6)
        spacing: Theme.px(6)
        VdIconButton {
            objectName: "browseExpand"
            iconName: "go-previous"
            tip: Theme.tr("IDS_EXPAND", "Expand")
            onClicked: { browser.wide = true; appMainWindow.setBrowserSize("max") }
        }
    }
    // At the strip's foot, not under the window's own ×.
    VdIconButton {
        objectName: "browseCloseNarrow"
        visible: !browser.wide
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: Theme.px(6)
        iconName: "window-close"
        tip: Theme.tr("IDS_BROWSE_CLOSE", "Close the browser")
        onClicked: appMainWindow.closeDialog(browser.pageName)
    }

    Item {
        anchors.fill: parent
        anchors.margins: Theme.px(8)
        visible: browser.wide

        Row {
            id: header
            anchors.left: parent.left
            anchors.right: parent.right
            height: Theme.px(40)
            spacing: Theme.px(4)
            // The browser's close leads its title, away from the window's own × above the
            // panel's right end, which a person reaching for one would take for the other.
            VdIconButton {
                objectName: "browseClose"
                anchors.verticalCenter: parent.verticalCenter
                iconName: "window-close"
                tip: Theme.tr("IDS_BROWSE_CLOSE", "Close the browser")
                onClicked: appMainWindow.closeDialog(browser.pageName)
            }
            VdLabel {
                anchors.verticalCenter: parent.verticalCenter
                width: header.width - Theme.px(88)
                sizeKey: "font16"
                colorKey: "rightToolBarTitleColor"
                text: Theme.tr("IDS_BROWSE_PICTURES", "Browse pictures")
            }
            VdIconButton {
                objectName: "browseCollapse"
                anchors.verticalCenter: parent.verticalCenter
                iconName: "go-next"
                tip: Theme.tr("IDS_COLLAPSE", "Collapse")
                onClicked: { browser.wide = false; appMainWindow.setBrowserSize("min") }
            }
        }

        Row {
            id: sources
            anchors.top: header.bottom
            anchors.left: parent.left
            spacing: Theme.px(6)
            VdTextButton {
                objectName: "browseLocal"
                primary: browser.source === "local"
                text: Theme.tr("IDS_BROWSE_LOCAL", "This folder")
                onClicked: browser.setSource("local")
            }
            VdTextButton {
                objectName: "browseOnline"
                primary: browser.source === "online"
                text: Theme.tr("IDS_BROWSE_ONLINE", "Online")
                onClicked: browser.setSource("online")
            }
        }

        Rectangle {
            id: stage
            anchors.top: sources.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.topMargin: Theme.px(8)
            height: width * 0.75
            color: Theme.color("rightToolBarHeadBgColor")
            border.color: Theme.color("mainBd")
            Image {
                id: currentImage
                objectName: "browseCurrentImage"
                anchors.fill: parent
                anchors.margins: Theme.px(4)
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                sourceSize: Qt.size(Theme.px(720), Theme.px(540))
                source: browser.pictureUrl(browser.current)
            }
            VdLabel {
                anchors.centerIn: parent
                visible: browser.current === ""
                sizeKey: "font13"
                colorKey: "rightToolBarTitleColor"
                text: browser.source === "online" && !appSetting.getUserLogon()
                      ? Theme.tr("IDS_BROWSE_SIGN_IN", "Sign in to browse online pictures")
                      : Theme.tr("IDS_BROWSE_NONE", "No picture")
            }
        }

        VdLabel {
            id: caption
            objectName: "browseCurrentName"
            anchors.top: stage.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.topMargin: Theme.px(4)
            sizeKey: "font12"
            colorKey: "rightToolBarTitleColor"
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideMiddle
            text: browser.current.substring(browser.current.lastIndexOf("/") + 1)
        }

        Row {
            id: steps
            anchors.top: caption.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.topMargin: Theme.px(6)
            spacing: Theme.px(8)
            VdIconButton {
                objectName: "browsePrevious"
                iconName: "go-previous"
                tip: Theme.tr("IDS_PREVIOUS", "Previous")
                onClicked: appMainWindow.backImage()
            }
            VdTextButton {
                objectName: "browseEdit"
                primary: true
                enabled: browser.current !== ""
                opacity: enabled ? 1 : 0.5
                text: Theme.tr("IDS_EDIT", "Edit")
                onClicked: browser.edit()
            }
            VdIconButton {
                objectName: "browseNext"
                iconName: "go-next"
                tip: Theme.tr("IDS_NEXT", "Next")
                onClicked: appMainWindow.forwardImage()
            }
        }

        VdLocalPicPage {
            objectName: "browseLocalList"
            anchors.top: steps.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.topMargin: Theme.px(8)
            visible: browser.source === "local"
            role: "browser"
            onPicked: browser.current = path
        }
    }
}
