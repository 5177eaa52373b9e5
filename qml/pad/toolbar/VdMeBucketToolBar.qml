import QtQuick 2.15
import QtQuick.Controls 2.15
import "../../theme"

// The paint bucket's options in the top tool bar: colour, opacity, fill or clear and the
// tolerance. Kept in "bucketparam"; the bar confirms them into the bucket when it opens.
Row {
    id: bucketBar
    objectName: "bucketToolBar"
    spacing: Theme.px(8)

    property var record: appMainWindow.userOperRecord.bucketparam || ({})
    property color bucketColor: record.color !== undefined ? record.color : "red"

    function keep(values) {
        appMainWindow.userOperRecord = { "bucketparam": values }
        appMainWindow.updateUserOperRecord()
        appMainWindow.doUpdateSingleAlpha(Math.round(bucketOpacitySlider.value * 255 / 100))
    }

    Component.onCompleted: appMainWindow.doUpdateSingleAlpha(Math.round(bucketOpacitySlider.value * 255 / 100))

    Rectangle {
        objectName: "bucketColour"
        anchors.verticalCenter: parent.verticalCenter
        width: Theme.px(26); height: width; radius: Theme.px(4)
        color: bucketBar.bucketColor
        border.color: Theme.color("topToolBarBorderColor")
        MouseArea {
            anchors.fill: parent
            onClicked: appMainWindow.showDialog("pad/colorselector/VdMeColorSelectorDialog.qml",
                                                "optype=color&opkey=bucketcolor&opColor="
                                                + encodeURIComponent(bucketBar.bucketColor.toString()),
                                                false, Theme.px(96), Theme.px(117), Theme.px(300), Theme.px(640), true)
        }
    }
    VdLabel { anchors.verticalCenter: parent.verticalCenter; text: Theme.tr("IDS_OPACITY", "Opacity") }
    Slider {
        id: bucketOpacitySlider
        objectName: "bucketOpacity"
        anchors.verticalCenter: parent.verticalCenter
        width: Theme.px(110)
        from: 0; to: 100; stepSize: 1
        value: bucketBar.record.alpha !== undefined ? Math.round(bucketBar.record.alpha * 100 / 255) : 100
        onMoved: bucketBar.keep({ "alpha": Math.round(value * 255 / 100) })
    }
    VdLabel { anchors.verticalCenter: parent.verticalCenter; text: Math.round(bucketOpacitySlider.value) + "%" }
    VdIconButton {
        objectName: "bucketFill"
        iconName: "fill-color"
        checked: bucketBar.record.fill_type === undefined || bucketBar.record.fill_type === 1
        onClicked: bucketBar.keep({ "fill_type": 1 })
    }
    VdIconButton {
        objectName: "bucketClear"
        iconName: "edit-clear"
        checked: bucketBar.record.fill_type === 0
        onClicked: bucketBar.keep({ "fill_type": 0 })
    }
    VdLabel { anchors.verticalCenter: parent.verticalCenter; text: Theme.tr("IDS_TOLERANCE", "Tolerance") }
    Slider {
        id: tolerance
        objectName: "bucketTolerance"
        anchors.verticalCenter: parent.verticalCenter
        width: Theme.px(110)
        from: 0; to: 100; stepSize: 1
        value: bucketBar.record.allowance !== undefined ? bucketBar.record.allowance : 30
        onMoved: {
            appMainWindow.userOperRecord = { "bucketparam": { "allowance": Math.round(value) } }
            appMainWindow.updateUserOperRecord()
            appMainWindow.setParamForImageSelect({ "type": "select", "allowance": Math.round(value) })
        }
    }
    VdLabel { anchors.verticalCenter: parent.verticalCenter; text: Math.round(tolerance.value) }
}
