import QtQuick 2.15
import "../theme"
import "../theme/PageString.js" as PageString

// The eyedropper: a clear page over the window. It shows the colour under the pointer,
// taken from a shot of the window, and hands a click's colour to the page that asked.
// Escape or a right click change nothing.
Item {
    id: page
    objectName: "eyedropperPage"
    readonly property string pageName: "pad/EyedropperToolPage.qml"
    property string actionKey: ""
    property color under: "transparent"
    property point pointer: Qt.point(-1000, -1000)

    focus: true

    function finish() {
        appMainWindow.clearMainWindowShot()
        appMainWindow.closeDialog(page.pageName)
    }

    function sample(x, y) {
        page.pointer = Qt.point(x, y)
        page.under = appMainWindow.getImageColorByPixel(Math.floor(x), Math.floor(y))
    }

    Connections {
        target: appMainWindow
        function onSettingPageChanged(pageData) {
            if (!PageString.isFor(pageData, page.pageName))
                return
            page.actionKey = PageString.value(pageData, "actionKey")
            // The shot is taken afresh each time the page opens.
            appMainWindow.clearMainWindowShot()
            page.forceActiveFocus()
        }
    }

    Keys.onEscapePressed: page.finish()

    MouseArea {
        objectName: "eyedropperArea"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: Qt.CrossCursor
        onPositionChanged: page.sample(mouse.x, mouse.y)
        onClicked: {
            if (mouse.button === Qt.RightButton) {
                page.finish()
                return
            }
            page.sample(mouse.x, mouse.y)
            if (padController) {
                if (page.actionKey === "pancolor")
                    padController.syncSuckerColorConfirm(page.actionKey, page.under)
                else
                    padController.syncSuckerColor(page.actionKey, page.under)
            }
            page.finish()
        }
    }

    // The colour under the pointer, beside it.
    Rectangle {
        objectName: "eyedropperLoupe"
        x: page.pointer.x + Theme.px(16)
        y: page.pointer.y + Theme.px(16)
        width: Theme.px(64)
        height: Theme.px(40)
        radius: Theme.px(4)
        visible: page.pointer.x >= 0
        color: Theme.color("topToolBarBackgroundColor")
        border.color: Theme.color("topToolBarBorderColor")
        Rectangle {
            anchors.fill: parent
            anchors.margins: Theme.px(4)
            anchors.bottomMargin: Theme.px(16)
            color: page.under
        }
        VdLabel {
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            text: page.under.toString()
        }
    }
}
