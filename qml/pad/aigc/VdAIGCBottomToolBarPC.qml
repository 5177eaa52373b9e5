import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import "../../theme"

// Live generation from the canvas: the prompt, the style, how far the picture may move
// away from the canvas, fine mode and enhancement, and the button that generates (manual
// mode) or pauses and continues (auto mode).
Rectangle {
    id: bar
    objectName: "aigcBottomToolBar"
    readonly property string pageName: "./pad/aigc/VdAIGCBottomToolBarPC.qml"
    readonly property int tipMs: 2500
    readonly property var scheduler: typeof padAITaskScheduler !== "undefined" ? padAITaskScheduler : null
    readonly property var setting: typeof padAITaskSchedulerSetting !== "undefined" ? padAITaskSchedulerSetting : null
    property bool generating: false
    property bool paused: scheduler ? scheduler.isAutoModePaused() : false
    property bool manual: scheduler ? scheduler.isInManualMode() : true
    property string styleEName: setting ? setting.currentAIGCStyleEName() : ""
    property string tip: ""
    // The pictures of chosen styles, fetched when chosen: style address to local file.
    property var stylePictures: ({})
    readonly property var voice: typeof voiceToTextController !== "undefined" ? voiceToTextController : null
    readonly property string speechPage: "./pad/aigc/VdAIGCSpeechRecognitionDialog.qml"
    // Asked once the bar is in a window, not at start-up: the question wakes the sound system.
    property bool audioInput: false
    property bool audioInputAsked: false
    readonly property bool inWindow: Window.window !== null
    onInWindowChanged: askAudioInput()
    Component.onCompleted: askAudioInput()

    color: Theme.color("bottomToolBarBackgroundColor")
    radius: Theme.px(8)

    function pageAndPromptEmpty() {
        return padController.isEmptyCurrentFocusEditingPage() && promptField.text === ""
    }
    function fine() { return setting && setting.fineModeEnabled }
    function refreshState() {
        bar.manual = scheduler.isInManualMode()
        bar.paused = scheduler.isAutoModePaused()
        bar.styleEName = setting.currentAIGCStyleEName()
        denoisingSlider.value = setting.getDenoising()
    }
    function showTip(text) {
        bar.tip = text
        tipTimer.restart()
    }
    // A parameter changed: a fresh preview, or one waiting for the resume.
    function parameterChanged() {
        if (!scheduler)
            return
        if (scheduler.isInAutoMode() && scheduler.isAutoModePaused())
            scheduler.setNeedImmediateAddTaskAfterAutoModeResume(true)
        else if (scheduler.isAutoModeObservingCanvas())
            scheduler.notifyAddTaskForTimeIntervalUpdate()
    }
    function askAudioInput() {
        if (bar.audioInputAsked || !bar.inWindow || typeof appMainWindow === "undefined")
            return
        bar.audioInputAsked = true
        bar.audioInput = appMainWindow.checkAudioInputAvailable(false)
    }
    function addSpokenText(text) {
        promptField.text = promptField.text === "" ? text : promptField.text + "\uff0c" + text
    }
    function closeSpeechDialog() {
        appMainWindow.closeDialog(bar.speechPage)
    }
    function generateOrToggle() {
        if (!scheduler)
            return
        if (scheduler.isInAutoMode() && scheduler.isAutoModeObservingCanvas())
            scheduler.pauseScheduler()
        else
            scheduler.notifyAddTaskForUserAction()
    }

    Connections {
        target: bar.scheduler
        function onNotifyAddTaskForTimeIntervalUpdate() {
            if (!scheduler.isActive() || scheduler.isAutoModePaused() || bar.pageAndPromptEmpty())
                return
            scheduler.addTask(bar.fine() ? 4 : 1, promptField.text, bar.styleEName, setting.getDenoising())
        }
        function onNotifyAddTaskForUserAction() {
            if (bar.pageAndPromptEmpty()) {
                scheduler.notifyRelinquishAddTaskForUserAction()
                bar.showTip(Theme.tr("IDS_AIGC_EMPTY_TIPS", "Create and add descriptions to the canvas to generate"))
                return
            }
            if (scheduler.isInManualMode()) {
                scheduler.addTask(bar.fine() ? 4 : 0, promptField.text, bar.styleEName, setting.getDenoising())
            } else {
                scheduler.addTask(bar.fine() ? 4 : 1, promptField.text, bar.styleEName, setting.getDenoising())
                if (scheduler.isAutoModePaused())
                    scheduler.resumeScheduler()
            }
        }
        function onNotifyBeginAIGeneratingContent() { bar.generating = true }
        function onNotifyEndAIGeneratingContent() { bar.generating = false }
        function onNotifyAutoModePaused() { bar.paused = true }
        function onNotifyAutoModeResume() { bar.paused = false }
        function onNotifySchedulerStarted() { bar.refreshState() }
    }
    Connections {
        target: bar.setting
        function onNotifySettingLoadFinished() { bar.refreshState() }
    }
    Connections {
        target: padController
        function onAigcModeChanged() {
            bar.scheduler.restartScheduler()
            bar.refreshState()
        }
        function onNotifyXfRecognizerResult(result) { bar.addSpokenText(result) }
        function onNotifyReplyGetRemoteImage(bSuccess, strUrl, strFilePath) {
            if (!bSuccess || strFilePath === "")
                return
            var pictures = Object.assign({}, bar.stylePictures)
            pictures[strUrl] = strFilePath.indexOf("file:") === 0 ? strFilePath : appMainWindow.toFileUrl(strFilePath)
            bar.stylePictures = pictures
        }
        function onNotifyXfRecognizerEnd() {
            bar.closeSpeechDialog()
            if (bar.scheduler && bar.scheduler.isInAutoMode() && bar.scheduler.isAutoModeObservingCanvas())
                bar.scheduler.notifyAddTaskForTimeIntervalUpdate()
        }
    }
    Timer {
        id: tipTimer
        interval: bar.tipMs
        onTriggered: bar.tip = ""
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Theme.px(12)
        anchors.rightMargin: Theme.px(12)
        spacing: Theme.px(8)

        TextField {
            id: promptField
            objectName: "aigcPrompt"
            Layout.preferredWidth: Theme.px(200)
            Layout.preferredHeight: Theme.px(40)
            selectByMouse: true
            placeholderText: Theme.tr("IDS_AIGC_PROMPT_HINT", "Describe the picture")
            font.pixelSize: Theme.font("font13")
            color: Theme.color("mainText")
            background: Rectangle {
                color: Theme.color("bottomToolBartxtBackgroundColor")
                border.color: Theme.color("inputBorderColor")
                radius: Theme.px(4)
            }
            // Room for the speech button at the right end.
            rightPadding: speechButton.visible ? speechButton.width + Theme.px(4) : Theme.px(6)
            onTextEdited: if (bar.scheduler) bar.scheduler.onUndoRedoStatusChanged(-1)

            // Held to dictate into the prompt; dragged off by its size, the release cancels.
            VdIconButton {
                id: speechButton
                objectName: "aigcSpeech"
                visible: bar.audioInput
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: Theme.px(34)
                implicitHeight: Theme.px(34)
                iconName: "audio-input-microphone"
                tip: Theme.tr("IDS_SPEECH_INPUT_LONG_PRESSED", "Speech Input")
                checked: listening
                property bool listening: false
                property bool cancelMode: false
                property point pressPoint
                function finish() {
                    if (!listening)
                        return
                    listening = false
                    if (cancelMode)
                        bar.voice.cancelXfRecognizerListening()
                    else
                        bar.voice.stopXfRecognizerListening()
                    bar.closeSpeechDialog()
                }
                onPressedAt: {
                    listening = false
                    cancelMode = false
                    if (!bar.voice || !appMainWindow.checkAudioInputAvailable(true) || !bar.voice.startXfRecognizerListening())
                        return
                    listening = true
                    pressPoint = Qt.point(x, y)
                    var size = appMainWindow.getMainWindowSize()
                    appMainWindow.showDialog(bar.speechPage, "", false, 0, 0, size.width, size.height, true)
                    appMainWindow.stackUnderDialog(bar.speechPage, bar.pageName)
                    appMainWindow.doUpdateSpeechStatus(false)
                }
                onMovedTo: {
                    if (!listening)
                        return
                    var away = Math.abs(x - pressPoint.x) >= width || Math.abs(y - pressPoint.y) >= height
                    if (away !== cancelMode) {
                        cancelMode = away
                        appMainWindow.doUpdateSpeechStatus(away)
                    }
                }
                onReleased: finish()
                onCanceled: finish()
            }
        }

        ListView {
            id: styleList
            objectName: "aigcStyleList"
            Layout.preferredWidth: Theme.px(170)
            Layout.preferredHeight: Theme.px(40)
            orientation: ListView.Horizontal
            spacing: Theme.px(4)
            clip: true
            readonly property var source: bar.fine() ? (typeof AIGCStyleModelFlux !== "undefined" ? AIGCStyleModelFlux : null)
                                                     : (typeof AIGCStyleModelTurbo !== "undefined" ? AIGCStyleModelTurbo : null)
            property int revision: 0
            Connections {
                target: styleList.source
                function onRowsInserted() { styleList.revision++ }
                function onModelReset() { styleList.revision++ }
            }
            // Every category's styles in one row of chips.
            model: {
                var styles = []
                void revision
                if (!source)
                    return styles
                for (var i = 0; i < source.length(); ++i) {
                    var row = source.get(i)
                    var list = row.list || []
                    for (var j = 0; j < list.length; ++j)
                        styles.push({"name": list[j].name || list[j].ename, "ename": list[j].ename,
                                     "url": list[j].url || list[j].ename, "type": row.type || "style"})
                }
                return styles
            }
            delegate: Rectangle {
                objectName: "aigcStyle_" + modelData.ename
                width: Theme.px(72)
                height: styleList.height
                radius: Theme.px(4)
                color: bar.styleEName === modelData.ename ? Theme.color("primarySelectedColor")
                                                         : Theme.color("bottomToolBarstyleBackgroundColor")
                Image {
                    objectName: "aigcStylePicture"
                    anchors.fill: parent
                    anchors.margins: Theme.px(2)
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    opacity: 0.6
                    source: bar.stylePictures[modelData.url] || ""
                }
                VdLabel {
                    anchors.centerIn: parent
                    width: parent.width - Theme.px(6)
                    horizontalAlignment: Text.AlignHCenter
                    sizeKey: "font12"
                    text: modelData.name
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        padController.setAIGCSelectedStyle(modelData.name, modelData.ename, modelData.url,
                                                           modelData.type, true)
                        bar.styleEName = bar.setting.currentAIGCStyleEName()
                        bar.parameterChanged()
                    }
                }
            }
            VdLabel {
                anchors.centerIn: parent
                visible: styleList.count === 0
                sizeKey: "font12"
                colorKey: "bottomToolBarFontColor"
                text: Theme.tr("IDS_AIGC_NO_STYLES", "No styles")
            }
        }

        ColumnLayout {
            spacing: 0
            VdLabel {
                sizeKey: "font12"
                colorKey: "bottomToolBarFontColor"
                text: Theme.tr("IDS_AIGC_DENOISING", "Change") + " " + Math.round(denoisingSlider.value)
            }
            Slider {
                id: denoisingSlider
                objectName: "aigcDenoising"
                Layout.preferredWidth: Theme.px(100)
                from: 1
                to: 100
                stepSize: 1
                value: bar.setting ? bar.setting.getDenoising() : 50
                onMoved: {
                    bar.setting.setDenoising(value)
                    bar.parameterChanged()
                }
            }
        }

        Switch {
            objectName: "aigcFineMode"
            text: Theme.tr("IDS_AIGC_FINE_MODE", "Fine")
            font.pixelSize: Theme.font("font12")
            palette.windowText: Theme.color("bottomToolBarFontColor")
            checked: bar.setting ? bar.setting.fineModeEnabled : false
            onToggled: {
                bar.setting.setFineModeEnabled(checked)
                bar.parameterChanged()
            }
        }
        Switch {
            objectName: "aigcDsEnhance"
            text: Theme.tr("IDS_AIGC_ENHANCE", "Enhance")
            font.pixelSize: Theme.font("font12")
            palette.windowText: Theme.color("bottomToolBarFontColor")
            checked: bar.setting ? bar.setting.dsEnhanceEnabled : false
            onToggled: {
                bar.setting.setDsEnhanceEnable(checked)
                bar.parameterChanged()
            }
        }

        Item { Layout.fillWidth: true }

        VdLabel {
            objectName: "aigcTip"
            visible: bar.tip !== ""
            Layout.maximumWidth: Theme.px(160)
            sizeKey: "font12"
            colorKey: "bottomToolBarFontColor"
            text: bar.tip
        }

        VdTextButton {
            objectName: "aigcGenerate"
            primary: true
            enabled: !(bar.manual && bar.generating)
            opacity: enabled ? 1 : 0.6
            text: bar.manual ? (bar.generating ? Theme.tr("IDS_AIGC_GENERATING", "Generating…")
                                               : Theme.tr("IDS_AIGC_GENERATE", "Generate"))
                             : (bar.paused ? Theme.tr("IDS_AIGC_CONTINUE", "Continue")
                                           : Theme.tr("IDS_AIGC_PAUSE", "Pause"))
            onClicked: bar.generateOrToggle()
        }
        VdIconButton {
            objectName: "aigcSettings"
            iconName: "configure"
            tip: Theme.tr("IDS_AIGC_SETTINGS", "Generation settings")
            onClicked: {
                var w = Theme.px(420), h = Theme.px(420)
                var size = appMainWindow.getMainWindowSize()
                appMainWindow.showDialog("./pad/aigc/VdAIGCSettingDialog.qml", "", true,
                                         (size.width - w) / 2, (size.height - h) / 2, w, h, true)
            }
        }
        VdIconButton {
            objectName: "aigcHistory"
            iconName: "view-list-icons"
            tip: Theme.tr("IDS_AIGC_HISTORY", "Generated pictures")
            onClicked: {
                var size = appMainWindow.getMainWindowSize()
                var w = Theme.px(1002), h = Theme.px(220)
                appMainWindow.showDialog("./pad/aigc/VdAIGCPreviewListDialog.qml", "", false,
                                         Theme.px(355), size.height - Theme.px(90) - h - Theme.px(8), w, h, true)
            }
        }
    }
}
