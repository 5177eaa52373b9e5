import QtQuick 2.15
import "../../theme"

// Up to four pictures in the same style, as thumbnails; a click previews one.
Column {
    id: view
    objectName: "evaluateSameStyleView"
    readonly property int shown: 4
    property var pictures: []
    signal chosen(var picture)

    spacing: Theme.px(8)
    visible: thumbs.count > 0

    function text(value) { return value === undefined || value === null ? "" : String(value) }

    onPicturesChanged: {
        thumbs.clear()
        var list = pictures || []
        for (var i = 0; i < list.length && i < view.shown; ++i)
            thumbs.append({"pictureId": view.text(list[i].id), "thumbnail": view.text(list[i].thumbnail_url),
                           "original": view.text(list[i].original_url)})
    }

    ListModel { id: thumbs }

    VdLabel {
        text: Theme.tr("IDS_WORK_COMMENT_SAME_STYLE_PICTURES", "Pictures in the same style")
        sizeKey: "font16"
    }
    Row {
        spacing: Theme.px(8)
        Repeater {
            model: thumbs
            delegate: Rectangle {
                objectName: "evaluateSameStyleThumb_" + index
                width: Theme.px(140)
                height: Theme.px(140)
                radius: Theme.px(6)
                color: Theme.color("rightToolBarItemBgColor")
                border.color: mouse.containsMouse ? Theme.color("primarySelectedColor") : Theme.color("inputBorderColor")
                Image {
                    anchors.fill: parent
                    anchors.margins: Theme.px(4)
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    source: model.thumbnail
                }
                MouseArea {
                    id: mouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: view.chosen({"id": model.pictureId, "thumbnail_url": model.thumbnail,
                                            "original_url": model.original})
                }
            }
        }
    }
}
