import QtQuick 2.15
import "theme"

// One frame of the portrait list: its thumbnail and name. A click shows it, a double click
// renames it; copy, edit and delete (while more than one frame is left) sit on the right.
// Dragging a frame onto another moves it there.
Rectangle {
    id: item
    objectName: "portraitItem" + itemIndex

    // The entry's position and its row of animatedPortraitList.
    property int itemIndex: -1
    property var entry: ({})
    property ListView list: null
    property int count: 0
    readonly property bool current: itemIndex === appMainWindow.animatedPortraitIndex

    height: Theme.px(64)
    radius: Theme.px(4)
    color: current ? Theme.color("layerselectedBg") : Theme.color("layermainBg")

    MouseArea {
        id: dragArea
        anchors.fill: parent
        property real pressY: 0
        property bool dragging: false
        onPressed: { pressY = mouse.y; dragging = false }
        onPositionChanged: if (Math.abs(mouse.y - pressY) > Theme.px(8)) dragging = true
        onReleased: {
            if (!dragging || !item.list)
                return
            var point = mapToItem(item.list.contentItem, mouse.x, mouse.y)
            var to = item.list.indexAt(point.x, point.y)
            if (to >= 0 && to !== item.itemIndex)
                appMainWindow.moveAnimatedPortrait(item.itemIndex, to)
        }
        onClicked: {
            if (dragging)
                return
            appMainWindow.gotoAnimatedPortrait(item.itemIndex)
            appMainWindow.animatedPortraitIndex = item.itemIndex
        }
        onDoubleClicked: {
            nameInput.visible = true
            nameInput.forceActiveFocus()
            nameInput.selectAll()
        }
    }

    Image {
        id: thumbnail
        objectName: "portraitThumbnail" + item.itemIndex
        anchors.left: parent.left
        anchors.leftMargin: Theme.px(6)
        anchors.verticalCenter: parent.verticalCenter
        width: Theme.px(52)
        height: Theme.px(52)
        fillMode: Image.PreserveAspectFit
        cache: false
        source: item.entry.thumbnailurl || ""
    }

    VdLabel {
        id: nameLabel
        objectName: "portraitName" + item.itemIndex
        anchors.left: thumbnail.right
        anchors.leftMargin: Theme.px(8)
        anchors.right: buttons.left
        anchors.verticalCenter: parent.verticalCenter
        elide: Text.ElideRight
        visible: !nameInput.visible
        text: item.entry.name || ""
    }

    TextInput {
        id: nameInput
        objectName: "portraitNameInput" + item.itemIndex
        anchors.fill: nameLabel
        verticalAlignment: TextInput.AlignVCenter
        visible: false
        color: Theme.color("mainText")
        font.pixelSize: Theme.font("font12")
        text: item.entry.name || ""
        onEditingFinished: {
            if (!visible)
                return
            visible = false
            if (text !== (item.entry.name || "")) {
                appMainWindow.editNameAnimatedPortrait(item.itemIndex, text)
                nameLabel.text = text
            }
        }
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: Theme.px(4)
        anchors.verticalCenter: parent.verticalCenter
        VdIconButton {
            objectName: "portraitCopy" + item.itemIndex
            iconName: "edit-copy"
            iconSize: Theme.px(16)
            implicitWidth: Theme.px(28)
            tip: Theme.tr("IDS_COPY", "Copy")
            onClicked: appMainWindow.copyAnimatedPortrait(item.itemIndex)
        }
        VdIconButton {
            objectName: "portraitEdit" + item.itemIndex
            iconName: "document-edit"
            iconSize: Theme.px(16)
            implicitWidth: Theme.px(28)
            tip: Theme.tr("IDS_EDIT", "Edit")
            onClicked: appMainWindow.editAnimatedPortrait(item.itemIndex)
        }
        VdIconButton {
            objectName: "portraitDelete" + item.itemIndex
            iconName: "edit-delete"
            iconSize: Theme.px(16)
            implicitWidth: Theme.px(28)
            visible: item.count > 1
            tip: Theme.tr("IDS_DELETE", "Delete")
            onClicked: appMainWindow.delAnimatedPortrait(item.itemIndex)
        }
    }
}
