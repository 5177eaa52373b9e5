import QtQuick 2.15
import "theme"
import "theme/PageString.js" as PageString

// Lists the fonts a document asks for that this system does not have.
Rectangle {
    id: page
    objectName: "fontNotFound"
    readonly property string pageName: "VdTextFontNotFound.qml"
    color: "transparent"

    ListModel { id: fonts }

    Connections {
        target: appMainWindow
        function onSettingPageChanged(pageData) {
            if (!PageString.isFor(pageData, page.pageName))
                return
            fonts.clear()
            var count = parseInt(PageString.value(pageData, "count")) || 0
            for (var i = 0; i < count; ++i)
                fonts.append({"family": PageString.value(pageData, "font_name" + i)})
        }
    }

    MouseArea { anchors.fill: parent }

    Rectangle {
        anchors.centerIn: parent
        width: Theme.px(480)
        height: Theme.px(360)
        radius: Theme.px(6)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")

        VdLabel {
            id: title
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(20) }
            text: Theme.tr("IDS_FONT_NOT_FOUND", "These fonts are missing")
            sizeKey: "font16"
            colorKey: "dialogTitle"
        }

        ListView {
            objectName: "fontNotFoundList"
            anchors { left: parent.left; right: parent.right; top: title.bottom; bottom: confirm.top; margins: Theme.px(20) }
            clip: true
            model: fonts
            delegate: VdLabel {
                objectName: "fontNotFound" + index
                width: ListView.view.width
                height: Theme.px(28)
                text: model.family
                colorKey: "dialogText"
            }
        }

        VdTextButton {
            id: confirm
            objectName: "fontNotFoundConfirm"
            anchors { right: parent.right; bottom: parent.bottom; margins: Theme.px(16) }
            primary: true
            text: Theme.tr("IDS_BTN_CONFIRM", "Confirm")
            onClicked: appMainWindow.closeDialog(page.pageName, {"modal_result": "confirm"})
        }
    }
}
