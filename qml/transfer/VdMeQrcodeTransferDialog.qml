import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "../theme"

// The phone link: the address and code the phone app scans, the relay's state, how offers
// are answered, sending a picture to an account and the list of transfers.
Rectangle {
    id: page
    objectName: "phoneTransferDialog"
    readonly property string pageName: "transfer/VdMeQrcodeTransferDialog.qml"
    readonly property bool registered: appInstance ? appInstance.userIMLogined : false
    property string sendNotice: ""

    color: "#80000000"

    // Text on the dialog's own light ground.
    // Names come from phones: shown as they are, never as markup.
    component DialogLabel: VdLabel { colorKey: "dialogText"; textFormat: Text.PlainText }

    function close() {
        appMainWindow.closeDialog(page.pageName, {"modal_result": "cancel"})
    }
    function stateText(status, result, asReceiver) {
        if (result === 404) return Theme.tr("IDS_TRANSFER_NO_PEER", "Peer not found")
        if (result === 500) return Theme.tr("IDS_TRANSFER_REFUSED", "Refused")
        if (result === 501) return Theme.tr("IDS_TRANSFER_UPLOAD_FAILED", "Upload failed")
        if (result === 502) return Theme.tr("IDS_TRANSFER_DOWNLOAD_FAILED", "Download failed")
        if (result === 600) return Theme.tr("IDS_TRANSFER_CUT_SHORT", "Cut short")
        if (status === 0) return Theme.tr("IDS_TRANSFER_WAITING_YOU", "Waiting for you")
        if (status === 1 || status === -1) return Theme.tr("IDS_TRANSFER_WAITING_PEER", "Waiting for the peer")
        if (result === 200) return Theme.tr("IDS_TRANSFER_DONE", "Done")
        return Theme.tr("IDS_TRANSFER_UNDER_WAY", "Under way")
    }

    focus: true
    Keys.onEscapePressed: page.close()

    Connections {
        target: appInstance
        function onIphoneSendEnd(apiType, nReponse) {
            page.sendNotice = nReponse === 500 ? Theme.tr("IDS_TRANSFER_PEER_REFUSED", "The peer refused the picture")
                                               : Theme.tr("IDS_TRANSFER_SENT", "Picture sent")
        }
    }

    // Clicks beside the panel stay here: the dialog is modal.
    MouseArea { anchors.fill: parent }

    Rectangle {
        id: panel
        anchors.centerIn: parent
        width: Math.min(parent.width - Theme.px(40), Theme.px(820))
        height: Math.min(parent.height - Theme.px(40), Theme.px(600))
        radius: Theme.px(6)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")

        DialogLabel {
            id: title
            x: Theme.px(20)
            y: Theme.px(14)
            sizeKey: "font16"
            colorKey: "dialogTitle"
            text: Theme.tr("IDS_TRANSFER_TITLE", "Phone transfer")
        }
        VdIconButton {
            objectName: "phoneTransferClose"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: Theme.px(6)
            iconName: "window-close"
            onClicked: page.close()
        }

        RowLayout {
            anchors.fill: parent
            anchors.margins: Theme.px(20)
            anchors.topMargin: Theme.px(50)
            spacing: Theme.px(20)

            // The phone's side: address, code, relay.
            ColumnLayout {
                Layout.preferredWidth: Theme.px(260)
                Layout.fillHeight: true
                spacing: Theme.px(10)

                DialogLabel { text: Theme.tr("IDS_TRANSFER_LOCAL_ADDRESS", "Address on this network") }
                ComboBox {
                    objectName: "phoneLocalAddress"
                    Layout.fillWidth: true
                    model: appInstance ? appInstance.localIPList : []
                    currentIndex: appInstance ? appInstance.localIPIndex : -1
                    enabled: count > 0
                    onActivated: appInstance.localIPIndex = index
                }
                VdQrcodePanel {
                    Layout.preferredWidth: Theme.px(240)
                    Layout.preferredHeight: Theme.px(240)
                    Layout.alignment: Qt.AlignHCenter
                }
                DialogLabel {
                    objectName: "phonePairingHint"
                    Layout.fillWidth: true
                    sizeKey: "font12"
                    wrapMode: Text.Wrap
                    elide: Text.ElideNone
                    text: Theme.tr("IDS_TRANSFER_PAIRING_HINT",
                                  "Only a phone that scanned this code sends over the direct link. The code changes each time this window opens.")
                }
                RowLayout {
                    spacing: Theme.px(8)
                    Rectangle {
                        width: Theme.px(10)
                        height: width
                        radius: width / 2
                        color: page.registered ? "#3cb371" : "#d9534f"
                    }
                    DialogLabel {
                        objectName: "phoneRelayState"
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: page.registered ? Theme.tr("IDS_TRANSFER_RELAY_ON", "Registered with the relay")
                                              : Theme.tr("IDS_TRANSFER_RELAY_OFF", "Not registered with the relay")
                    }
                }
                VdTextButton {
                    objectName: "phoneReconnect"
                    text: Theme.tr("IDS_TRANSFER_RECONNECT", "Reconnect")
                    onClicked: appInstance.reconnectServer()
                }
                Item { Layout.fillHeight: true }
            }

            // Answering, sending and the transfers.
            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: Theme.px(10)

                RowLayout {
                    spacing: Theme.px(8)
                    DialogLabel {
                        Layout.preferredWidth: Theme.px(120)
                        text: Theme.tr("IDS_TRANSFER_RECEIVE_MODE", "Offers")
                    }
                    ComboBox {
                        objectName: "phoneReceiveMode"
                        Layout.fillWidth: true
                        model: [Theme.tr("IDS_TRANSFER_MODE_AT_ONCE", "Accept at once"),
                                Theme.tr("IDS_TRANSFER_MODE_WITH_FILE", "Accept those that carry a file"),
                                Theme.tr("IDS_TRANSFER_MODE_MOMENT", "Accept after a moment")]
                        currentIndex: appInstance ? Math.max(0, Math.min(2, appInstance.autoReceive)) : 0
                        onActivated: appInstance.autoReceive = index
                    }
                }
                CheckBox {
                    objectName: "phoneAutoOpen"
                    Layout.leftMargin: Theme.px(120)
                    text: Theme.tr("IDS_TRANSFER_AUTO_OPEN", "Open received pictures")
                    checked: appInstance ? appInstance.autoOpen : false
                    onToggled: appInstance.autoOpen = checked
                }

                RowLayout {
                    spacing: Theme.px(8)
                    DialogLabel {
                        Layout.preferredWidth: Theme.px(120)
                        text: Theme.tr("IDS_TRANSFER_TARGET", "Send to account")
                    }
                    ComboBox {
                        id: target
                        objectName: "phoneTarget"
                        Layout.fillWidth: true
                        editable: true
                        model: appInstance ? appInstance.recentTarget : []
                    }
                    VdTextButton {
                        objectName: "phoneSendPicture"
                        primary: true
                        text: Theme.tr("IDS_TRANSFER_SEND_PICTURE", "Send picture…")
                        enabled: target.editText !== ""
                        opacity: enabled ? 1 : 0.5
                        onClicked: {
                            page.sendNotice = ""
                            appInstance.currentTarget = target.editText
                            appInstance.currentSendType = 0
                            if (appInstance.choosePictureToSend())
                                appInstance.sendSelectedFile()
                        }
                    }
                }
                DialogLabel {
                    objectName: "phoneSendNotice"
                    visible: text !== ""
                    colorKey: "dialogText"
                    text: page.sendNotice
                }

                DialogLabel { text: Theme.tr("IDS_TRANSFER_LIST", "Transfers") }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    color: Theme.color("whiteBg")
                    border.color: Theme.color("dialogBd")
                    radius: Theme.px(4)

                    DialogLabel {
                        anchors.centerIn: parent
                        visible: transfers.count === 0
                        colorKey: "dialogText"
                        text: Theme.tr("IDS_TRANSFER_NONE", "No transfers yet")
                    }
                    ListView {
                        id: transfers
                        objectName: "phoneTransferList"
                        anchors.fill: parent
                        anchors.margins: Theme.px(6)
                        clip: true
                        spacing: Theme.px(4)
                        model: typeof transferListModel !== "undefined" ? transferListModel : null
                        delegate: Rectangle {
                            objectName: "phoneTransfer" + index
                            width: transfers.width
                            height: Theme.px(44)
                            radius: Theme.px(4)
                            color: Theme.color("dialogBg")

                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: Theme.px(10)
                                anchors.rightMargin: Theme.px(10)
                                spacing: Theme.px(10)
                                DialogLabel {
                                    text: model.asreceiver ? "↓" : "↑"
                                    sizeKey: "font16"
                                }
                                DialogLabel {
                                    objectName: "phoneTransferFile" + index
                                    Layout.fillWidth: true
                                    text: model.filename
                                }
                                DialogLabel {
                                    Layout.preferredWidth: Theme.px(110)
                                    colorKey: "dialogText"
                                    text: (model.asreceiver ? Theme.tr("IDS_TRANSFER_FROM", "from ")
                                                            : Theme.tr("IDS_TRANSFER_TO", "to ")) + model.peername
                                }
                                DialogLabel {
                                    objectName: "phoneTransferState" + index
                                    Layout.preferredWidth: Theme.px(120)
                                    text: page.stateText(model.status, model.result, model.asreceiver)
                                }
                                DialogLabel {
                                    objectName: "phoneTransferPercent" + index
                                    Layout.preferredWidth: Theme.px(44)
                                    horizontalAlignment: Text.AlignRight
                                    text: model.percent
                                }
                                VdTextButton {
                                    objectName: "phoneTransferAccept" + index
                                    visible: model.asreceiver && model.status === 0
                                    text: Theme.tr("IDS_TRANSFER_ACCEPT", "Accept")
                                    onClicked: appInstance.acceptFile(model.guid, model.peername, true,
                                                                      model.sendtype === 1, model.filename,
                                                                      model.fileurl)
                                }
                                VdTextButton {
                                    objectName: "phoneTransferRefuse" + index
                                    visible: model.asreceiver && model.status === 0
                                    text: Theme.tr("IDS_TRANSFER_REFUSE", "Refuse")
                                    onClicked: appInstance.acceptFile(model.guid, model.peername, false,
                                                                      model.sendtype === 1, model.filename,
                                                                      model.fileurl)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
