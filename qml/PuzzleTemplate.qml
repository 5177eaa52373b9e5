import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// The templates of the smart or creative kind, as the material service lists them; a click
// hands the template's parameters to the canvas.
Rectangle {
    id: panel
    objectName: "puzzleTemplates"
    color: Theme.color("rightToolBarItemBgColor")

    // "puzzle_smart" or "puzzle_creative".
    property string materialType: "puzzle_smart"
    readonly property var listModel: materialType === "puzzle_creative" ? puzzleCreativeListModel : puzzleSmartListModel
    readonly property var itemModel: materialType === "puzzle_creative" ? puzzleCreativeItemModel : puzzleSmartItemModel
    property int selected: -1
    signal chosen(var params)

    function load() {
        panel.selected = -1
        appMainWindow.doSwitchMaterial(panel.materialType)
        if (panel.listModel && panel.listModel.length() > 0)
            appMainWindow.doSelectMaterialList(panel.materialType, panel.listModel.get(0, "parentId"),
                                               panel.listModel.get(0, "catagoryId"), 0, 0, 30)
    }
    onMaterialTypeChanged: if (visible) load()
    onVisibleChanged: if (visible) load()

    VdLabel {
        id: title
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: Theme.px(8)
        sizeKey: "font12"
        colorKey: "rightToolBarTitleColor"
        text: Theme.tr("IDS_PUZZLE_TEMPLATES", "Templates")
    }

    GridView {
        id: grid
        objectName: "puzzleTemplateGrid"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: title.bottom
        anchors.bottom: parent.bottom
        anchors.margins: Theme.px(6)
        clip: true
        cellWidth: Math.floor(width / 2)
        cellHeight: cellWidth
        model: panel.itemModel
        ScrollBar.vertical: ScrollBar {}
        delegate: Rectangle {
            objectName: "puzzleTemplate_" + index
            width: grid.cellWidth - Theme.px(4)
            height: grid.cellHeight - Theme.px(4)
            radius: Theme.px(4)
            color: Theme.color("rightToolBarHeadBgColor")
            border.width: panel.selected === index ? Theme.px(2) : 1
            border.color: panel.selected === index ? Theme.color("primarySelectedColor") : Theme.color("mainBd")
            Image {
                anchors.fill: parent
                anchors.margins: Theme.px(4)
                fillMode: Image.PreserveAspectFit
                source: model.url ? model.url : ""
                asynchronous: true
            }
            VdLabel {
                anchors.bottom: parent.bottom
                anchors.horizontalCenter: parent.horizontalCenter
                sizeKey: "font10"
                text: model.label ? model.label : ""
            }
            MouseArea {
                anchors.fill: parent
                enabled: !!model.puzzleParams
                onClicked: {
                    panel.selected = index
                    panel.chosen(model.puzzleParams)
                }
            }
        }
    }
}
