import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// The custom stylize dialog: a preset style or a picture of the user's own, with the style
// and colour strengths, previewed on the canvas.
VdEffectDialogFrame {
    id: page
    objectName: "customStylizePage"
    panelName: "customStylize"
    readonly property int customEntry: 9
    property string stylePath: ""
    title: Theme.tr("IDS_DIALOG_EFFECT_SETTING", "effect")

    function send(action) {
        appMainWindow.doImageStylize(styles.currentIndex, true, page.stylePath, Math.round(mixed.value),
                                     Math.round(colour.value), action)
    }
    function takePath(path) {
        if (path === "")
            return
        page.stylePath = path
        send("preview")
    }
    function browse() { takePath(appMainWindow.getOpenFileForAddName()) }
    function finish(action) {
        send(action)
        appMainWindow.closeDialog("")
    }

    onAccepted: finish("confirm")
    onRejected: finish("cancel")

    // Slider releases inside this pause make one preview.
    Timer {
        id: settle
        interval: 10
        onTriggered: page.send("preview")
    }
    Connections {
        target: appMainWindow
        function onNotifyPickedCustomStylizePicturePath(filePath, sceneType) {
            if (sceneType === "picStylize")
                page.takePath(filePath)
        }
    }

    Column {
        width: parent.width
        spacing: Theme.px(6)
        VdLabel {
            text: Theme.tr("IDS_LLABEL_STYLIZE_TEMPLATES", "The template")
            sizeKey: "font12"
            colorKey: "dialogTitle"
        }
        ComboBox {
            id: styles
            objectName: "customStylizeStyles"
            width: parent.width
            model: appMainWindow.iconModelList
            textRole: "label"
            onActivated: {
                // On this desktop the picture picker is the file dialog.
                if (index === page.customEntry)
                    page.browse()
                else
                    page.send("preview")
            }
        }
        Row {
            visible: styles.currentIndex === page.customEntry
            width: parent.width
            spacing: Theme.px(6)
            VdLabel {
                id: pathCaption
                anchors.verticalCenter: parent.verticalCenter
                text: Theme.tr("IDS_LLABEL_STYLIZE_FILE_PATH", "Template file")
                sizeKey: "font12"
                colorKey: "dialogTitle"
            }
            VdLabel {
                objectName: "customStylizePath"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - pathCaption.width - browseButton.width - 2 * parent.spacing
                elide: Text.ElideMiddle
                text: page.stylePath
                sizeKey: "font12"
                colorKey: "dialogText"
            }
            VdTextButton {
                id: browseButton
                objectName: "customStylizeBrowse"
                text: Theme.tr("IDS_EDIT_BROWSE", "browse")
                onClicked: page.browse()
            }
        }
        VdEffectSlider {
            id: mixed
            objectName: "customStylizeMixed"
            width: parent.width
            label: Theme.tr("IDS_LLABEL_STYLIZE_MIXED_DEGREE", "mixed degree")
            from: 0; to: 100; value: 100
            onReleased: if (!settle.running) settle.start()
        }
        VdEffectSlider {
            id: colour
            objectName: "customStylizeColour"
            width: parent.width
            label: Theme.tr("IDS_LLABEL_STYLIZE_COLOR_DEGREE", "degree color")
            from: 0; to: 100; value: 0
            onReleased: if (!settle.running) settle.start()
        }
        Image {
            objectName: "customStylizePicture"
            width: parent.width
            height: Theme.px(160)
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            source: {
                if (styles.currentIndex === page.customEntry)
                    return page.stylePath !== "" ? appMainWindow.toFileUrl(page.stylePath) : ""
                var entry = appMainWindow.iconModelList[styles.currentIndex]
                return entry ? entry.icon : ""
            }
        }
    }
}
