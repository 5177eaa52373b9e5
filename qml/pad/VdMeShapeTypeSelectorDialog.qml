import QtQuick 2.15
import "../theme"
import "../theme/PageString.js" as PageString

// The sixteen shape types, eight to a row, under the tool bar's type button. A click on
// another type chooses it; any click closes the selector.
Item {
    id: page
    objectName: "shapeTypeSelector"
    readonly property string pageName: "./pad/VdMeShapeTypeSelectorDialog.qml"
    property real relativeX: 0
    property real relativeY: 0
    readonly property var tool: shapeToolController
    readonly property var types: tool ? tool.getShapeTypeList() : []

    function close() {
        if (tool)
            tool.doNotifyShapeTypeSelectorCloseAction()
        appMainWindow.closeDialog(pageName)
    }

    Connections {
        target: appMainWindow
        function onSettingPageChanged(pageData) {
            if (!PageString.isFor(pageData, page.pageName))
                return
            page.relativeX = parseFloat(PageString.value(pageData, "relativeX")) || 0
            page.relativeY = parseFloat(PageString.value(pageData, "relativeY")) || 0
        }
    }

    MouseArea { anchors.fill: parent; onClicked: page.close() }

    Rectangle {
        objectName: "shapeTypePanel"
        x: Math.max(0, Math.min(page.width - width, page.relativeX * page.width))
        y: Math.max(0, Math.min(page.height - height, page.relativeY * page.height))
        width: grid.implicitWidth + Theme.px(16)
        height: grid.implicitHeight + Theme.px(16)
        radius: Theme.px(6)
        color: Theme.color("topToolBarBackgroundColor")
        border.color: Theme.color("topToolBarBorderColor")
        MouseArea { anchors.fill: parent }

        Grid {
            id: grid
            anchors.centerIn: parent
            columns: 8
            spacing: Theme.px(4)
            Repeater {
                model: page.types
                Rectangle {
                    id: typeCell
                    objectName: "shapeType_" + modelData.type
                    readonly property bool current: page.tool !== null && page.tool.currShapeType === modelData.type
                    width: Theme.px(40)
                    height: Theme.px(40)
                    radius: Theme.px(6)
                    // The selected picture is in the accent colour: its cell stays neutral.
                    color: current || cellMouse.containsMouse ? Theme.color("btnDefaultHover") : "transparent"
                    Image {
                        anchors.centerIn: parent
                        width: Theme.px(28)
                        height: Theme.px(28)
                        source: appSetting.fullSkinPath + "shape/"
                                + (typeCell.current ? modelData.icon_selected : modelData.icon) + ".png"
                    }
                    MouseArea {
                        id: cellMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: {
                            if (!typeCell.current)
                                page.tool.setCurrShapeType(modelData.type)
                            page.close()
                        }
                    }
                }
            }
        }
    }
}
