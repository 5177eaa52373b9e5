import QtQuick 2.15

// The login page by account and password, or through WeChat.
VdLoginPage {
    pageName: "VdLoginDlgNew.qml"
    weChatEntry: true
}
