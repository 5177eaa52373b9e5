import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"
import "theme/PageString.js" as PageString

// Asked on open when the file's profile differs from the working space: keep the embedded
// profile (0), use the working space (1) or keep no profile (2).
Rectangle {
    id: page
    objectName: "colorSpaceMismatch"
    readonly property string pageName: "VdColorSpaceMismatch.qml"
    readonly property var control: typeof colorspaceController !== "undefined" ? colorspaceController : null
    property string fileName: ""
    property string colorMode: ""
    property string srcIccName: ""
    property string dstIccName: ""
    property int choice: 0
    color: Theme.color("primaryDialogMaskBgColor")

    function show(pageData) {
        if (!PageString.isFor(pageData, pageName))
            return
        fileName = PageString.value(pageData, "fileName")
        colorMode = PageString.value(pageData, "colorMode")
        srcIccName = PageString.value(pageData, "srcIccName")
        dstIccName = PageString.value(pageData, "dstIccName")
        choice = control ? control.getDialodDefaltButtonMode(colorMode, "mismatch") : 0
    }
    function finish(accepted) {
        if (accepted && control)
            control.setMismatchValue(choice)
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
                text: Theme.tr("IDS_COLORSPACE_MISMATCH_TITLE", "Embedded profile mismatch")
                sizeKey: "font16"
                colorKey: "dialogTitle"
                font.bold: true
            }
            VdLabel {
                objectName: "mismatchFileName"
                width: content.width
                colorKey: "dialogText"
                text: Theme.tr("IDS_COLORSPACE_FILE", "File:") + " " + page.fileName + " (" + page.colorMode + ")"
            }
            VdLabel {
                objectName: "mismatchSource"
                width: content.width
                colorKey: "dialogText"
                text: Theme.tr("IDS_COLORSPACE_EMBEDDED", "Embedded:") + " " + page.srcIccName
            }
            VdLabel {
                objectName: "mismatchWorking"
                width: content.width
                colorKey: "dialogText"
                text: Theme.tr("IDS_COLORSPACE_WORKING", "Working space:") + " " + page.dstIccName
            }
            Repeater {
                model: [Theme.tr("IDS_COLORSPACE_USE_EMBEDDED", "Use the embedded profile"),
                        Theme.tr("IDS_COLORSPACE_USE_WORKING", "Use the working space"),
                        Theme.tr("IDS_COLORSPACE_DISCARD", "Discard the profile")]
                RadioButton {
                    objectName: "mismatchChoice" + index
                    text: modelData
                    font.pixelSize: Theme.font("font14")
                    checked: page.choice === index
                    onClicked: page.choice = index
                }
            }
            Row {
                anchors.right: parent.right
                spacing: Theme.px(12)
                VdTextButton {
                    objectName: "mismatchCancel"
                    text: Theme.tr("IDS_BTN_CANCEL", "Cancel")
                    onClicked: page.finish(false)
                }
                VdTextButton {
                    objectName: "mismatchConfirm"
                    primary: true
                    text: Theme.tr("IDS_BTN_CONFIRM", "Confirm")
                    onClicked: page.finish(true)
                }
            }
        }
    }
}
