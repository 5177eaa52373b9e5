import QtQuick 2.15
import "../theme"

// The phone link's code for the phone app, on a white square; a short notice while there
// is no address to show.
Rectangle {
    id: panel
    objectName: "qrcodePanel"
    property string codeText: typeof appInstance !== "undefined" && appInstance ? appInstance.qrcodeString : ""
    implicitWidth: Theme.px(240)
    implicitHeight: implicitWidth
    color: "white"

    Text {
        objectName: "qrcodeNotice"
        anchors.fill: parent
        anchors.margins: Theme.px(12)
        text: panel.codeText !== "" ? panel.codeText
                                    : appTranslator.getString("IDS_QRCODE_NONE", "No network address to show yet")
        textFormat: Text.PlainText
        wrapMode: Text.WrapAnywhere
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: "black"
        font.pixelSize: Theme.font("font14")
    }
}
