import QtQuick 2.15
import "theme"

// The Properties tab of a selected picture: its histogram and the effect list. The
// histogram is asked for only once the window reports a new picture.
Flickable {
    id: panel
    objectName: "objectEffectPanel"
    contentHeight: content.height
    clip: true

    function refresh() {
        histogram.source = ""
        histogram.source = "image://AttributeHistogram"
    }

    Connections {
        target: appMainWindow
        function onNotifyPreviewImage() { panel.refresh() }
    }
    onVisibleChanged: if (visible) appMainWindow.updateAttributeHistogram()
    Component.onCompleted: if (visible) appMainWindow.updateAttributeHistogram()

    Column {
        id: content
        width: panel.width
        spacing: Theme.px(10)
        Image {
            id: histogram
            objectName: "attributeHistogram"
            width: parent.width
            height: width * 115 / 340
            cache: false
            asynchronous: true
            fillMode: Image.Stretch
        }
        VdObjectFilterPanel {
            width: parent.width
        }
    }
}
