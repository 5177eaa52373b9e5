import QtQuick 2.15
import QtQuick.Controls 2.15
import Qt.labs.platform 1.1 as Platform
import "../../theme"
import "../.."

// The pen's options in the top tool bar: pen type, width, transparency and colour; the
// image pen adds its patterns and a picture or stamp file. Kept in "graffitiparam".
Row {
    id: penBar
    objectName: "penToolBar"
    spacing: Theme.px(8)

    readonly property var penTypes: ["pen", "smart_pen", "china_brush_hair", "china_brush_draw", "image"]
    readonly property var patterns: ["butterfly", "mapleleaf", "music", "sun", "sunflower"]
    property var record: appMainWindow.userOperRecord.graffitiparam || ({})
    property int typeIndex: record.pen_type_index !== undefined ? record.pen_type_index : 0
    property color penColor: record.pen_color !== undefined ? record.pen_color : "red"

    function keep(values) {
        appMainWindow.userOperRecord = { "graffitiparam": values }
        appMainWindow.updateUserOperRecord()
    }

    function penAlpha() {
        return Math.round(255 * (100 - transparency.value) / 100)
    }

    function chooseType(index) {
        penBar.typeIndex = index
        keep({ "pen_type_index": index, "pen_type": penTypes[index] })
        if (index === 4)
            appMainWindow.selectPenArtPenType(2)
        else
            appMainWindow.setPenParameter({ "type": penTypes[index] })
    }

    VdLabel { anchors.verticalCenter: parent.verticalCenter; text: Theme.tr("IDS_PEN_TYPE", "Pen") }
    ComboBox {
        objectName: "penType"
        anchors.verticalCenter: parent.verticalCenter
        width: Theme.px(140)
        model: [Theme.tr("IDS_PEN_PENCIL", "Pencil"), Theme.tr("IDS_PEN_SMART", "Smart pen"),
                Theme.tr("IDS_PEN_CHINA", "Chinese brush"), Theme.tr("IDS_PEN_MARKER", "Marker"),
                Theme.tr("IDS_PEN_IMAGE", "Image pen")]
        currentIndex: penBar.typeIndex
        onActivated: penBar.chooseType(index)
    }
    VdToolSlider {
        id: penWidthSlider
        anchors.verticalCenter: parent.verticalCenter
        label: Theme.tr("IDS_PEN_WIDTH", "Width")
        sliderName: "penWidth"
        sliderWidth: Theme.px(110)
        from: 1; to: 100
        value: penBar.record.pen_width !== undefined ? penBar.record.pen_width : 16
        onMoved: {
            penBar.keep({ "pen_width": Math.round(value) })
            appMainWindow.setPenParameter({ "pen_width": Math.round(value) })
        }
    }
    VdToolSlider {
        id: transparency
        anchors.verticalCenter: parent.verticalCenter
        label: Theme.tr("IDS_PEN_TRANSPARENCY", "Transparency")
        sliderName: "penTransparency"
        sliderWidth: Theme.px(90)
        from: 0; to: 100
        value: penBar.record.pen_transparency !== undefined ? penBar.record.pen_transparency : 0
        onMoved: {
            penBar.keep({ "pen_transparency": Math.round(value) })
            appMainWindow.setPenParameter({ "pen_color": penBar.penColor.toString(), "pen_alpha": penBar.penAlpha() })
        }
    }
    VdColorSwatch {
        objectName: "penColour"
        anchors.verticalCenter: parent.verticalCenter
        colorKey: "pencolor"
        current: penBar.penColor
    }
    Connections {
        target: appMainWindow
        function onColorSelectionChanged(opkey, action, params) {
            if (opkey === "pencolor" && action === "confirm")
                penBar.keep({ "pen_color": params.color })
        }
    }

    // The image pen: five patterns, or a picture or stamp file with its scale and opacity.
    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.px(4)
        visible: penBar.typeIndex === 4
        Repeater {
            model: penBar.patterns
            Image {
                objectName: "penPattern_" + modelData
                width: Theme.px(26); height: width
                sourceSize: Qt.size(width, height)
                source: appSetting ? appSetting.getSkinPath(true) + "pen/" + modelData + ".png" : ""
                MouseArea { anchors.fill: parent; onClicked: appMainWindow.selectPenArtPenType(index) }
            }
        }
        VdTextButton {
            objectName: "penStampFile"
            text: Theme.tr("IDS_PEN_STAMP_FILE", "Picture or stamp file…")
            onClicked: stampDialog.open()
        }
        VdLabel { anchors.verticalCenter: parent.verticalCenter; text: Theme.tr("IDS_PEN_SCALE", "Scale") }
        SpinBox { id: stampScale; objectName: "penStampScale"; from: 10; to: 200; value: 100 }
        VdLabel { anchors.verticalCenter: parent.verticalCenter; text: Theme.tr("IDS_OPACITY", "Opacity") }
        SpinBox { id: stampOpacity; objectName: "penStampOpacity"; from: 1; to: 100; value: 100 }
    }

    Platform.FileDialog {
        id: stampDialog
        nameFilters: [Theme.tr("IDS_PEN_STAMP_FILTER", "Pictures and stamps") + " (*.png *.jpg *.jpeg *.bmp *.bie)"]
        onAccepted: appMainWindow.selectArtPenImage(file.toString(), stampScale.value / 100, stampOpacity.value)
    }
}
