import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// One online material library: its categories as tabs, a search field and a grid of
// previews that fill in as they arrive; further pages are asked for near the grid's end.
Item {
    id: panel

    property string materialKey: ""
    property var listModel: null
    property var itemModel: null
    // Picture libraries are type code "0" at the material manager.
    readonly property string typeCode: "0"
    readonly property int pageCount: 20
    readonly property int columns: 3
    property int categoryIndex: -1
    property int classId: 0
    property int catagoryId: 0
    property bool searching: false
    // Open variants of an item hide the category grid until "Back".
    property bool showingVariants: false
    readonly property string previewFolder: appSetting ? appSetting.getAppDataPath(false) : ""
    // What a click on an item does, and the further actions each item offers: {op, icon, tip, tipId}.
    property string clickOperation: ""
    property var itemActions: []
    // Items being downloaded and items whose download failed, by id.
    property var busyItems: ({})
    property var failedItems: ({})
    // Bumped when the like set changes, so the hearts read it again.
    property int likeRevision: 0
    // Whether the service answered the last request, and what went wrong when it failed.
    property bool answered: false
    property string failure: ""
    // Why the item chosen last was not used; empty when it was.
    property string refusal: ""

    function previewUrl(file) {
        if (!file)
            return ""
        var folder = previewFolder.length && previewFolder[previewFolder.length - 1] !== "/" ? previewFolder + "/"
                                                                                              : previewFolder
        return appMainWindow.toFileUrl(folder + materialKey + "/" + file)
    }
    function folderOf(key) {
        return previewFolder.length && previewFolder[previewFolder.length - 1] !== "/" ? previewFolder + "/" + key
                                                                                     : previewFolder + key
    }
    function marked(map, id, on) {
        var copy = Object.assign({}, map)
        if (on)
            copy[id] = true
        else
            delete copy[id]
        return copy
    }
    // The layer name of an item: its own name, else its category's; never the file's id.
    function itemName(index) {
        var name = String(itemModel.get(index, "sname") || "")
        if (name === "" && listModel && !searching && categoryIndex >= 0)
            name = String(listModel.get(categoryIndex, "name") || "")
        return name
    }
    // Downloads the item into the data folder and lets the window apply it as op says.
    function download(index, op) {
        var id = String(itemModel.get(index, "id") || "")
        if (!id)
            return
        var ofile = String(itemModel.get(index, "ofile") || itemModel.get(index, "file") || "")
        var dot = ofile.lastIndexOf(".")
        var suffix = dot >= 0 ? ofile.substring(dot) : ""
        busyItems = marked(busyItems, id, true)
        failedItems = marked(failedItems, id, false)
        refusal = ""
        var answer = appMainWindow.doClickedMaterialDownload(materialKey, id, folderOf(materialKey) + "/files/" + id + suffix,
                                                             op, itemName(index))
        if (answer < 0)
            busyItems = marked(busyItems, id, false)
    }
    function toggleLike(index) {
        var id = String(itemModel.get(index, "id") || "")
        if (!id)
            return
        var liked = appSetting.checkLike(id)
        appMainWindow.doClickedMaterialLike(materialKey, id, liked ? 0 : 1)
        if (liked)
            appSetting.removeLike(id)
        else
            appSetting.addLike(id)
        likeRevision++
    }

    function asked() {
        answered = false
        failure = ""
    }
    function selectCategory(index) {
        if (!listModel || index < 0 || index >= categoryView.count)
            return
        asked()
        categoryIndex = index
        catagoryId = listModel.get(index, "catagoryId")
        classId = listModel.get(index, "parentId")
        searching = false
        showingVariants = false
        grid.positionViewAtBeginning()
        appMainWindow.doSelectMaterialList(typeCode, classId, catagoryId, index, 0, pageCount)
    }

    Component.onCompleted: {
        appMainWindow.doSwitchMaterial(materialKey)
        if (categoryView.count > 0)
            selectCategory(0)
    }

    Connections {
        target: appMainWindow
        function onNotifyMaterialDownload(classType, strId, failed) {
            if (classType !== panel.materialKey)
                return
            panel.busyItems = panel.marked(panel.busyItems, strId, false)
            panel.failedItems = panel.marked(panel.failedItems, strId, failed)
        }
        function onNotifyMaterialRefused(classType, strId, reason) {
            if (classType === panel.materialKey)
                panel.refusal = reason
        }
        function onNotifyUIGetLikeList() { panel.likeRevision++ }
        function onNotifyMaterialListReply(materialType, code) {
            if (materialType !== panel.typeCode)
                return
            panel.answered = true
            panel.failure = code === 0 ? ""
                                       : Theme.tr("IDS_MATERIAL_LIST_FAILED", "The list could not be loaded (error %1).").arg(code)
        }
        function onNotifyListModelCreated(materialType) {
            if (materialType !== panel.materialKey)
                return
            var remembered = panel.categoryIndex >= 0 && panel.categoryIndex < categoryView.count
            panel.selectCategory(remembered ? panel.categoryIndex : 0)
        }
    }

    Rectangle {
        id: searchBox
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Theme.px(6)
        height: Theme.px(30)
        radius: Theme.px(4)
        color: Theme.color("rightToolBarHeadBgColor")
        border.color: Theme.color("inputBorderColor")
        border.width: 1
        Image {
            id: searchIcon
            anchors.left: parent.left
            anchors.leftMargin: Theme.px(6)
            anchors.verticalCenter: parent.verticalCenter
            source: Theme.icon("edit-find")
            sourceSize: Qt.size(Theme.px(16), Theme.px(16))
        }
        TextInput {
            id: searchInput
            objectName: "materialSearch_" + panel.materialKey
            anchors.left: searchIcon.right
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: Theme.px(6)
            anchors.rightMargin: Theme.px(6)
            clip: true
            color: Theme.color("mainText")
            font.pixelSize: Theme.font("font12")
            selectByMouse: true
            onAccepted: {
                panel.asked()
                panel.searching = text !== ""
                panel.showingVariants = false
                grid.positionViewAtBeginning()
                appMainWindow.doSearchMaterialList(panel.typeCode, panel.classId, text, 0, panel.pageCount)
            }
            onTextChanged: {
                // Clearing the field brings the categories back at once.
                if (text === "" && panel.searching) {
                    panel.asked()
                    panel.searching = false
                    appMainWindow.doSearchMaterialList(panel.typeCode, panel.classId, "", 0, panel.pageCount)
                }
            }
        }
        VdLabel {
            anchors.left: searchInput.left
            anchors.verticalCenter: parent.verticalCenter
            visible: searchInput.text === ""
            sizeKey: "font12"
            colorKey: "rightToolBarTitleColor"
            opacity: 0.5
            text: Theme.tr("IDS_MATERIAL_SEARCH", "Search")
        }
    }

    ListView {
        id: categoryView
        objectName: "materialCategories_" + panel.materialKey
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: searchBox.bottom
        anchors.topMargin: Theme.px(6)
        height: Theme.px(30)
        orientation: ListView.Horizontal
        spacing: Theme.px(4)
        clip: true
        model: panel.listModel
        delegate: Rectangle {
            objectName: "materialCategory_" + index
            width: categoryLabel.implicitWidth + Theme.px(16)
            height: categoryView.height
            radius: Theme.px(4)
            color: !panel.searching && index === panel.categoryIndex ? Theme.color("primarySelectedColor")
                                                                     : "transparent"
            VdLabel {
                id: categoryLabel
                anchors.centerIn: parent
                sizeKey: "font12"
                colorKey: "rightToolBarTitleColor"
                // Lists published by name (AI pictures, puzzles) carry the category's name
                // beside their one role.
                text: model.name || (panel.listModel ? panel.listModel.get(index, "name") || model.listName : "") || ""
            }
            MouseArea {
                anchors.fill: parent
                onClicked: panel.selectCategory(index)
            }
        }
    }

    VdTextButton {
        id: backButton
        objectName: "materialVariantsBack"
        anchors.left: parent.left
        anchors.top: categoryView.bottom
        anchors.margins: Theme.px(6)
        visible: panel.showingVariants
        height: visible ? implicitHeight : 0
        text: Theme.tr("IDS_BACK", "Back")
        onClicked: panel.selectCategory(panel.categoryIndex)
    }

    GridView {
        id: grid
        objectName: "materialGrid_" + panel.materialKey
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: backButton.bottom
        anchors.bottom: footerHolder.top
        anchors.margins: Theme.px(6)
        clip: true
        // A failed request leaves the previous category's items behind.
        visible: panel.failure === ""
        cellWidth: Math.floor(width / panel.columns)
        cellHeight: cellWidth
        model: panel.itemModel
        ScrollBar.vertical: ScrollBar {}

        // Placeholders in view ask for the page from the first row shown.
        onContentYChanged: pageTimer.restart()
        Timer {
            id: pageTimer
            interval: 150
            onTriggered: {
                if (panel.showingVariants || !panel.itemModel || grid.count === 0)
                    return
                var start = Math.floor(grid.contentY / grid.cellHeight) * panel.columns
                var end = Math.min(grid.count, start + Math.ceil(grid.height / grid.cellHeight + 1) * panel.columns)
                for (var i = start; i < end; ++i) {
                    if (!panel.itemModel.get(i, "id")) {
                        appMainWindow.materialItemViewPosChanged(panel.typeCode, panel.classId, panel.catagoryId,
                                                                 panel.categoryIndex, start, panel.pageCount)
                        return
                    }
                }
            }
        }

        delegate: Item {
            objectName: "materialItem_" + index
            width: grid.cellWidth
            height: grid.cellHeight
            readonly property bool hasVariants: model.subList !== undefined && model.subList !== null
                                                && model.subList.length > 0
            Rectangle {
                anchors.fill: parent
                anchors.margins: Theme.px(3)
                radius: Theme.px(4)
                color: Theme.color("rightToolBarHeadBgColor")
                border.color: Theme.color("objListBorderColor")
                border.width: 1
                Image {
                    objectName: "materialPreview"
                    anchors.fill: parent
                    anchors.margins: Theme.px(4)
                    fillMode: Image.PreserveAspectFit
                    source: panel.previewUrl(model.file)
                }
                // A picture the AI can write words for.
                Image {
                    objectName: "materialAiText"
                    anchors.left: parent.left
                    anchors.bottom: parent.bottom
                    anchors.margins: Theme.px(2)
                    visible: !!model.aiTextSupport
                    source: visible ? Theme.icon("insert-text") : ""
                    sourceSize: Qt.size(Theme.px(14), Theme.px(14))
                }
                Image {
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: Theme.px(2)
                    visible: hasVariants && !panel.showingVariants
                    source: Theme.icon("view-list-icons")
                    sourceSize: Qt.size(Theme.px(14), Theme.px(14))
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    if (hasVariants && !panel.showingVariants) {
                        panel.showingVariants = true
                        appMainWindow.doSelectMaterialItemMore(panel.materialKey, panel.categoryIndex, index)
                    } else {
                        panel.download(index, panel.clickOperation)
                    }
                }
            }
            readonly property string itemId: model.id ? String(model.id) : ""
            BusyIndicator {
                objectName: "materialBusy"
                anchors.centerIn: parent
                width: Theme.px(28)
                height: Theme.px(28)
                running: visible
                visible: !!panel.busyItems[itemId]
            }
            // A failed download waits for another click.
            Image {
                objectName: "materialRetry"
                anchors.centerIn: parent
                visible: !!panel.failedItems[itemId]
                source: Theme.icon("view-refresh")
                sourceSize: Qt.size(Theme.px(22), Theme.px(22))
            }
            Row {
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.margins: Theme.px(5)
                spacing: Theme.px(2)
                visible: itemId !== ""
                Repeater {
                    model: panel.itemActions
                    delegate: Rectangle {
                        objectName: "materialAction_" + modelData.op
                        width: Theme.px(18)
                        height: Theme.px(18)
                        radius: Theme.px(3)
                        color: Theme.color("rightToolBarHeadBgColor")
                        border.color: Theme.color("objListBorderColor")
                        Image {
                            anchors.centerIn: parent
                            source: Theme.icon(modelData.icon)
                            sourceSize: Qt.size(Theme.px(12), Theme.px(12))
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: panel.download(index, modelData.op)
                        }
                    }
                }
            }
            Rectangle {
                objectName: "materialLike"
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: Theme.px(5)
                visible: itemId !== ""
                width: likeRow.implicitWidth + Theme.px(6)
                height: Theme.px(18)
                radius: Theme.px(9)
                color: Theme.color("rightToolBarHeadBgColor")
                readonly property bool liked: panel.likeRevision >= 0 && appSetting.checkLike(itemId)
                Row {
                    id: likeRow
                    anchors.centerIn: parent
                    spacing: Theme.px(2)
                    Image {
                        source: Theme.icon("emblem-favorite")
                        sourceSize: Qt.size(Theme.px(12), Theme.px(12))
                        opacity: parent.parent.liked ? 1.0 : 0.35
                    }
                    VdLabel {
                        objectName: "materialLikeCount"
                        sizeKey: "font10"
                        colorKey: "rightToolBarTitleColor"
                        text: model.likeCount !== undefined && model.likeCount !== null ? String(model.likeCount) : ""
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: panel.toggleLike(index)
                }
            }
        }
    }

    // What a panel shows under its grid.
    property Component footer: null
    Loader {
        id: footerHolder
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: partnerButton.top
        anchors.margins: item ? Theme.px(6) : 0
        height: item ? item.implicitHeight : 0
        sourceComponent: panel.footer
    }

    // An empty answer or a failure says so where the previews would be.
    VdLabel {
        objectName: "materialNotice_" + panel.materialKey
        anchors.centerIn: grid
        width: grid.width - Theme.px(24)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        sizeKey: "font12"
        colorKey: "rightToolBarTitleColor"
        visible: panel.failure !== "" || (panel.answered && grid.count === 0)
        text: panel.failure !== "" ? panel.failure : Theme.tr("IDS_MATERIAL_EMPTY", "Nothing here yet")
    }

    // Over the grid's foot until the next choice or a click on it.
    Rectangle {
        objectName: "materialRefusal_" + panel.materialKey
        visible: panel.refusal !== ""
        anchors.left: grid.left
        anchors.right: grid.right
        anchors.bottom: grid.bottom
        anchors.margins: Theme.px(6)
        height: refusalText.implicitHeight + Theme.px(16)
        radius: Theme.px(4)
        color: Theme.color("rightToolBarHeadBgColor")
        border.color: Theme.color("objListBorderColor")
        VdLabel {
            id: refusalText
            anchors.fill: parent
            anchors.margins: Theme.px(8)
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            sizeKey: "font12"
            colorKey: "rightToolBarTitleColor"
            text: panel.refusal
        }
        MouseArea {
            anchors.fill: parent
            onClicked: panel.refusal = ""
        }
    }

    // More of this kind in the partner web system's catalogue; what is picked there lands
    // on the canvas.
    VdTextButton {
        id: partnerButton
        objectName: "materialPartner_" + panel.materialKey
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.px(6)
        text: Theme.tr("IDS_MATERIAL_PARTNER_CATALOGUE", "Partner catalogue")
        onClicked: appMainWindow.showOrrerySystem(panel.materialKey)
    }
}
