import QtQuick 2.15

// The login page by account and password.
VdLoginPage {
    pageName: "VdLoginDlgPC.qml"
}
