import QtQuick 2.15
import "../theme"
import "../theme/PageString.js" as PageString

// The five stroke styles under the tool bar's style button; a choice is previewed and
// confirmed at once, so the confirmed change keeps the style from before.
Item {
    id: page
    objectName: "shapeStrokeStyleSelector"
    readonly property string pageName: "./pad/VdMeShapeStrokeStyleSelectorDialog.qml"
    property real relativeX: 0
    property real relativeY: 0
    readonly property var tool: shapeToolController

    function close() {
        if (tool)
            tool.doNotifyStrokeStyleSelectorCloseAction()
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
        objectName: "strokeStylePanel"
        x: Math.max(0, Math.min(page.width - width, page.relativeX * page.width))
        y: Math.max(0, Math.min(page.height - height, page.relativeY * page.height))
        width: column.implicitWidth + Theme.px(16)
        height: column.implicitHeight + Theme.px(16)
        radius: Theme.px(6)
        color: Theme.color("topToolBarBackgroundColor")
        border.color: Theme.color("topToolBarBorderColor")
        MouseArea { anchors.fill: parent }

        Column {
            id: column
            anchors.centerIn: parent
            spacing: Theme.px(4)
            Repeater {
                model: 5
                Rectangle {
                    objectName: "strokeStyle_" + index
                    width: Theme.px(120)
                    height: Theme.px(28)
                    radius: Theme.px(4)
                    color: page.tool && page.tool.currStrokeStyle === index ? Theme.color("primarySelectedColor")
                                                                           : "transparent"
                    Image {
                        anchors.fill: parent
                        anchors.margins: Theme.px(4)
                        fillMode: Image.PreserveAspectFit
                        source: appSetting.fullSkinPath + "shape/ic_stroke_style_" + index + ".svg"
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            page.tool.setCurrStrokeStyle(index, "preview")
                            page.tool.setCurrStrokeStyle(index, "confirm")
                            page.close()
                        }
                    }
                }
            }
        }
    }
}
