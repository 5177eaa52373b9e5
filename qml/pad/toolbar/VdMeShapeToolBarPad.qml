import QtQuick 2.15
import "../../theme"
import "../../theme/PageString.js" as PageString

// The tablet layout's shape bar along the window's foot: the shape tool's options as the
// desktop's top bar offers them, with the stroke width from 0, padded above and below in
// the cute theme.
Rectangle {
    id: page
    objectName: "shapeToolBarPad"
    readonly property string pageName: "./pad/toolbar/VdMeShapeToolBarPad.qml"
    property real hPadding: 0
    property real vPadding: 0
    color: Theme.color("topToolBarBackgroundColor")
    border.color: Theme.color("topToolBarBorderColor")

    Connections {
        target: appMainWindow
        function onSettingPageChanged(pageData) {
            if (!PageString.isFor(pageData, page.pageName))
                return
            page.hPadding = parseFloat(PageString.value(pageData, "hPadding")) || 0
            page.vPadding = parseFloat(PageString.value(pageData, "vPadding")) || 0
        }
    }

    Flickable {
        anchors.fill: parent
        anchors.leftMargin: page.hPadding + Theme.px(12)
        anchors.rightMargin: page.hPadding + Theme.px(12)
        anchors.topMargin: page.vPadding
        anchors.bottomMargin: page.vPadding
        contentWidth: options.implicitWidth
        contentHeight: height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        VdMeShapeToolBarPC {
            id: options
            objectName: "shapeToolBarPadOptions"
            height: parent.height
            minStrokeWidth: 0
        }
    }
}
