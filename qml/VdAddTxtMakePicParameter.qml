import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// AI painting from a prompt: each picture arrives as a new layer.
Flickable {
    id: page
    objectName: "aiTxtMakePicPage"
    clip: true
    contentHeight: form.implicitHeight + Theme.px(24)
    ScrollBar.vertical: ScrollBar {}

    VdAIGCParameterForm {
        id: form
        x: Theme.px(12)
        y: Theme.px(12)
        width: page.width - Theme.px(24)
        kind: 1
        namePrefix: "aiTxt"
    }
}
