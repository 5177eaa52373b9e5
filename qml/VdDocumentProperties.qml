import QtQuick 2.15
import "theme"

// The Properties tab: the document's size, resolution and background, and the selected
// object's geometry while one is reported.
Column {
    id: properties
    objectName: "documentProperties"
    spacing: Theme.px(10)

    property var objectGeometry: null

    function row(label, value) {
        return label + ": " + value
    }

    VdLabel {
        sizeKey: "font16"
        colorKey: "rightToolBarTitleColor"
        text: Theme.tr("IDS_PROPERTY_DOCUMENT", "Document")
    }
    VdLabel {
        objectName: "propertyWidth"
        colorKey: "rightToolBarLabelColor"
        text: properties.row(Theme.tr("IDS_LABEL_WIDTH", "Width"), appMainWindow.docInfo.docWidth + " px")
    }
    VdLabel {
        objectName: "propertyHeight"
        colorKey: "rightToolBarLabelColor"
        text: properties.row(Theme.tr("IDS_LABEL_HEIGHT", "Height"), appMainWindow.docInfo.docHeight + " px")
    }
    VdLabel {
        objectName: "propertyResolution"
        colorKey: "rightToolBarLabelColor"
        text: properties.row(Theme.tr("IDS_LABEL_RESOLUTION", "Resolution"), appMainWindow.docInfo.docRatio + " dpi")
    }
    VdLabel {
        objectName: "propertyBackground"
        colorKey: "rightToolBarLabelColor"
        text: properties.row(Theme.tr("IDS_LABEL_BACKGROUND", "Background"), appMainWindow.pageBackground)
    }
    Row {
        spacing: Theme.px(8)
        VdLabel {
            anchors.verticalCenter: parent.verticalCenter
            colorKey: "rightToolBarLabelColor"
            text: Theme.tr("IDS_PAGE_COLOR", "Page colour")
        }
        VdIconButton {
            objectName: "docPageColour"
            iconName: "fill-color"
            onClicked: if (padController) padController.showObjBackgroundColorSelectorDialog()
        }
    }

    VdLabel {
        visible: properties.objectGeometry !== null
        topPadding: Theme.px(12)
        sizeKey: "font16"
        colorKey: "rightToolBarTitleColor"
        text: Theme.tr("IDS_PROPERTY_OBJECT", "Object")
    }
    VdLabel {
        objectName: "propertyObject"
        visible: properties.objectGeometry !== null
        colorKey: "rightToolBarLabelColor"
        text: properties.objectGeometry === null ? ""
              : "X " + properties.objectGeometry.x + "  Y " + properties.objectGeometry.y
                + "  W " + properties.objectGeometry.width + "  H " + properties.objectGeometry.height
                + "  " + properties.objectGeometry.angle + "°"
    }
}
