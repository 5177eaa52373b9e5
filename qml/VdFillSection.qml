import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// The fill of the page or of the selected object: a colour, a two-stop gradient with its
// kind and end points, a picture or a texture. Changes preview at once; Apply confirms,
// Cancel gives the old fill back.
Column {
    id: fill
    objectName: "fillSection"
    spacing: Theme.px(8)

    // True: the page's background; false: the selected object.
    property bool isPage: false
    property int fillType: 1
    property string picture: ""
    property bool previewing: false
    // A kind the person picked and has not applied yet: what the document says since does not undo it.
    property bool chosen: false
    readonly property var kinds: [
        { "type": 1, "label": "IDS_FILL_COLOR", "fallback": "Colour" },
        { "type": 2, "label": "IDS_FILL_GRADIENT", "fallback": "Gradient" },
        { "type": 4, "label": "IDS_FILL_PICTURE", "fallback": "Picture" },
        { "type": 3, "label": "IDS_FILL_TEXTURE", "fallback": "Texture" }
    ]


    function params(action) {
        var p = { "action": action, "fill_type": fill.fillType }
        if (fill.fillType === 1) {
            p.color = colour.text
        } else if (fill.fillType === 2) {
            p.stops = JSON.stringify([{ "position": 0, "color": startColour.text },
                                      { "position": 1, "color": endColour.text }])
            p.type = gradientKind.currentIndex
            p.beginPos = beginX.text + "," + beginY.text
            p.endPos = endX.text + "," + endY.text
        } else if (fill.picture !== "") {
            p.image = fill.picture
        }
        return p
    }

    // The fields show the fill as drawn; a preview under way keeps what the person typed.
    function load(anotherTarget) {
        if (anotherTarget)
            fill.chosen = false
        if (fill.previewing || fill.chosen || !fill.visible)
            return
        var f = appMainWindow.getFillProperty(fill.isPage)
        if (!f || f.fill_type === undefined)
            return
        fill.fillType = f.fill_type
        colour.text = f.color
        if (f.startColor !== undefined) {
            startColour.text = f.startColor
            endColour.text = f.endColor
        }
        if (f.type !== undefined)
            gradientKind.currentIndex = f.type
        if (f.beginPos !== undefined) {
            var begin = f.beginPos.split(",")
            var end = f.endPos.split(",")
            beginX.text = begin[0]
            beginY.text = begin[1]
            endX.text = end[0]
            endY.text = end[1]
        }
        fill.picture = f.image || ""
    }
    onVisibleChanged: {
        fill.chosen = false
        load()
    }
    Component.onCompleted: load()
    Connections {
        target: appMainWindow
        function onObjectSelectionChanged(key) { fill.load(!fill.isPage) }
        function onUndoredoStatusChanged(canUndo, canRedo) { fill.load() }
        function onUpdateArtTextAttribute() { fill.load() }
        // The text bar's glyph colour is a text's colour fill.
        function onUpdateTextAttribute() { fill.load() }
    }

    function send(action) {
        if ((fill.fillType === 3 || fill.fillType === 4) && fill.picture === "")
            return
        appMainWindow.setFillProperty(fill.isPage, fill.fillType, fill.params(action))
        fill.previewing = action === "preview"
        if (!fill.previewing)
            fill.chosen = false
    }

    component Field: Rectangle {
        property alias text: input.text
        property alias inputName: input.objectName
        signal edited()
        width: Theme.px(84)
        height: Theme.px(28)
        radius: Theme.px(3)
        color: Theme.color("inputDlgInputBgColor")
        border.width: 1
        border.color: Theme.color("inputBorderColor")
        TextInput {
            id: input
            anchors.fill: parent
            anchors.leftMargin: Theme.px(6)
            anchors.rightMargin: Theme.px(6)
            verticalAlignment: TextInput.AlignVCenter
            selectByMouse: true
            clip: true
            color: Theme.color("mainText")
            font.pixelSize: Theme.font("font12")
            onEditingFinished: parent.edited()
        }
    }

    VdLabel {
        text: Theme.tr("IDS_FILL_TITLE", "Fill")
        colorKey: "rightToolBarTitleColor"
        sizeKey: "font13"
    }

    Row {
        spacing: Theme.px(4)
        Repeater {
            model: fill.kinds
            VdIconButton {
                objectName: fill.objectName + "Kind" + modelData.type
                text: Theme.tr(modelData.label, modelData.fallback)
                implicitHeight: Theme.px(30)
                checked: fill.fillType === modelData.type
                onClicked: {
                    fill.fillType = modelData.type
                    fill.chosen = true
                }
            }
        }
    }

    Row {
        visible: fill.fillType === 1
        spacing: Theme.px(6)
        Field {
            id: colour
            inputName: fill.objectName + "Color"
            text: "#FFFFFF"
            onEdited: fill.send("preview")
        }
    }

    Column {
        visible: fill.fillType === 2
        spacing: Theme.px(6)
        Row {
            spacing: Theme.px(6)
            Field { id: startColour; inputName: fill.objectName + "GradientStart"; text: "#0000FF"; onEdited: fill.send("preview") }
            Field { id: endColour; inputName: fill.objectName + "GradientEnd"; text: "#FFFFFF"; onEdited: fill.send("preview") }
        }
        ComboBox {
            id: gradientKind
            objectName: fill.objectName + "GradientKind"
            width: Theme.px(174)
            height: Theme.px(30)
            font.pixelSize: Theme.font("font12")
            model: [Theme.tr("IDS_GRADIENT_LINEAR", "Linear"), Theme.tr("IDS_GRADIENT_RADIAL", "Radial"),
                    Theme.tr("IDS_GRADIENT_CONICAL", "Conical")]
            onActivated: fill.send("preview")
        }
        Row {
            spacing: Theme.px(6)
            Field { id: beginX; inputName: fill.objectName + "BeginX"; width: Theme.px(40); text: "0"; onEdited: fill.send("preview") }
            Field { id: beginY; inputName: fill.objectName + "BeginY"; width: Theme.px(40); text: "0"; onEdited: fill.send("preview") }
            Field { id: endX; inputName: fill.objectName + "EndX"; width: Theme.px(40); text: "1"; onEdited: fill.send("preview") }
            Field { id: endY; inputName: fill.objectName + "EndY"; width: Theme.px(40); text: "1"; onEdited: fill.send("preview") }
        }
    }

    Row {
        visible: fill.fillType === 3 || fill.fillType === 4
        spacing: Theme.px(6)
        VdTextButton {
            objectName: fill.objectName + "ChoosePicture"
            text: Theme.tr("IDS_FILL_CHOOSE", "Choose…")
            onClicked: {
                var path = appMainWindow.getOpenFileForAddName()
                if (path === "")
                    return
                fill.picture = path
                fill.send("preview")
            }
        }
        VdLabel {
            anchors.verticalCenter: parent.verticalCenter
            width: Theme.px(120)
            elide: Text.ElideMiddle
            sizeKey: "font12"
            text: fill.picture
        }
    }

    Row {
        spacing: Theme.px(6)
        VdTextButton {
            objectName: fill.objectName + "Apply"
            primary: true
            text: Theme.tr("IDS_BTN_APPLY", "Apply")
            onClicked: fill.send("confirm")
        }
        VdTextButton {
            objectName: fill.objectName + "Cancel"
            text: Theme.tr("IDS_BTN_CANCEL", "Cancel")
            enabled: fill.previewing
            onClicked: fill.send("cancel")
        }
    }
}
