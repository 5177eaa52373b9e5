import QtQuick 2.15
import "../theme"
import "../theme/PageString.js" as PageString

// A short note over the canvas that closes by itself.
Item {
    id: page
    objectName: "pageTips"
    readonly property string pageName: "./pad/VdPageTips.qml"
    // Writable: a change while the note shows counts from then.
    property int shownMs: 2000
    property string text: ""

    function show(pageData) {
        if (!PageString.isFor(pageData, page.pageName))
            return
        page.text = PageString.value(pageData, "text")
        closer.restart()
    }

    Connections {
        target: appMainWindow
        function onSettingPageChanged(pageData) { page.show(pageData) }
    }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.color("pageTipsBgColor")
        Text {
            objectName: "pageTipsText"
            anchors.centerIn: parent
            width: parent.width - Theme.px(16)
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: page.text
            color: Theme.color("pageTipsTextColor")
            font.pixelSize: Theme.font("font14")
        }
    }

    Timer {
        id: closer
        interval: page.shownMs
        running: true
        onTriggered: appMainWindow.closeDialog(page.pageName)
    }
}
