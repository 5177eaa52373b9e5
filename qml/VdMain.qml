import QtQuick 2.15

// The root page of the main window.
Rectangle {
    id: root
    color: "#2f2f2f"

    Text {
        anchors.centerIn: parent
        color: "#d0d0d0"
        font.pixelSize: 24
        text: appTranslator ? appTranslator.getString("IDS_LUMAROO_NAME", "Pelloryn Image") : ""
    }
}
