import QtQuick 2.15
import QtQuick.Controls 2.15
import "../../theme"
import "../.."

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

    VdColorSwatch {
        objectName: "bucketColour"
        anchors.verticalCenter: parent.verticalCenter
        colorKey: "bucketcolor"
        current: bucketBar.bucketColor
    }
    VdToolSlider {
        id: bucketOpacitySlider
        anchors.verticalCenter: parent.verticalCenter
        label: Theme.tr("IDS_OPACITY", "Opacity")
        sliderName: "bucketOpacity"
        sliderWidth: Theme.px(110)
        valueWidth: Theme.px(36)
        suffix: "%"
        from: 0; to: 100
        value: bucketBar.record.alpha !== undefined ? Math.round(bucketBar.record.alpha * 100 / 255) : 100
        onMoved: bucketBar.keep({ "alpha": Math.round(value * 255 / 100) })
    }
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
    VdToolSlider {
        id: tolerance
        anchors.verticalCenter: parent.verticalCenter
        label: Theme.tr("IDS_TOLERANCE", "Tolerance")
        sliderName: "bucketTolerance"
        sliderWidth: Theme.px(110)
        from: 0; to: 100
        value: bucketBar.record.allowance !== undefined ? bucketBar.record.allowance : 30
        onMoved: {
            appMainWindow.userOperRecord = { "bucketparam": { "allowance": Math.round(value) } }
            appMainWindow.updateUserOperRecord()
            appMainWindow.setParamForImageSelect({ "type": "select", "allowance": Math.round(value) })
        }
    }
}
