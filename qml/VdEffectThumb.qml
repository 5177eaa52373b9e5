import QtQuick 2.15
import "theme"

// One effect of the effect list: the selected picture with the effect applied, and its name.
Rectangle {
    id: tile
    property alias source: picture.source
    property string text: ""
    property bool checked: false
    signal clicked()

    width: Theme.px(64)
    height: Theme.px(82)
    radius: Theme.px(4)
    color: checked ? Theme.color("primarySelectedColor")
                   : (mouse.containsMouse ? Theme.color("btnDefaultHover") : "transparent")

    Image {
        id: picture
        objectName: tile.objectName !== "" ? tile.objectName + "_thumb" : ""
        anchors { top: parent.top; horizontalCenter: parent.horizontalCenter; topMargin: Theme.px(4) }
        width: Theme.px(56)
        height: Theme.px(56)
        sourceSize: Qt.size(200, 200)
        fillMode: Image.PreserveAspectFit
        asynchronous: false
        cache: false
    }
    VdLabel {
        anchors { top: picture.bottom; left: parent.left; right: parent.right; topMargin: Theme.px(2) }
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        text: tile.text
        sizeKey: "font12"
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: tile.clicked()
    }
}
