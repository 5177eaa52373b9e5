import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// The colour section of the settings page: working spaces, the silent policy of each
// colour mode and the ask switches. The first two rows of each list load a profile from a
// file and export the working space.
Column {
    id: section
    objectName: "setupColorSection"
    readonly property var control: typeof colorspaceController !== "undefined" ? colorspaceController : null
    spacing: Theme.px(8)

    function refresh(mode) {
        if (!control)
            return
        control.getColorspaceModel(mode, "VdSetup.qml")
        var box = mode === "RGB" ? rgbBox : cmykBox
        box.model = control.getColorspaceNameList(mode)
        box.currentIndex = control.getModelCurrentIndex(mode, true)
    }

    Component.onCompleted: {
        refresh("RGB")
        refresh("CMYK")
        if (control)
            control.qmlNotifyInit(true)
    }
    Component.onDestruction: if (control) control.qmlNotifyInit(false)
    onVisibleChanged: if (control) control.qmlNotifyInit(visible)

    Connections {
        target: section.control
        function onNotifyColorspaceRecover(mode, index) {
            (mode === "RGB" ? rgbBox : cmykBox).currentIndex = index
        }
        function onNotifyUpdateModel(mode) { section.refresh(mode) }
    }

    VdLabel {
        objectName: "setupColorTitle"
        text: Theme.tr("IDS_SETUP_COLORSPACE", "Colour management")
        sizeKey: "font16"
        colorKey: "dialogTitle"
    }

    Row {
        spacing: Theme.px(24)
        ModeColumn {
            mode: "RGB"
            ComboBox {
                id: rgbBox
                // The working space names no listed profile.
                displayText: currentIndex < 0 ? Theme.tr("IDS_COLORSPACE_UNLISTED", "(not listed)")
                                              : currentText
                objectName: "setupRgbSpace"
                width: Theme.px(300)
                font.pixelSize: Theme.font("font12")
                onActivated: section.control.changeColorspace("RGB", index)
            }
        }
        ModeColumn {
            mode: "CMYK"
            ComboBox {
                id: cmykBox
                // The working space names no listed profile.
                displayText: currentIndex < 0 ? Theme.tr("IDS_COLORSPACE_UNLISTED", "(not listed)")
                                              : currentText
                objectName: "setupCmykSpace"
                width: Theme.px(300)
                font.pixelSize: Theme.font("font12")
                onActivated: section.control.changeColorspace("CMYK", index)
            }
        }
    }

    Row {
        spacing: Theme.px(16)
        AskSwitch { objectName: "setupAskOpen"; kind: "open"; text: Theme.tr("IDS_COLORSPACE_ASK_OPEN", "Ask when profiles differ"); checked: section.control ? section.control.getOpenAskState() : false }
        AskSwitch { objectName: "setupAskPaste"; kind: "paste"; text: Theme.tr("IDS_COLORSPACE_ASK_PASTE", "Ask when pasting"); checked: section.control ? section.control.getPasteAskState() : false }
        AskSwitch { objectName: "setupAskMissing"; kind: "missing"; text: Theme.tr("IDS_COLORSPACE_ASK_MISSING", "Ask when a profile is missing"); checked: section.control ? section.control.getMissingAskState() : false }
    }

    // A colour mode's working space and its policy on open.
    component ModeColumn: Column {
        property string mode: ""
        // The working-space list goes between its caption and the policy.
        default property alias space: slot.data
        spacing: Theme.px(4)
        VdLabel {
            text: (parent.mode === "RGB" ? Theme.tr("IDS_COLORSPACE_RGB_SPACE", "RGB working space")
                                         : Theme.tr("IDS_COLORSPACE_CMYK_SPACE", "CMYK working space"))
            colorKey: "dialogText"
            sizeKey: "font12"
        }
        Item {
            id: slot
            width: childrenRect.width
            height: childrenRect.height
        }
        VdLabel {
            text: Theme.tr("IDS_COLORSPACE_ON_OPEN", "When a document opens")
            colorKey: "lightText"
            sizeKey: "font12"
        }
        ComboBox {
            objectName: parent.mode === "RGB" ? "setupRgbPolicy" : "setupCmykPolicy"
            width: Theme.px(300)
            font.pixelSize: Theme.font("font12")
            model: [Theme.tr("IDS_COLORSPACE_POLICY_OFF", "Off: no profile"),
                    Theme.tr("IDS_COLORSPACE_POLICY_KEEP", "Keep embedded profiles"),
                    Theme.tr("IDS_COLORSPACE_POLICY_WORKING", "Use the working space")]
            currentIndex: {
                if (!section.control)
                    return 0
                var c = parent.mode === "RGB" ? section.control.getDefaultConfigRgb()
                                              : section.control.getDefaultConfigCMYK()
                return c >= 0 && c <= 2 ? c : 0
            }
            onActivated: section.control.changeDefaultConfigMode(parent.mode, index)
        }
    }

    component AskSwitch: Switch {
        property string kind: ""
        font.pixelSize: Theme.font("font12")
        onToggled: section.control.changeConfigAsk(kind)
    }
}
