import QtQuick 2.15
import "theme"

// The home page: a new canvas, a file to open, and the recent projects.
Rectangle {
    id: home
    objectName: "homePage"
    color: Theme.color("homePageBgColor")

    property bool hasDocument: false

    VdWindowButtons {
        namePrefix: "homeWindow"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Theme.px(8)
    }

    Column {
        id: intro
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.leftMargin: Theme.px(120)
        anchors.topMargin: Theme.px(96)
        spacing: Theme.px(28)

        VdLabel {
            objectName: "homeTitle"
            sizeKey: "font32"
            colorKey: "homePageFontColor"
            text: Theme.tr("IDS_LUMAROO_NAME", "Pelloryn Image")
        }

        // The tiles wrap on a narrow window rather than run past its edge.
        Flow {
            width: home.width - 2 * intro.anchors.leftMargin
            spacing: Theme.px(20)

            VdHomeTile {
                objectName: "homeNewCanvas"
                iconName: "document-new"
                text: Theme.tr("IDS_HOME_NEW_CANVAS", "New canvas")
                onClicked: appMainWindow.newDocument()
            }
            VdHomeTile {
                objectName: "homeNewImage"
                iconName: "document-properties"
                text: Theme.tr("IDS_HOME_NEW_IMAGE", "New…")
                onClicked: appMainWindow.doMenuNewDocument()
            }
            VdHomeTile {
                objectName: "homeOpen"
                iconName: "document-open"
                text: Theme.tr("IDS_HOME_OPEN", "Open")
                onClicked: appMainWindow.openDocument("")
            }
            VdHomeTile {
                objectName: "homeMore"
                iconName: "view-more-symbolic"
                text: Theme.tr("IDS_HOME_MORE", "Batch tools")
                onClicked: appMainWindow.more()
            }
            VdHomeTile {
                objectName: "homeBrowse"
                iconName: "folder-pictures"
                text: Theme.tr("IDS_HOME_BROWSE", "Browse pictures")
                onClicked: appMainWindow.browse()
            }
            VdHomeTile {
                objectName: "homePuzzle"
                iconName: "view-grid"
                text: Theme.tr("IDS_HOME_PUZZLE", "Puzzle")
                onClicked: appMainWindow.doPuzzle()
            }
            VdHomeTile {
                objectName: "homeCloudSpace"
                visible: appSetting ? appSetting.isOnlineMode() : false
                iconName: "folder-cloud"
                text: Theme.tr("IDS_HOME_CLOUD_SPACE", "Cloud space")
                onClicked: appMainWindow.showCloudSpaceDialog(true, 0)
            }
            // Built once there is a document to go back to: a start has none.
            Loader {
                active: home.hasDocument
                visible: home.hasDocument
                sourceComponent: VdHomeTile {
                    objectName: "homeContinue"
                    iconName: "go-next"
                    text: Theme.tr("IDS_HOME_CONTINUE", "Continue editing")
                    onClicked: appMainWindow.switchEditPage()
                }
            }
        }

        Row {
            spacing: Theme.px(16)
            VdLabel {
                anchors.verticalCenter: parent.verticalCenter
                sizeKey: "font18"
                colorKey: "homePageRecentUseFontColor"
                text: Theme.tr("IDS_HOME_RECENT", "Recent projects")
            }
            VdIconButton {
                objectName: "homeManageRecent"
                anchors.verticalCenter: parent.verticalCenter
                iconName: "document-edit"
                text: Theme.tr("IDS_HOME_MANAGE_RECENT", "Manage")
                onClicked: {
                    var w = Theme.px(720)
                    var h = Theme.px(600)
                    appMainWindow.showDialog("VdMeFileManage.qml", "", true, Math.floor((appMainWindow.width - w) / 2),
                                             Math.floor((appMainWindow.height - h) / 2), w, h, true)
                }
            }
        }
    }

    // The records as the file manager reads them after every sign-in and sign-out.
    function loadRecentProjects() {
        if (appMainWindow.hasOldRecentProjectsData())
            appMainWindow.recentProjectsDataMigration()
        else if (!appMainWindow.hasNewRecentProjectsFile())
            appMainWindow.insertDefFileRecords()
        if (!appSetting.getReplaceDefFileRecord())
            appMainWindow.replaceDefFileRecords()
        else
            appMainWindow.readingFileRecords(8)
    }

    function openRecentProject(path) {
        if (appMainWindow.checkUpdateFileRecords(path))
            appMainWindow.openDocument(path)
    }

    Component.onCompleted: loadRecentProjects()

    // Row 0 is the new-canvas tile; the others are the projects, newest first.
    GridView {
        id: recent
        objectName: "homeRecentGrid"
        anchors.left: intro.left
        anchors.top: intro.bottom
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.topMargin: Theme.px(16)
        anchors.rightMargin: Theme.px(120)
        clip: true
        cellWidth: Theme.px(220)
        cellHeight: Theme.px(210)
        model: fileRecordsModel
        delegate: Column {
            id: cell
            readonly property bool newTile: index === 0
            spacing: Theme.px(4)
            Rectangle {
                objectName: "homeRecent_" + index
                width: recent.cellWidth - Theme.px(20)
                height: Theme.px(140)
                radius: Theme.px(6)
                color: tileMouse.containsMouse ? Theme.color("btnDefaultHover")
                                               : Theme.color("homePageRecentUseIconBgColor")
                border.color: Theme.color("mainBd")
                Image {
                    anchors.fill: parent
                    anchors.margins: Theme.px(6)
                    visible: !cell.newTile && status === Image.Ready
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    // Decoded at the size it is drawn, whatever size the file has.
                    sourceSize: Qt.size(width, height)
                    source: !cell.newTile && model.thumbFileName ? appMainWindow.toFileUrl(model.thumbFileName) : ""
                }
                Image {
                    anchors.centerIn: parent
                    visible: cell.newTile || !model.thumbFileName
                    source: Theme.icon(cell.newTile ? "document-new" : "image-x-generic")
                    sourceSize: Qt.size(Theme.px(48), Theme.px(48))
                    width: Theme.px(48)
                    height: Theme.px(48)
                }
                MouseArea {
                    id: tileMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: cell.newTile ? appMainWindow.doMenuNewDocument() : home.openRecentProject(model.path)
                }
            }
            VdLabel {
                objectName: "homeRecentName_" + index
                width: recent.cellWidth - Theme.px(20)
                colorKey: "homePageRecentUseFontColor"
                text: cell.newTile ? Theme.tr("IDS_HOME_NEW_CANVAS", "New canvas")
                                   : (model.file ? model.file : "")
            }
            VdLabel {
                objectName: "homeRecentSize_" + index
                width: recent.cellWidth - Theme.px(20)
                sizeKey: "font12"
                colorKey: "lightText"
                text: cell.newTile ? "" : (model.size ? model.size : "")
            }
        }
    }

    // Files dropped on the home page open as documents, after the format check.
    DropArea {
        objectName: "homeDropArea"
        anchors.fill: parent
        keys: ["text/uri-list"]
        onDropped: {
            for (var i = 0; i < drop.urls.length; ++i)
                appMainWindow.openExternalDocumentImpl(drop.urls[i].toString())
            drop.accept(Qt.CopyAction)
        }
    }

    Loader {
        anchors.left: recent.left
        anchors.top: recent.top
        anchors.leftMargin: recent.cellWidth + Theme.px(20)
        anchors.topMargin: Theme.px(60)
        active: recent.count <= 1
        sourceComponent: VdLabel {
            colorKey: "lightText"
            text: Theme.tr("IDS_HOME_NO_RECENT", "No recent projects yet")
        }
    }
}
