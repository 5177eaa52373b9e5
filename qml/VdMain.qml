import QtQuick 2.15

// The root page of the main window: the home page until the editing pages are built.
Rectangle {
    id: root
    color: "#2f2f2f"

    property int mainPage: 0
    property string layoutName: ""

    Connections {
        target: appMainWindow
        function onMainPageChanged(index) { root.mainPage = index }
        function onMainLayoutChanged(target) { root.layoutName = target }
    }

    Column {
        anchors.centerIn: parent
        spacing: 12

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            color: "#d0d0d0"
            font.pixelSize: 24
            text: appTranslator ? appTranslator.getString("IDS_LUMAROO_NAME", "Pelloryn Image") : ""
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            color: "#909090"
            font.pixelSize: 14
            text: appMainWindow ? appMainWindow.curDirectory : ""
        }
    }
}
