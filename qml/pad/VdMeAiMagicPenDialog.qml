import QtQuick 2.15
import QtQuick.Controls 2.15
import "../theme"
import ".."

// The AI magic pen on the desktop: paint over the picture, then erase the painted area or
// repaint it from a prompt.
Rectangle {
    id: page
    // Escape closes, as the close button does.
    focus: true
    Keys.onEscapePressed: page.close()
    objectName: "aiMagicPenDialog"
    readonly property string pageName: "./pad/VdMeAiMagicPenDialog.qml"
    readonly property int eliminationType: 9
    readonly property int substitutionType: 2
    property string opType: "elimination"
    readonly property bool substitution: opType === "substitution"

    implicitWidth: Theme.px(320)
    implicitHeight: column.implicitHeight + Theme.px(24)
    color: Theme.color("dialogBg")
    border.color: Theme.color("dialogBd")
    radius: Theme.px(6)

    function close() {
        appMainWindow.closeAiMagicPen("", true)
    }

    function submit() {
        appMainWindow.doAiMagicPenEffect({
            "prompt": page.substitution ? prompt.text : "",
            "handletype": page.substitution ? page.substitutionType : page.eliminationType
        })
    }

    Connections {
        target: appMainWindow
        function onNotifyAIOpTypeChanged(type) {
            if (type !== "")
                page.opType = type
        }
    }

    Component.onCompleted: penWidth.value = padController.getAIMagicPenWidth()

    Column {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(12) }
        spacing: Theme.px(10)

        Item {
            width: parent.width
            height: Theme.px(24)
            VdLabel {
                anchors.verticalCenter: parent.verticalCenter
                text: Theme.tr("IDS_TOOL_AI_MAGIC_PEN", "AI magic pen")
                colorKey: "dialogTitle"
                sizeKey: "font14"
            }
            VdIconButton {
                objectName: "aiMagicPenClose"
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                iconName: "window-close"
                iconSize: Theme.px(16)
                onClicked: page.close()
            }
        }

        Row {
            spacing: Theme.px(8)
            VdTextButton {
                objectName: "aiMagicPenElimination"
                text: Theme.tr("IDS_AIMAGICPEN_ELIMINATION", "Eliminate")
                primary: !page.substitution
                onClicked: page.opType = "elimination"
            }
            VdTextButton {
                objectName: "aiMagicPenSubstitution"
                text: Theme.tr("IDS_AIMAGICPEN_SUBSTITUTION", "Substitute")
                primary: page.substitution
                onClicked: page.opType = "substitution"
            }
        }

        // Only substitution reads a prompt; the field stays in place so nothing jumps.
        Rectangle {
            enabled: page.substitution
            opacity: enabled ? 1.0 : 0.5
            width: parent.width
            height: Theme.px(64)
            radius: Theme.px(4)
            color: Theme.color("inputDlgInputBgColor")
            border.width: 1
            border.color: Theme.color("inputBorderColor")
            TextArea {
                id: prompt
                objectName: "aiMagicPenPrompt"
                anchors.fill: parent
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                color: Theme.color("dialogText")
                font.pixelSize: Theme.font("font12")
                placeholderText: Theme.tr("IDS_AIMAGICPEN_PROMPT", "Describe what to paint here")
            }
        }

        VdToolSlider {
            id: penWidth
            sliderName: "aiMagicPenWidth"
            textColorKey: "dialogText"
            label: Theme.tr("IDS_AIMAGICPEN_WIDTH", "Width")
            sliderWidth: Theme.px(180)
            valueWidth: Theme.px(32)
            from: 1
            to: 800
            stepSize: 1
            value: 50
            onMoved: {
                padController.setAIMagicPenWidth(Math.round(value))
                appMainWindow.changeAiMagicPenCursor()
            }
        }

        Row {
            spacing: Theme.px(8)
            anchors.right: parent.right
            VdTextButton {
                objectName: "aiMagicPenClear"
                text: Theme.tr("IDS_BTN_CLEAR", "Clear")
                onClicked: padController.clearMaskObjectsForAIMagicPen()
            }
            VdTextButton {
                objectName: "aiMagicPenSubmit"
                primary: true
                enabled: !page.substitution || prompt.text.trim() !== ""
                text: Theme.tr("IDS_BTN_SUBMIT", "Submit")
                onClicked: page.submit()
            }
        }
    }
}
