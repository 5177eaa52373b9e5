import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "theme"

// The parameters of an AI painting request, shared by the text and the picture pages:
// prompt, negative prompt, style, sampler, size, steps, guidance, seed and the number of
// pictures, the service's suggestion ("Random") and Generate.
ColumnLayout {
    id: form
    // 1: text to picture, 2: picture to picture (the kind of the random-parameters notice).
    property int kind: 1
    // objectNames of the fields start with it, so the driver tells the two pages apart.
    property string namePrefix: "aiTxt"
    // The picture page holds Generate back until it has a source.
    property bool ready: true
    property bool generating: false
    property bool askedRandom: false
    property string style: ""
    readonly property bool hasController: typeof AIGCController !== "undefined" && AIGCController !== null
    // Lets the page add to the request (the picture page's source); "cancel" true stops it.
    signal preparing(var request)

    spacing: Theme.px(8)

    function params() {
        return {"prompt": promptField.text, "negative_prompts": negativeField.text, "style": form.style,
                "sampler": samplerBox.currentText, "width": widthBox.value, "height": heightBox.value,
                "steps": stepsBox.value, "guidance_scale": guidanceBox.value, "seed": seedBox.value,
                "generate_number": String(countBox.value)}
    }

    function generate() {
        if (!form.hasController || form.generating)
            return
        var request = form.params()
        form.preparing(request)
        if (request.cancel === true)
            return
        form.generating = true
        if (form.kind === 1)
            AIGCController.doAIGCTxtGenerateImg(request)
        else
            AIGCController.doAIGCImgGenerateImg(request)
    }

    function copySuggestion() {
        promptField.text = AIGCBaseInfo.prompt
        negativeField.text = AIGCBaseInfo.negativePrompts
        if (AIGCBaseInfo.width > 0)
            widthBox.value = AIGCBaseInfo.width
        if (AIGCBaseInfo.height > 0)
            heightBox.value = AIGCBaseInfo.height
        if (AIGCBaseInfo.steps > 0)
            stepsBox.value = AIGCBaseInfo.steps
        guidanceBox.value = AIGCBaseInfo.guidanceScale
        seedBox.value = AIGCBaseInfo.seed
        var sampler = samplerBox.find(AIGCBaseInfo.sampler)
        if (sampler >= 0)
            samplerBox.currentIndex = sampler
        if (AIGCBaseInfo.style !== "")
            form.style = AIGCBaseInfo.style
    }

    Connections {
        target: form.hasController ? AIGCController : null
        function onNotifyGenerateImgStop(progress) { form.generating = false }
        function onAigcRandomNotifiUpParameter(iType) {
            if (iType !== form.kind)
                return
            form.askedRandom = false
            form.copySuggestion()
        }
        function onNotifyMessage(strMessage) {
            if (!form.askedRandom)
                return
            form.askedRandom = false
            appMainWindow.showMessageDialog(Theme.tr("IDS_SETUP_MSG_TITLE", "Message"),
                                            strMessage !== "" ? strMessage
                                                              : Theme.tr("IDS_TEXT_NETWORK_ERROR", "Network error, please try again!"),
                                            "ok", true)
        }
    }

    Component.onCompleted: {
        if (form.hasController && !AIGCController.bStyle)
            AIGCController.doGetAIGCStyleList()
    }

    VdLabel { text: Theme.tr("IDS_LABEL_PROMPT", "Prompt"); colorKey: "rightToolBarTitleColor" }
    TextArea {
        id: promptField
        objectName: form.namePrefix + "Prompt"
        Layout.fillWidth: true
        Layout.preferredHeight: Theme.px(64)
        wrapMode: TextEdit.Wrap
        selectByMouse: true
        placeholderText: Theme.tr("IDS_LABEL_PROMPT_HINT", "Describe the picture")
        font.pixelSize: Theme.font("font13")
        background: Rectangle { color: Theme.color("settingAIGCInputBgColor"); border.color: Theme.color("inputBorderColor"); radius: Theme.px(4) }
        color: Theme.color("mainText")
    }
    VdLabel { text: Theme.tr("IDS_LABEL_NEGATIVE_PROMPT", "Negative prompt"); colorKey: "rightToolBarTitleColor" }
    TextField {
        id: negativeField
        objectName: form.namePrefix + "NegativePrompt"
        Layout.fillWidth: true
        selectByMouse: true
        font.pixelSize: Theme.font("font13")
        color: Theme.color("mainText")
        background: Rectangle { color: Theme.color("settingAIGCInputBgColor"); border.color: Theme.color("inputBorderColor"); radius: Theme.px(4) }
    }

    VdLabel { text: Theme.tr("IDS_LABEL_STYLE", "Style"); colorKey: "rightToolBarTitleColor" }
    VdTextButton {
        objectName: form.namePrefix + "RefreshStyle"
        visible: form.hasController && !AIGCController.bStyle
        text: Theme.tr("IDS_LABEL_REFRESH_STYLE", "refresh style")
        onClicked: AIGCController.doGetAIGCStyleList()
    }
    Flow {
        objectName: form.namePrefix + "Styles"
        Layout.fillWidth: true
        spacing: Theme.px(6)
        visible: form.hasController && AIGCController.bStyle
        Repeater {
            model: typeof AIGCStyleModel !== "undefined" ? AIGCStyleModel : null
            delegate: Repeater {
                model: list
                delegate: Rectangle {
                    width: Theme.px(72)
                    height: Theme.px(28)
                    radius: Theme.px(4)
                    color: form.style === modelData.ename ? Theme.color("primarySelectedColor")
                                                          : Theme.color("btnDefaultNormal")
                    VdLabel {
                        anchors.centerIn: parent
                        width: parent.width - Theme.px(6)
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        sizeKey: "font12"
                        text: modelData.name || modelData.ename || ""
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: form.style = form.style === modelData.ename ? "" : modelData.ename
                    }
                }
            }
        }
    }

    GridLayout {
        Layout.fillWidth: true
        columns: 2
        columnSpacing: Theme.px(8)
        rowSpacing: Theme.px(4)
        // The service names its samplers; until it has, there is nothing to choose.
        VdLabel { text: Theme.tr("IDS_LABEL_SAMPLER", "Sampler"); visible: samplerBox.visible }
        ComboBox {
            id: samplerBox
            objectName: form.namePrefix + "Sampler"
            Layout.fillWidth: true
            visible: count > 0
            model: form.hasController ? AIGCController.aiModeList : []
            font.pixelSize: Theme.font("font13")
        }
        VdLabel { text: Theme.tr("IDS_LABEL_WIDTH", "Width") }
        SpinBox { id: widthBox; objectName: form.namePrefix + "Width"; Layout.fillWidth: true; from: 64; to: 2048; stepSize: 64; value: 512; editable: true }
        VdLabel { text: Theme.tr("IDS_LABEL_HEIGHT", "Height") }
        SpinBox { id: heightBox; objectName: form.namePrefix + "Height"; Layout.fillWidth: true; from: 64; to: 2048; stepSize: 64; value: 512; editable: true }
        VdLabel { text: Theme.tr("IDS_LABEL_STEPS", "Steps") }
        SpinBox { id: stepsBox; objectName: form.namePrefix + "Steps"; Layout.fillWidth: true; from: 1; to: 150; value: 20; editable: true }
        VdLabel { text: Theme.tr("IDS_LABEL_GUIDANCE", "Guidance") }
        SpinBox { id: guidanceBox; objectName: form.namePrefix + "Guidance"; Layout.fillWidth: true; from: 0; to: 30; value: 7; editable: true }
        VdLabel { text: Theme.tr("IDS_LABEL_SEED", "Seed (-1 random)") }
        SpinBox { id: seedBox; objectName: form.namePrefix + "Seed"; Layout.fillWidth: true; from: -1; to: 2147483647; value: -1; editable: true }
        VdLabel { text: Theme.tr("IDS_LABEL_PICTURE_COUNT", "Pictures") }
        SpinBox { id: countBox; objectName: form.namePrefix + "Count"; Layout.fillWidth: true; from: 1; to: 4; value: 1; editable: true }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: Theme.px(8)
        VdTextButton {
            objectName: form.namePrefix + "Random"
            text: Theme.tr("IDS_BTN_RANDOM", "Random")
            onClicked: {
                form.askedRandom = true
                AIGCController.doGetAIGCRandom(form.kind)
            }
        }
        VdTextButton {
            objectName: form.namePrefix + "Generate"
            Layout.fillWidth: true
            primary: true
            enabled: form.hasController && form.ready && !form.generating
            opacity: enabled ? 1.0 : 0.4
            text: form.generating ? Theme.tr("IDS_LABEL_GENERATING", "Generating…") : Theme.tr("IDS_BTN_GENERATE", "Generate")
            onClicked: form.generate()
        }
    }
}
