import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// The selected sound's settings: how it starts, play, volume and mute, the fades, repeat,
// background sound over a page range, hiding while playing, its length, and Cut….
Flickable {
    id: soundPanel
    objectName: "soundPanel"
    contentHeight: column.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    readonly property var sound: soundController

    component Caption: VdLabel {
        width: Theme.px(112)
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        sizeKey: "font12"
    }

    // A fade length as text with a step down and a step up.
    component FadeRow: Row {
        id: fade
        property string label: ""
        property string value: ""
        property bool start: true
        signal committed(string text)
        spacing: Theme.px(4)
        Caption { text: fade.label }
        VdIconButton {
            objectName: fade.objectName + "Less"
            iconName: "list-remove"
            iconSize: Theme.px(14)
            implicitWidth: Theme.px(28)
            onClicked: soundPanel.sound.doFade(fade.start, false)
        }
        TextField {
            objectName: fade.objectName + "Text"
            width: Theme.px(80)
            selectByMouse: true
            text: fade.value
            onEditingFinished: {
                fade.committed(text)
                text = Qt.binding(function() { return fade.value })
            }
        }
        VdIconButton {
            objectName: fade.objectName + "More"
            iconName: "list-add"
            iconSize: Theme.px(14)
            implicitWidth: Theme.px(28)
            onClicked: soundPanel.sound.doFade(fade.start, true)
        }
    }

    Column {
        id: column
        width: soundPanel.width
        spacing: Theme.px(10)
        enabled: soundPanel.sound !== null

        VdLabel {
            colorKey: "rightToolBarTitleColor"
            sizeKey: "font13"
            text: Theme.tr("IDS_SOUND_TITLE", "Sound") + (soundPanel.sound && soundPanel.sound.metaData !== ""
                                                               ? ": " + soundPanel.sound.metaData : "")
        }
        Row {
            Caption { text: Theme.tr("IDS_SOUND_LENGTH", "Length") }
            VdLabel {
                objectName: "soundLength"
                sizeKey: "font12"
                text: soundPanel.sound ? soundPanel.sound.duration : ""
            }
        }
        Row {
            Caption { text: Theme.tr("IDS_SOUND_START", "Start") }
            ComboBox {
                objectName: "soundStartCondition"
                width: Theme.px(170)
                model: [Theme.tr("IDS_SOUND_START_CLICK", "On click"), Theme.tr("IDS_SOUND_START_PAGE", "With the page")]
                currentIndex: soundPanel.sound ? Math.max(0, Math.min(1, soundPanel.sound.startCondition)) : 0
                onActivated: soundPanel.sound.startCondition = index
            }
        }
        Row {
            spacing: Theme.px(6)
            VdIconButton {
                objectName: "soundPlay"
                iconName: soundPanel.sound && soundPanel.sound.isPlaying ? "media-playback-pause" : "media-playback-start"
                text: Theme.tr("IDS_SOUND_PLAY", "Play")
                checked: soundPanel.sound && soundPanel.sound.isPlaying
                onClicked: soundPanel.sound.isPlaying = !soundPanel.sound.isPlaying
            }
            VdLabel {
                anchors.verticalCenter: parent.verticalCenter
                sizeKey: "font12"
                text: soundPanel.sound ? soundPanel.sound.current + " / " + soundPanel.sound.duration : ""
            }
        }
        Row {
            spacing: Theme.px(4)
            Caption { text: Theme.tr("IDS_SOUND_VOLUME", "Volume") }
            Slider {
                objectName: "soundVolume"
                width: Theme.px(130)
                from: 0
                to: 100
                stepSize: 1
                value: soundPanel.sound ? soundPanel.sound.volume : 0
                onMoved: soundPanel.sound.volume = Math.round(value)
            }
            VdLabel {
                objectName: "soundVolumeText"
                anchors.verticalCenter: parent.verticalCenter
                sizeKey: "font12"
                text: soundPanel.sound ? soundPanel.sound.volume : ""
            }
            VdIconButton {
                objectName: "soundMute"
                iconName: soundPanel.sound && soundPanel.sound.muted ? "audio-volume-muted" : "audio-volume-high"
                iconSize: Theme.px(16)
                implicitWidth: Theme.px(30)
                checked: soundPanel.sound && soundPanel.sound.muted
                tip: Theme.tr("IDS_SOUND_MUTE", "Mute")
                onClicked: soundPanel.sound.muted = !soundPanel.sound.muted
            }
        }
        FadeRow {
            objectName: "soundFadeIn"
            label: Theme.tr("IDS_SOUND_FADE_IN", "Fade in")
            start: true
            value: soundPanel.sound ? soundPanel.sound.fadeIn : ""
            onCommitted: soundPanel.sound.fadeIn = text
        }
        FadeRow {
            objectName: "soundFadeOut"
            label: Theme.tr("IDS_SOUND_FADE_OUT", "Fade out")
            start: false
            value: soundPanel.sound ? soundPanel.sound.fadeOut : ""
            onCommitted: soundPanel.sound.fadeOut = text
        }
        CheckBox {
            objectName: "soundRepeat"
            palette.windowText: Theme.color("mainText")
            text: Theme.tr("IDS_SOUND_REPEAT", "Repeat")
            checked: soundPanel.sound && soundPanel.sound.repeat
            onToggled: soundPanel.sound.repeat = checked
        }
        CheckBox {
            objectName: "soundHideWhenPlay"
            palette.windowText: Theme.color("mainText")
            text: Theme.tr("IDS_SOUND_HIDE", "Hide while playing")
            checked: soundPanel.sound && soundPanel.sound.hideWhenPlay
            onToggled: soundPanel.sound.hideWhenPlay = checked
        }
        CheckBox {
            id: background
            objectName: "soundBackground"
            palette.windowText: Theme.color("mainText")
            text: Theme.tr("IDS_SOUND_BACKGROUND", "Background sound")
            checked: soundPanel.sound && soundPanel.sound.backgroundSound
            onToggled: soundPanel.sound.backgroundSound = checked
        }
        Row {
            enabled: !background.checked
            opacity: enabled ? 1 : 0.45
            Caption { text: Theme.tr("IDS_SOUND_PAGES", "Plays over pages") }
            SpinBox {
                objectName: "soundPageRange"
                from: 1
                to: soundPanel.sound ? Math.max(1, soundPanel.sound.maxPage) : 1
                value: soundPanel.sound ? Math.max(1, soundPanel.sound.playRange) : 1
                onValueModified: soundPanel.sound.playRange = value
            }
        }
        VdTextButton {
            objectName: "soundCut"
            text: Theme.tr("IDS_SOUND_CUT", "Cut…")
            onClicked: soundPanel.sound.soundCutting()
        }
    }
}
