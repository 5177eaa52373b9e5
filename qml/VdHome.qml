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
            text: appTranslator.getString("IDS_LUMAROO_NAME", "Pelloryn Image")
        }

        Row {
            spacing: Theme.px(20)

            VdHomeTile {
                objectName: "homeNewCanvas"
                iconName: "document-new"
                text: appTranslator.getString("IDS_HOME_NEW_CANVAS", "New canvas")
                onClicked: appMainWindow.newDocument()
            }
            VdHomeTile {
                objectName: "homeNewImage"
                iconName: "document-properties"
                text: appTranslator.getString("IDS_HOME_NEW_IMAGE", "New…")
                onClicked: appMainWindow.doMenuNewDocument()
            }
            VdHomeTile {
                objectName: "homeOpen"
                iconName: "document-open"
                text: appTranslator.getString("IDS_HOME_OPEN", "Open")
                onClicked: appMainWindow.openDocument("")
            }
            VdHomeTile {
                objectName: "homeMore"
                iconName: "view-more-symbolic"
                text: appTranslator.getString("IDS_HOME_MORE", "Batch tools")
                onClicked: appMainWindow.more()
            }
            VdHomeTile {
                objectName: "homeContinue"
                visible: home.hasDocument
                iconName: "go-next"
                text: appTranslator.getString("IDS_HOME_CONTINUE", "Continue editing")
                onClicked: appMainWindow.switchEditPage()
            }
        }

        VdLabel {
            sizeKey: "font18"
            colorKey: "homePageRecentUseFontColor"
            text: appTranslator.getString("IDS_HOME_RECENT", "Recent projects")
        }
    }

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
        cellHeight: Theme.px(190)
        model: fileRecordsModel
        delegate: Column {
            spacing: Theme.px(6)
            Rectangle {
                width: recent.cellWidth - Theme.px(20)
                height: Theme.px(140)
                radius: Theme.px(6)
                color: Theme.color("homePageRecentUseIconBgColor")
                Image {
                    anchors.fill: parent
                    anchors.margins: Theme.px(6)
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    source: model.thumbFileName ? model.thumbFileName : ""
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: appMainWindow.openDocument(model.path)
                }
            }
            VdLabel {
                width: recent.cellWidth - Theme.px(20)
                colorKey: "homePageRecentUseFontColor"
                text: model.fileName ? model.fileName : ""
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

    VdLabel {
        anchors.centerIn: recent
        visible: recent.count === 0
        colorKey: "lightText"
        text: appTranslator.getString("IDS_HOME_NO_RECENT", "No recent projects yet")
    }
}
