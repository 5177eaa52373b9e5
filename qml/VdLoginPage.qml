import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"
import "theme/PageString.js" as PageString

// The login page: account and password, "remember", Log in and Cancel. It closes with
// "confirm" once the login went through and with "cancel" otherwise; a caller that
// opened it with "Wait=YES" waits for that answer. Failures show as the instance's box.
Rectangle {
    id: page
    objectName: "loginPage"
    property string pageName: ""
    // The WeChat entry of the second form of the page.
    property bool weChatEntry: false
    // "resources": opened over the partner dialog, which comes back when this closes.
    property string inputType: ""
    property bool waiting: false
    property bool hadRemembered: false
    property bool passwordKept: true
    color: Theme.color("primaryDialogMaskBgColor")

    readonly property var instance: typeof appInstance !== "undefined" ? appInstance : null

    function fillRemembered() {
        // "bTime" is "y" while the remembered login is still fresh; without a secret store
        // only the account is remembered.
        var remembered = appMainWindow.getUserNamePassword()
        if (!remembered)
            return
        page.passwordKept = remembered.pwdKept !== false
        if (!remembered.name)
            return
        account.text = remembered.name
        if (remembered.bTime === "y")
            password.text = remembered.pwd
        remember.checked = true
        page.hadRemembered = true
    }
    function logIn() {
        if (!instance || account.text === "")
            return
        page.waiting = true
        instance.username = account.text
        instance.password = password.text
        // Unticking "remember" forgets the stored password.
        if (remember.checked || page.hadRemembered)
            appMainWindow.saveUserPassword(account.text, remember.checked ? password.text : "")
        instance.loginUser()
    }
    function finish(confirmed) {
        var comingBack = page.inputType === "resources"
        appMainWindow.closeDialog(pageName, { "modal_result": confirmed ? "confirm" : "cancel" })
        if (comingBack)
            appMainWindow.execOrrerySystem()
    }

    Connections {
        target: appMainWindow
        function onSettingPageChanged(pageData) {
            if (!PageString.isFor(pageData, page.pageName))
                return
            page.inputType = PageString.value(pageData, "inputType")
        }
    }
    Connections {
        target: page.instance
        function onUserLoginedChanged() {
            if (!page.waiting)
                return
            page.waiting = false
            if (!page.instance.userLogined)
                return
            appSetting.setUserLogon(true)
            page.finish(true)
        }
    }

    Component.onCompleted: {
        fillRemembered()
        account.forceActiveFocus()
    }

    focus: true
    Keys.onEscapePressed: finish(false)
    MouseArea { anchors.fill: parent }

    Rectangle {
        objectName: "loginPanel"
        anchors.centerIn: parent
        width: Theme.px(420)
        height: content.implicitHeight + Theme.px(48)
        radius: Theme.px(6)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")

        VdIconButton {
            objectName: "loginClose"
            anchors { right: parent.right; top: parent.top; margins: Theme.px(8) }
            iconName: "dialog-close"
            tip: Theme.tr("IDS_BTN_CLOSE", "Close")
            onClicked: page.finish(false)
        }

        Column {
            id: content
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(24) }
            spacing: Theme.px(14)

            VdLabel {
                text: Theme.tr("IDS_LOGIN_TITLE", "Log in")
                sizeKey: "font16"
                colorKey: "dialogTitle"
                font.bold: true
            }
            TextField {
                id: account
                objectName: "loginAccount"
                width: content.width
                placeholderText: Theme.tr("IDS_LOGIN_ACCOUNT", "Account")
                selectByMouse: true
                font.pixelSize: Theme.font("font14")
                color: Theme.color("dialogText")
                background: Rectangle {
                    color: Theme.color("textInputDialogBgColor")
                    border.color: Theme.color("dialogBd")
                    radius: Theme.px(4)
                }
                KeyNavigation.tab: password
                onAccepted: password.forceActiveFocus()
            }
            TextField {
                id: password
                objectName: "loginPassword"
                width: content.width
                placeholderText: Theme.tr("IDS_LOGIN_PASSWORD", "Password")
                echoMode: TextInput.Password
                selectByMouse: true
                font.pixelSize: Theme.font("font14")
                color: Theme.color("dialogText")
                background: Rectangle {
                    color: Theme.color("textInputDialogBgColor")
                    border.color: Theme.color("dialogBd")
                    radius: Theme.px(4)
                }
                onAccepted: page.logIn()
            }
            CheckBox {
                id: remember
                objectName: "loginRemember"
                text: Theme.tr("IDS_LOGIN_REMEMBER", "Remember me")
                onToggled: if (checked) page.passwordKept = appMainWindow.passwordsKeptOnThisDesktop()
                font.pixelSize: Theme.font("font14")
                contentItem: VdLabel {
                    text: remember.text
                    colorKey: "dialogText"
                    leftPadding: remember.indicator.width + remember.spacing
                }
            }
            VdLabel {
                objectName: "loginRememberNote"
                width: content.width
                visible: remember.checked && !page.passwordKept
                wrapMode: Text.WordWrap
                text: Theme.tr("IDS_LOGIN_REMEMBER_ACCOUNT_ONLY",
                              "No password store answers on this desktop: only the account is remembered, the password is asked for each time.")
                sizeKey: "font12"
                colorKey: "dialogText"
            }
            Row {
                anchors.right: parent.right
                spacing: Theme.px(12)
                VdTextButton {
                    objectName: "loginWeChat"
                    visible: page.weChatEntry
                    text: Theme.tr("IDS_LOGIN_BY_WECHAT", "WeChat")
                    onClicked: appMainWindow.showWeChatLogin()
                }
                VdTextButton {
                    objectName: "loginCancel"
                    text: Theme.tr("IDS_BTN_CANCEL", "Cancel")
                    onClicked: page.finish(false)
                }
                VdTextButton {
                    objectName: "loginConfirm"
                    primary: true
                    enabled: account.text !== "" && !page.waiting
                    opacity: enabled ? 1.0 : 0.5
                    text: Theme.tr("IDS_LOGIN_CONFIRM", "Log in")
                    onClicked: page.logIn()
                }
            }
        }
    }
}
