import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// Colour balance by tone range: three offsets for each of shadows, midtones, highlights.
VdEffectDialogFrame {
    id: page
    objectName: "photoColorBalancePage"
    panelName: "photoColorBalance"
    readonly property string pageName: "VdObjectPhotoColorBalance.qml"
    title: Theme.tr("IDS_IMAGE_COLOR_BALANCE", "Colour balance")

    // [cyan-red, magenta-green, yellow-blue] per tone: shadows, midtones, highlights.
    property var tones: [[0, 0, 0], [0, 0, 0], [0, 0, 0]]
    property int tone: 1

    function send(action) {
        var t = page.tones
        appMainWindow.doImageColorBalance(t[1][0], t[1][1], t[1][2], t[0][0], t[0][1], t[0][2],
                                          t[2][0], t[2][1], t[2][2], luminosity.checked, action, page.pageName)
    }
    function store(index, value) {
        var t = page.tones
        t[page.tone][index] = Math.round(value)
        page.tones = t
        send("preview")
    }

    onAccepted: send("confirm")
    onRejected: send("cancel")

    Column {
        width: parent.width
        spacing: Theme.px(8)
        Row {
            spacing: Theme.px(4)
            Repeater {
                model: [{"id": "IDS_IMAGE_SHADOWS", "text": "Shadows"}, {"id": "IDS_IMAGE_MIDTONES", "text": "Midtones"},
                        {"id": "IDS_IMAGE_HIGHLIGHTS", "text": "Highlights"}]
                delegate: VdTextButton {
                    objectName: "colorBalanceTone_" + index
                    primary: page.tone === index
                    text: Theme.tr(modelData.id, modelData.text)
                    onClicked: page.tone = index
                }
            }
        }
        Repeater {
            model: [{"id": "IDS_IMAGE_CYAN_RED", "text": "Cyan - Red"}, {"id": "IDS_IMAGE_MAGENTA_GREEN", "text": "Magenta - Green"},
                    {"id": "IDS_IMAGE_YELLOW_BLUE", "text": "Yellow - Blue"}]
            delegate: VdEffectSlider {
                objectName: "colorBalance_" + index
                width: parent.width
                label: Theme.tr(modelData.id, modelData.text)
                from: -100; to: 100
                value: page.tones[page.tone][index]
                onReleased: page.store(index, value)
            }
        }
        CheckBox {
            id: luminosity
            objectName: "colorBalanceLuminosity"
            checked: true
            text: Theme.tr("IDS_IMAGE_PRESERVE_LUMINOSITY", "Preserve luminosity")
            onToggled: page.send("preview")
        }
    }
}
