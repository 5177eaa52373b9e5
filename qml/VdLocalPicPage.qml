import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// The pictures of a local folder as a grid that fills with thumbnails while the folder is
// scanned. Row 0 is the add-picture cell. As a picture panel a click inserts the picture;
// in the browser a click shows it there; on the puzzle page and a picker it hands the
// picture over.
Rectangle {
    id: page
    objectName: "localPicPage"
    color: Theme.color("rightToolBarItemBgColor")

    // "panel", "browser", "puzzle" or "pick".
    property string role: "panel"
    readonly property bool handsOver: role === "puzzle" || role === "pick"
    property int highlighted: -1
    property int columns: 3
    // The cells' object names, told apart where two grids are up at once.
    property string cellName: "localPic_"
    readonly property string curDirectory: appMainWindow ? appMainWindow.curDirectory : ""

    // A picture chosen in the browser, puzzle or pick role.
    signal picked(string path)


    // The window's folder; before any, the one the user record kept from the last run.
    function lastFolder() {
        if (page.curDirectory !== "")
            return page.curDirectory
        var record = appMainWindow.userOperRecord
        var local = record ? record["localpic"] : undefined
        return local && local["curdir"] ? local["curdir"] : ""
    }

    // The folder the grid was last filled from.
    property string scannedFolder: ""
    function rescan() {
        page.scannedFolder = lastFolder()
        appMainWindow.notifyFolderChanged(page.scannedFolder, true, "all_supported")
    }

    // A camera RAW file is developed in its dialog and opens as a document, as Open does.
    // Both wait in dialogs while the grid may fill anew: they run after the click's handler,
    // whose cell may go.
    function insert(path, name) {
        if (appMainWindow.isRawImageFile(path))
            Qt.callLater(function() { appMainWindow.openDocument(path) })
        else
            Qt.callLater(function() { appMainWindow.doLoadImage(path, "image", name) })
    }

    function addPicture() {
        var path = appMainWindow.getOpenFileForAddName()
        if (path === "")
            return
        if (page.handsOver)
            page.picked(path)
        else
            page.insert(path, "")
    }

    function pick(index, path, name) {
        page.highlighted = index
        if (page.role === "browser") {
            appMainWindow.doBrowseImage(path, index)
            page.picked(path)
        }
        else if (page.handsOver)
            page.picked(path)
        else
            page.insert(path, name)
    }

    // Completion and the first showing come together: one scan for both.
    Component.onCompleted: if (visible) Qt.callLater(rescan)
    onVisibleChanged: if (visible) Qt.callLater(rescan)
    // The folder changed elsewhere (a save, another page): the grid follows its label.
    onCurDirectoryChanged: if (visible && curDirectory !== scannedFolder) Qt.callLater(rescan)

    Connections {
        target: appMainWindow
        function onUpdateProgressValue(nChecked, nAmount) {
            progress.to = Math.max(1, nAmount)
            progress.value = nChecked
            progress.visible = nChecked !== nAmount
        }
        function onBrowseImageOrder(browseSource, nIndex, imgCnt) {
            if (browseSource !== "local")
                return
            page.highlighted = nIndex
            if (nIndex >= 0)
                grid.positionViewAtIndex(nIndex, GridView.Contain)
        }
        function onSetCurBrowserImageFileNameList() {
            appMainWindow.notifyFolderChanged(page.curDirectory, true)
        }
        function onNotifyDorpIndex(dorpImageIndex) { page.highlighted = dorpImageIndex + 1 }
    }

    Row {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Theme.px(6)
        height: Theme.px(36)
        spacing: Theme.px(6)

        VdIconButton {
            objectName: "localPicFolderButton"
            anchors.verticalCenter: parent.verticalCenter
            iconName: "folder-open"
            tip: Theme.tr("IDS_EDIT_BROWSE", "Browse")
            onClicked: appMainWindow.showFolderTree(0, 0, 0, 0, "")
        }
        VdLabel {
            objectName: "localPicFolder"
            anchors.verticalCenter: parent.verticalCenter
            width: header.width - Theme.px(46)
            sizeKey: "font12"
            colorKey: "rightToolBarTitleColor"
            text: page.curDirectory
            elide: Text.ElideMiddle
        }
    }

    ProgressBar {
        id: progress
        objectName: "localPicProgress"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.leftMargin: Theme.px(6)
        anchors.rightMargin: Theme.px(6)
        visible: false
        from: 0
        to: 1
    }

    GridView {
        id: grid
        objectName: "localPicGrid"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: progress.bottom
        anchors.bottom: parent.bottom
        anchors.margins: Theme.px(6)
        clip: true
        cellWidth: Math.floor(width / page.columns)
        cellHeight: cellWidth + Theme.px(34)
        model: photoListModel
        ScrollBar.vertical: ScrollBar {}

        // The scanner makes the rows in view first.
        onContentYChanged: {
            var range = contentHeight - height
            appMainWindow.setCurListPosition(range > 0 ? Math.min(1, Math.max(0, (contentY - originY) / range)) : 0)
        }

        delegate: Item {
            id: cell
            objectName: page.cellName + index
            readonly property bool addCell: model.image_url === ""
            width: grid.cellWidth
            height: grid.cellHeight

            Rectangle {
                id: frame
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: Theme.px(3)
                height: width
                radius: Theme.px(4)
                color: mouse.containsMouse ? Theme.color("btnDefaultHover") : Theme.color("rightToolBarHeadBgColor")
                border.width: page.highlighted === index ? Theme.px(2) : 1
                border.color: page.highlighted === index ? Theme.color("primarySelectedColor") : Theme.color("mainBd")

                Image {
                    anchors.fill: parent
                    anchors.margins: Theme.px(4)
                    visible: !cell.addCell && model.thumb_url !== ""
                    fillMode: Image.PreserveAspectFit
                    cache: false
                    source: cell.addCell ? "" : model.thumb_url
                }
                Image {
                    anchors.centerIn: parent
                    visible: cell.addCell || model.thumb_url === ""
                    source: Theme.icon(cell.addCell ? "list-add" : "image-x-generic")
                    sourceSize: Qt.size(Theme.px(32), Theme.px(32))
                }
                MouseArea {
                    id: mouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: cell.addCell ? page.addPicture() : page.pick(index, model.image_url, model.name)
                }
            }
            Column {
                anchors.left: frame.left
                anchors.right: frame.right
                anchors.top: frame.bottom
                anchors.topMargin: Theme.px(2)
                VdLabel {
                    width: parent.width
                    sizeKey: "font12"
                    colorKey: "rightToolBarTitleColor"
                    horizontalAlignment: Text.AlignHCenter
                    text: cell.addCell ? Theme.tr("IDS_ADD_PICTURE", "Add picture") : model.name
                }
                VdLabel {
                    objectName: "localPicSize"
                    width: parent.width
                    visible: !cell.addCell
                    sizeKey: "font10"
                    colorKey: "rightToolBarTitleColor"
                    horizontalAlignment: Text.AlignHCenter
                    text: cell.addCell ? "" : model.image_storage_size + "  " + model.image_pixel_size
                }
            }
        }
    }
}
