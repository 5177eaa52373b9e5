import QtQuick 2.15
import com.lumaroo.CDrawPanel 1.0
import "theme"

// The editing page: the header band, the canvas region (the native canvas view lies
// over widgetPanel) and the right column. The regions come from the settings' work
// area, as the window computes the canvas view's rectangle.
Rectangle {
    id: page
    objectName: "editPage"
    color: Theme.color("darkBg")

    readonly property int topHeight: Theme.area("top")
    readonly property int leftWidth: Theme.area("left")
    // Bounded by a share of a narrow window, as the window bounds the canvas view's room.
    readonly property int rightWidth: { Theme.workArea; Theme.ratio; return appSetting ? Math.floor(appSetting.rightPanelWidthIn(page.width))
                                                                                       : Theme.area("rightPanelWidth") }
    readonly property int footHeight: Theme.area("footBarHeight")

    // A new document's canvas view takes the canvas region's place (the main view asks).
    function placeNewDocument() {
        var origin = widgetPanel.mapToItem(null, 0, 0)
        appMainWindow.doNewDocument("newDocument", Math.round(origin.x), Math.round(origin.y),
                                    widgetPanel.width, widgetPanel.height)
    }

    VdHeaderBar {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: page.topHeight
    }

    // The work area: the canvas view lies over it, the ruler strips and their corner are its own.
    CDrawPanel {
        id: widgetPanel
        objectName: "widgetPanel"
        x: page.leftWidth
        y: page.topHeight
        width: page.width - page.rightWidth - page.leftWidth
        height: page.height - page.footHeight - page.topHeight
        MouseArea {
            anchors.fill: parent
            onPressed: mouse.accepted = false
        }
    }

    VdRightPanel {
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: page.rightWidth
    }
}
