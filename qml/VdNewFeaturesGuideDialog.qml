import QtQuick 2.15
import "theme"
import "theme/PageString.js" as PageString

// Points a new user at the account button: the window is shaded but for the button, and a
// note beside it says what an account brings. Got it, Escape or a click on the shade closes.
Item {
    id: page
    objectName: "newFeaturesGuide"
    readonly property string pageName: "VdNewFeaturesGuideDialog.qml"
    // The account button, in the window's coordinates.
    property rect target: Qt.rect(0, 0, 0, 0)
    readonly property int ring: Theme.px(6)

    function close() { appMainWindow.closeDialog(page.pageName, {"modal_result": "confirm"}) }

    Connections {
        target: appMainWindow
        function onSettingPageChanged(pageData) {
            if (!PageString.isFor(pageData, page.pageName))
                return
            page.target = Qt.rect(parseFloat(PageString.value(pageData, "posX")) || 0,
                                  parseFloat(PageString.value(pageData, "posY")) || 0,
                                  parseFloat(PageString.value(pageData, "posW")) || 0,
                                  parseFloat(PageString.value(pageData, "posH")) || 0)
        }
    }

    focus: true
    Keys.onEscapePressed: page.close()
    Keys.onReturnPressed: page.close()
    Keys.onEnterPressed: page.close()

    // The hole around the button, with the shade on its four sides.
    Item {
        id: hole
        x: page.target.x - page.ring
        y: page.target.y - page.ring
        width: page.target.width + 2 * page.ring
        height: page.target.height + 2 * page.ring
    }
    Repeater {
        model: [Qt.rect(0, 0, page.width, hole.y),
                Qt.rect(0, hole.y + hole.height, page.width, page.height - hole.y - hole.height),
                Qt.rect(0, hole.y, hole.x, hole.height),
                Qt.rect(hole.x + hole.width, hole.y, page.width - hole.x - hole.width, hole.height)]
        delegate: Rectangle {
            x: modelData.x; y: modelData.y
            width: Math.max(0, modelData.width); height: Math.max(0, modelData.height)
            color: Theme.color("primaryDialogMaskBgColor")
        }
    }
    MouseArea { anchors.fill: parent; onClicked: page.close() }
    Rectangle {
        objectName: "newFeaturesGuideRing"
        anchors.fill: hole
        radius: Theme.px(6)
        color: "transparent"
        border.width: Theme.px(2)
        border.color: Theme.color("primarySelectedColor")
    }

    Rectangle {
        id: note
        objectName: "newFeaturesGuideNote"
        width: Theme.px(320)
        height: column.implicitHeight + Theme.px(32)
        // Below the button, kept inside the window.
        x: Math.max(Theme.px(8), Math.min(page.width - width - Theme.px(8), hole.x + hole.width - width))
        y: Math.min(page.height - height - Theme.px(8), hole.y + hole.height + Theme.px(10))
        radius: Theme.px(6)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")

        MouseArea { anchors.fill: parent }

        Column {
            id: column
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(16) }
            spacing: Theme.px(10)
            VdLabel {
                width: parent.width
                text: Theme.tr("IDS_NEW_USER_GUIDE_TITLE", "Your account")
                sizeKey: "font16"
                colorKey: "dialogTitle"
            }
            VdLabel {
                width: parent.width
                wrapMode: Text.WordWrap
                text: Theme.tr("IDS_NEW_USER_GUIDE_TEXT",
                               "Log in here to keep your pictures in the cloud space and to use the AI tools.")
                sizeKey: "font12"
                colorKey: "dialogText"
            }
            VdTextButton {
                objectName: "newFeaturesGuideDone"
                anchors.right: parent.right
                primary: true
                text: Theme.tr("IDS_GOT_IT", "Got it")
                onClicked: page.close()
            }
        }
    }
}
