import QtQuick 2.15
import com.lumaroo.VdQrcode 1.0
import "../theme"

// The phone link's QR code for the phone app to scan, on a white square; a short notice
// while there is no address to show.
Rectangle {
    id: panel
    objectName: "qrcodePanel"
    property string codeText: typeof appInstance !== "undefined" && appInstance ? appInstance.qrcodeString : ""
    implicitWidth: Theme.px(240)
    implicitHeight: implicitWidth
    // White whatever the skin: the scanner needs the contrast.
    color: "white"

    VdQrcode {
        objectName: "qrcodeImage"
        anchors.centerIn: parent
        width: Math.floor(Math.min(parent.width, parent.height) * 0.9)
        height: width
        visible: panel.codeText !== ""
        qrcode: panel.codeText
    }

    Text {
        objectName: "qrcodeNotice"
        anchors.fill: parent
        anchors.margins: Theme.px(12)
        visible: panel.codeText === ""
        text: Theme.tr("IDS_QRCODE_NONE", "No network address to show yet")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: "black"
        font.pixelSize: Theme.font("font14")
    }
}
