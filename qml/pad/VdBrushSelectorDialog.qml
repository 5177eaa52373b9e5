import QtQuick 2.15
import QtQuick.Controls 2.15
import "../theme"

// The brush or eraser presets by family; a click makes a preset the tool's and closes.
Item {
    id: page
    objectName: "brushSelectorPage"
    readonly property string pageName: "./pad/VdBrushSelectorDialog.qml"
    readonly property bool erase: appMainWindow.eraseMode
    property var families: appSetting.get_painter_param("catalog", "", erase)
    property int family: appSetting.get_painter_current_param(erase).catalog || 0
    property var items: families[family] ? appSetting.get_painter_param("item", families[family].name, erase) : []

    function choose(index) {
        appSetting.set_painter_current_param({ "catalog": page.family, "item": index }, page.erase)
        var preset = page.items[index]
        appMainWindow.setParamForPainter({ "kpp_file": preset.file_path, "eraserMode": page.erase })
        // The preset's own size becomes the tool's.
        var size = Math.round(appMainWindow.getParamForPainter().radius)
        if (size > 0) {
            if (page.erase)
                appMainWindow.eraserSize = size
            else
                appMainWindow.painterBrushSize = size
            appMainWindow.brushEraserAdvanceParamsChanged("brushSize", size)
        }
        appMainWindow.notifyPainterBrushChanged(preset.preview_path)
        appMainWindow.closeDialog(page.pageName)
    }

    MouseArea { anchors.fill: parent; onClicked: appMainWindow.closeDialog(page.pageName) }

    Rectangle {
        objectName: "brushSelectorPanel"
        x: Theme.px(110)
        y: Theme.px(64)
        width: Theme.px(520)
        height: Theme.px(420)
        radius: Theme.px(6)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")
        MouseArea { anchors.fill: parent }

        ListView {
            id: familyList
            objectName: "brushFamilies"
            anchors { left: parent.left; top: parent.top; bottom: parent.bottom; margins: Theme.px(8) }
            width: Theme.px(130)
            clip: true
            model: page.families
            delegate: Rectangle {
                objectName: "brushFamily_" + modelData.name
                width: familyList.width
                height: Theme.px(32)
                radius: Theme.px(4)
                color: index === page.family ? Theme.color("topToolBarDividerColor") : "transparent"
                VdLabel {
                    objectName: "brushFamilyName_" + modelData.name
                    anchors.verticalCenter: parent.verticalCenter
                    x: Theme.px(8)
                    text: modelData.display_name
                    sizeKey: "font12"
                    colorKey: "dialogText"
                }
                MouseArea { anchors.fill: parent; onClicked: page.family = index }
            }
        }
        GridView {
            id: grid
            objectName: "brushPresets"
            anchors { left: familyList.right; right: parent.right; top: parent.top; bottom: parent.bottom; margins: Theme.px(8) }
            cellWidth: Theme.px(120)
            cellHeight: Theme.px(64)
            clip: true
            model: page.items
            delegate: Rectangle {
                objectName: "brushPreset_" + index
                width: grid.cellWidth - Theme.px(6)
                height: grid.cellHeight - Theme.px(6)
                radius: Theme.px(4)
                color: presetArea.containsMouse ? Theme.color("topToolBarDividerColor") : "transparent"
                border.color: Theme.color("dialogBd")
                Image {
                    anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(4) }
                    height: Theme.px(28)
                    source: modelData.preview_path
                    fillMode: Image.PreserveAspectFit
                }
                VdLabel {
                    objectName: "brushPresetName_" + index
                    anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: Theme.px(4) }
                    width: parent.width - Theme.px(8)
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignHCenter
                    text: modelData.display_name
                    sizeKey: "font12"
                    colorKey: "dialogText"
                }
                MouseArea { id: presetArea; anchors.fill: parent; hoverEnabled: true; onClicked: page.choose(index) }
            }
        }
    }
}
