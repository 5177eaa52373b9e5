import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"
import "theme/PageString.js" as PageString

// Asked on open when the file has no profile: leave it without (0), give it the working
// space (1) or a listed profile (3).
Rectangle {
    id: page
    objectName: "colorSpaceMissing"
    readonly property string pageName: "VdColorSpaceMissing.qml"
    readonly property var control: typeof colorspaceController !== "undefined" ? colorspaceController : null
    property string fileName: ""
    property string colorMode: ""
    property string dstIccName: ""
    property int choice: 0
    color: Theme.color("primaryDialogMaskBgColor")

    function show(pageData) {
        if (!PageString.isFor(pageData, pageName))
            return
        fileName = PageString.value(pageData, "fileName")
        colorMode = PageString.value(pageData, "colorMode")
        dstIccName = PageString.value(pageData, "dstIccName")
        if (!control)
            return
        var preselected = control.getDialodDefaltButtonMode(colorMode, "missing")
        choice = preselected === 1 || preselected === 3 ? preselected : 0
        control.getColorspaceModel(colorMode, pageName)
        profiles.model = control.getColorspaceNameList(colorMode)
        profiles.currentIndex = Math.max(0, control.getModelCurrentIndex(colorMode))
    }
    function finish(accepted) {
        if (accepted && control)
            control.setMissingValue(choice, choice === 3 ? profiles.currentText : "")
        appMainWindow.closeDialog(pageName, { "modal_result": accepted ? "confirm" : "cancel" })
    }

    Connections {
        target: appMainWindow
        function onSettingPageChanged(pageData) { page.show(pageData) }
    }

    focus: true
    Keys.onReturnPressed: finish(true)
    Keys.onEscapePressed: finish(false)
    MouseArea { anchors.fill: parent }

    Rectangle {
        anchors.centerIn: parent
        width: Theme.px(520)
        height: content.implicitHeight + Theme.px(40)
        radius: Theme.px(6)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")

        Column {
            id: content
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(20) }
            spacing: Theme.px(10)

            VdLabel {
                text: Theme.tr("IDS_COLORSPACE_MISSING_TITLE", "Missing profile")
                sizeKey: "font16"
                colorKey: "dialogTitle"
                font.bold: true
            }
            VdLabel {
                objectName: "missingFileName"
                width: content.width
                colorKey: "dialogText"
                text: Theme.tr("IDS_COLORSPACE_FILE", "File:") + " " + page.fileName + " (" + page.colorMode + ")"
            }
            RadioButton {
                objectName: "missingChoice0"
                text: Theme.tr("IDS_COLORSPACE_LEAVE", "Leave without a profile")
                font.pixelSize: Theme.font("font14")
                checked: page.choice === 0
                onClicked: page.choice = 0
            }
            RadioButton {
                objectName: "missingChoice1"
                text: Theme.tr("IDS_COLORSPACE_ASSIGN_WORKING", "Assign the working space:") + " " + page.dstIccName
                font.pixelSize: Theme.font("font14")
                checked: page.choice === 1
                onClicked: page.choice = 1
            }
            Row {
                spacing: Theme.px(8)
                RadioButton {
                    objectName: "missingChoice3"
                    text: Theme.tr("IDS_COLORSPACE_ASSIGN", "Assign profile:")
                    font.pixelSize: Theme.font("font14")
                    checked: page.choice === 3
                    onClicked: page.choice = 3
                }
                ComboBox {
                    id: profiles
                    objectName: "missingProfiles"
                    width: Theme.px(280)
                    font.pixelSize: Theme.font("font12")
                    onActivated: page.choice = 3
                }
            }
            Row {
                anchors.right: parent.right
                spacing: Theme.px(12)
                VdTextButton {
                    objectName: "missingCancel"
                    text: Theme.tr("IDS_BTN_CANCEL", "Cancel")
                    onClicked: page.finish(false)
                }
                VdTextButton {
                    objectName: "missingConfirm"
                    primary: true
                    text: Theme.tr("IDS_BTN_CONFIRM", "Confirm")
                    onClicked: page.finish(true)
                }
            }
        }
    }
}
