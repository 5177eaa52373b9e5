import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// The batch page's picture grid: a click selects a picture and numbers it in the order
// of selection, Shift selects a range, a double click shows the picture large.
Rectangle {
    id: view
    objectName: "pageMorePicView"
    // The dark panel of the picture lists, so that the theme's icons and texts show.
    color: Theme.color("rightToolBarItemBgColor")
    border.color: Theme.color("mainBd")

    // The batch function shown beside the grid ("watermark" asks for preview updates).
    property string functionKey: ""
    property int selectCount: 0
    property int anchorRow: -1
    readonly property var formats: ["all_supported", "jpg", "png", "bmp", "gif", "tif", "webp"]


    Component.onCompleted: {
        appMainWindow.notifyFolderChanged(appMainWindow.curDirectory, true)
        appMainWindow.batchProcessImageClear()
        appMainWindow.batchProcessChangeFilter(formats[filter.currentIndex])
    }

    Connections {
        target: appMainWindow
        function onNotifyResetImageIndex() { view.selectCount = 0; view.anchorRow = -1 }
    }

    function toggle(row) {
        var path = photoListModel.get(row, "image_url")
        if (path === "")
            return
        var selecting = !photoListModel.get(row, "selected_flag")
        var wasEmpty = appMainWindow.batchProcessImageListIsEmpty()
        var wasFirst = appMainWindow.batchProcessIsFirstImage(path)
        photoListModel.setProperty(row, "selected_flag", selecting)
        if (selecting) {
            view.selectCount++
            photoListModel.setProperty(row, "sortId", view.selectCount)
        } else {
            appMainWindow.batchProcessDecPicIndex(photoListModel.get(row, "sortId"))
            photoListModel.setProperty(row, "sortId", 0)
            view.selectCount--
        }
        appMainWindow.batchProcessClickImage(path, selecting)
        if (view.functionKey === "watermark" && (selecting ? wasEmpty : wasFirst))
            appMainWindow.batchProcessCallUpdateImage()
        view.anchorRow = row
    }

    // The range from the first clicked picture to this one, numbered in click direction.
    function selectRange(row) {
        var step = row >= view.anchorRow ? 1 : -1
        var number = 0
        for (var r = 0; r < photoListModel.count; ++r) {
            var inside = step > 0 ? (r >= view.anchorRow && r <= row) : (r <= view.anchorRow && r >= row)
            var path = photoListModel.get(r, "image_url")
            if (path === "")
                continue
            var was = photoListModel.get(r, "selected_flag")
            if (was !== inside) {
                photoListModel.setProperty(r, "selected_flag", inside)
                appMainWindow.batchProcessClickImage(path, inside)
            }
            if (!inside)
                photoListModel.setProperty(r, "sortId", 0)
        }
        for (var i = view.anchorRow; step > 0 ? i <= row : i >= row; i += step) {
            if (photoListModel.get(i, "image_url") !== "")
                photoListModel.setProperty(i, "sortId", ++number)
        }
        view.selectCount = number
        appMainWindow.updateSelectedImages(number)
    }

    Column {
        id: tools
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Theme.px(6)
        spacing: Theme.px(4)

        Row {
            width: parent.width
            height: Theme.px(36)
            spacing: Theme.px(6)
            VdIconButton {
                objectName: "pageMoreFolder"
                anchors.verticalCenter: parent.verticalCenter
                iconName: "folder-open"
                tip: Theme.tr("IDS_EDIT_BROWSE", "Browse")
                onClicked: appMainWindow.showFolderTree(0, 0, 0, 0, "")
            }
            VdLabel {
                objectName: "pageMoreFolderName"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - Theme.px(46)
                sizeKey: "font12"
                colorKey: "rightToolBarTitleColor"
                elide: Text.ElideMiddle
                text: appMainWindow.curDirectory
            }
        }
        Row {
            height: Theme.px(36)
            spacing: Theme.px(6)
            ComboBox {
                id: filter
                objectName: "pageMoreFilter"
                anchors.verticalCenter: parent.verticalCenter
                width: Theme.px(170)
                model: [Theme.tr("IDS_ALL_SUPPORTED", "All pictures"), "JPG", "PNG", "BMP", "GIF", "TIF", "WEBP"]
                onActivated: {
                    view.selectCount = 0
                    appMainWindow.batchProcessChangeFilter(view.formats[index])
                }
            }
            VdIconButton {
                objectName: "pageMoreSelectAll"
                anchors.verticalCenter: parent.verticalCenter
                iconName: "edit-select-all"
                tip: Theme.tr("IDS_SELECT_ALL", "Select all")
                onClicked: {
                    appMainWindow.batchProcessSelectAll()
                    view.selectCount = appMainWindow.getTotalImages()
                }
            }
        }
    }

    GridView {
        id: grid
        objectName: "pageMorePicGrid"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: tools.bottom
        anchors.bottom: parent.bottom
        anchors.margins: Theme.px(6)
        clip: true
        cellWidth: Math.floor(width / 2)
        cellHeight: cellWidth + Theme.px(20)
        model: photoListModel
        ScrollBar.vertical: ScrollBar {}
        onContentYChanged: {
            var range = contentHeight - height
            appMainWindow.setCurListPosition(range > 0 ? Math.min(1, Math.max(0, (contentY - originY) / range)) : 0)
        }

        delegate: Item {
            id: cell
            objectName: "pageMorePic_" + index
            width: grid.cellWidth
            height: grid.cellHeight
            visible: model.image_url !== ""

            Rectangle {
                id: frame
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: Theme.px(4)
                height: width
                radius: Theme.px(4)
                color: Theme.color("rightToolBarHeadBgColor")
                border.width: model.selected_flag ? Theme.px(2) : 1
                border.color: model.selected_flag ? Theme.color("primarySelectedColor") : Theme.color("mainBd")
                Image {
                    anchors.fill: parent
                    anchors.margins: Theme.px(4)
                    fillMode: Image.PreserveAspectFit
                    cache: false
                    visible: model.thumb_url !== ""
                    source: model.thumb_url
                }
                Image {
                    anchors.centerIn: parent
                    visible: model.thumb_url === ""
                    source: Theme.icon("image-x-generic")
                    sourceSize: Qt.size(Theme.px(32), Theme.px(32))
                }
                Rectangle {
                    objectName: "pageMorePicNumber_" + index
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.margins: Theme.px(4)
                    width: Theme.px(22)
                    height: width
                    radius: width / 2
                    visible: model.selected_flag
                    color: Theme.color("primarySelectedColor")
                    VdLabel {
                        anchors.centerIn: parent
                        sizeKey: "font12"
                        colorKey: "btnPrimaryText"
                        text: model.sortId > 0 ? model.sortId : ""
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        if (appMainWindow.isShiftEntered() && view.anchorRow >= 0)
                            view.selectRange(index)
                        else
                            view.toggle(index)
                    }
                    onDoubleClicked: {
                        appMainWindow.showOnePic()
                        appMainWindow.batchProcessPrepareImage(model.image_url)
                    }
                }
            }
            VdLabel {
                anchors.left: frame.left
                anchors.right: frame.right
                anchors.top: frame.bottom
                sizeKey: "font12"
                colorKey: "rightToolBarTitleColor"
                horizontalAlignment: Text.AlignHCenter
                text: model.name
            }
        }
    }
}
