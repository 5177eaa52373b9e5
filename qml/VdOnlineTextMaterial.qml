import QtQuick 2.15
import "theme"

// The text materials: classes, the categories of the chosen class and their texts.
Item {
    id: panel
    objectName: "materialPanel_text_material"

    readonly property int pageCount: 20
    property int classId: -1
    property int categoryIndex: -1
    property int catagoryId: -1
    // A class another panel sent the user to; -1 for none.
    property int wantedClassId: -1
    readonly property var classes: typeof textMaterialClassModel !== "undefined" ? textMaterialClassModel : null
    readonly property var categories: typeof textMaterialListModel !== "undefined" ? textMaterialListModel : null
    readonly property var texts: typeof textMaterialItemModel !== "undefined" ? textMaterialItemModel : null

    function selectClass(index) {
        if (!classes || index < 0 || index >= classView.count)
            return
        classId = classes.get(index, "cid")
        categoryIndex = -1
        appMainWindow.doDownloadTextMaterialType("list", classId)
    }
    function selectCategory(index) {
        if (!categories || index < 0 || index >= categoryView.count)
            return
        categoryIndex = index
        catagoryId = categories.get(index, "catagoryId")
        appMainWindow.doDownloadTextMaterialType("item", classId, catagoryId, 0, pageCount)
    }
    function indexOfClass(cid) {
        for (var i = 0; i < classView.count; ++i) {
            if (classes.get(i, "cid") === cid)
                return i
        }
        return -1
    }
    // The class the user was sent to, else the first class of the service.
    function startClass() {
        var wanted = wantedClassId >= 0 ? indexOfClass(wantedClassId) : -1
        return wanted >= 0 ? wanted : firstServerClass()
    }
    onWantedClassIdChanged: if (wantedClassId >= 0 && indexOfClass(wantedClassId) >= 0) selectClass(indexOfClass(wantedClassId))
    // The first class of the service; the AI classes (id 0) write texts of their own.
    function firstServerClass() {
        for (var i = 0; i < classView.count; ++i) {
            if (classes.get(i, "cid") !== 0)
                return i
        }
        return -1
    }

    Component.onCompleted: {
        appMainWindow.doDownloadTextMaterialType("root")
        if (classView.count > 0)
            selectClass(startClass())
    }

    Connections {
        target: appMainWindow
        function onNotifyListModelCreated(materialType) {
            if (materialType !== "text_material")
                return
            // The same notice announces classes and categories; the categories carry their class.
            if (categoryView.count > 0 && panel.categories.get(0, "parentId") === panel.classId)
                panel.selectCategory(0)
            else if (classView.count > 0)
                panel.selectClass(panel.startClass())
        }
    }

    ListView {
        id: classView
        objectName: "textMaterialClasses"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Theme.px(6)
        height: Theme.px(30)
        orientation: ListView.Horizontal
        spacing: Theme.px(4)
        clip: true
        model: panel.classes
        delegate: Rectangle {
            objectName: "textMaterialClass_" + index
            width: classLabel.implicitWidth + Theme.px(16)
            height: classView.height
            radius: Theme.px(4)
            color: model.cid === panel.classId ? Theme.color("primarySelectedColor") : "transparent"
            VdLabel {
                id: classLabel
                anchors.centerIn: parent
                sizeKey: "font12"
                colorKey: "rightToolBarTitleColor"
                text: model.cname || ""
            }
            MouseArea {
                anchors.fill: parent
                onClicked: panel.selectClass(index)
            }
        }
    }

    ListView {
        id: categoryView
        objectName: "textMaterialCategories"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: classView.bottom
        anchors.margins: Theme.px(6)
        height: Theme.px(26)
        orientation: ListView.Horizontal
        spacing: Theme.px(4)
        clip: true
        model: panel.categories
        delegate: Rectangle {
            objectName: "textMaterialCategory_" + index
            width: categoryLabel.implicitWidth + Theme.px(14)
            height: categoryView.height
            radius: Theme.px(13)
            color: index === panel.categoryIndex ? Theme.color("primarySelectedColor")
                                                 : Theme.color("rightToolBarHeadBgColor")
            VdLabel {
                id: categoryLabel
                anchors.centerIn: parent
                sizeKey: "font12"
                colorKey: "rightToolBarTitleColor"
                text: model.name || ""
            }
            MouseArea {
                anchors.fill: parent
                onClicked: panel.selectCategory(index)
            }
        }
    }

    ListView {
        id: textView
        objectName: "textMaterialTexts"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: categoryView.bottom
        anchors.bottom: parent.bottom
        anchors.margins: Theme.px(6)
        spacing: Theme.px(4)
        clip: true
        model: panel.texts
        delegate: Rectangle {
            objectName: "textMaterialText_" + index
            readonly property string words: model.content || model.sname || model.id || ""
            width: textView.width
            height: Theme.px(40)
            radius: Theme.px(4)
            color: textMouse.containsMouse ? Theme.color("primarySelectedColor") : Theme.color("rightToolBarHeadBgColor")
            border.color: Theme.color("objListBorderColor")
            border.width: 1
            VdLabel {
                anchors.fill: parent
                anchors.margins: Theme.px(8)
                sizeKey: "font12"
                colorKey: "rightToolBarTitleColor"
                text: parent.words
            }
            // A click puts the text into the selected text, else onto the page as a new one.
            MouseArea {
                id: textMouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: appMainWindow.doInsertWritingMaterial(parent.words)
            }
        }
    }
}
