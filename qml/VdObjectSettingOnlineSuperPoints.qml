import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"
import "theme/PageString.js" as PageString

// Super resolution of the selected picture: the output mode and the magnification. The
// service takes pictures from 32 × 32 to 1920 × 1080 only; others cannot be sent.
VdEffectDialogFrame {
    id: page
    objectName: "onlineSuperPointsPage"
    panelName: "onlineSuperPoints"
    readonly property string pageName: "VdObjectSettingOnlineSuperPoints.qml"
    title: Theme.tr("IDS_SUPER_RESOLUTION", "Super resolution")
    showButtons: false

    property bool refused: false
    property int imageWidth: 0
    property int imageHeight: 0
    property string mode: "base"

    function show(pageString) {
        if (!PageString.isFor(pageString, page.pageName))
            return
        page.refused = PageString.value(pageString, "dealwith") === "true"
        page.imageWidth = parseInt(PageString.value(pageString, "width")) || 0
        page.imageHeight = parseInt(PageString.value(pageString, "height")) || 0
        page.mode = "base"
        times.value = 2
    }
    function close() { appMainWindow.closeDialog(page.pageName, {"modal_result": "cancel"}) }
    function confirm() {
        if (page.refused)
            return
        var params = {"type": "OnlineSuperPoints", "mode": page.mode, "times": Math.round(times.value)}
        appMainWindow.showDialog("VdOnlineCutoutAnimation.qml", "", true, 0, 0, appMainWindow.width,
                                 appMainWindow.height, true)
        appMainWindow.doSpecialEffectsCommonlyUsedTools(0, params)
        appMainWindow.closeDialog(page.pageName, {"modal_result": "confirm"})
    }

    Connections {
        target: appMainWindow
        function onSettingPageChanged(pageString) { page.show(pageString) }
    }
    onAccepted: page.confirm()
    onRejected: page.close()

    Column {
        width: parent.width
        spacing: Theme.px(10)
        VdLabel {
            objectName: "superPointsSize"
            colorKey: "dialogTitle"
            text: Theme.tr("IDS_BTN_TRUESIZE_PAGE", "Original drawing size") + "  "
                  + page.imageWidth + " × " + page.imageHeight + " "
                  + Theme.tr("IDS_LABEL_PIXEL", "pixel")
        }
        VdLabel {
            objectName: "superPointsRefused"
            width: parent.width
            visible: page.refused
            wrapMode: Text.WordWrap
            sizeKey: "font12"
            colorKey: "dialogTitle"
            text: Theme.tr("IDS_SUPER_POINTS_SIZE_LIMIT",
                                          "Super resolution takes pictures from 32 × 32 to 1920 × 1080 pixels.")
        }
        VdLabel {
            colorKey: "dialogTitle"
            sizeKey: "font12"
            text: Theme.tr("IDS_SUPER_POINTS_MODE", "Output")
        }
        Row {
            spacing: Theme.px(8)
            Repeater {
                model: [{"key": "base", "id": "IDS_SUPER_POINTS_BASE", "text": "Base"},
                        {"key": "enhancement", "id": "IDS_SUPER_POINTS_ENHANCEMENT", "text": "Enhancement"}]
                delegate: VdTextButton {
                    objectName: "superPointsMode_" + modelData.key
                    text: Theme.tr(modelData.id, modelData.text)
                    primary: page.mode === modelData.key
                    onClicked: page.mode = modelData.key
                }
            }
        }
        VdEffectSlider {
            id: times
            objectName: "superPointsTimes"
            width: parent.width
            label: Theme.tr("IDS_SUPER_POINTS_TIMES", "Magnification (×)")
            from: 1; to: 4; value: 2
        }
        Row {
            anchors.right: parent.right
            spacing: Theme.px(12)
            VdTextButton {
                objectName: "onlineSuperPointsCancel"
                text: Theme.tr("IDS_BTN_CANCEL", "Cancel")
                onClicked: page.close()
            }
            VdTextButton {
                objectName: "onlineSuperPointsOk"
                primary: true
                enabled: !page.refused
                opacity: enabled ? 1 : 0.4
                text: Theme.tr("IDS_BTN_CONFIRM", "Confirm")
                onClicked: page.confirm()
            }
        }
    }
}
