import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// The selection tool's bar in the top tool bar: how a new region combines with the old
// one, the magic wand's allowance, softness, grow and feather, and the actions on the
// finished region. Each change goes to the window as an image-select record. The settings
// take the place of the modes and actions while the options button is down: the bar has no
// room for all of them.
Row {
    id: bar
    objectName: "selectionBar"
    spacing: Theme.px(6)

    property string mode: "new"
    property int allowance: 30
    property int soft: 0
    property int radius: 5
    property bool showOptions: false
    // Follows logging in and out while the bar stays made.
    property bool loggedIn: appSetting ? appSetting.getUserLogon() : false
    Connections {
        target: typeof appSetting !== "undefined" ? appSetting : null
        function onUserLogin() { bar.loggedIn = true }
        function onAfterUserLogout() { bar.loggedIn = false }
    }
    readonly property var modes: [
        { key: "new", icon: "edit-select" },
        { key: "increase", icon: "list-add" },
        { key: "decrease", icon: "list-remove" },
        { key: "intersection", icon: "edit-select-all" },
        { key: "difference", icon: "edit-select-invert" }
    ]

    function send(extra) {
        var params = { "type": "select" }
        for (var key in extra)
            params[key] = extra[key]
        appMainWindow.setParamForImageSelect(params)
    }
    function act(action) { send({ "action": action }) }

    Repeater {
        model: bar.modes
        delegate: VdIconButton {
            objectName: "selectionMode_" + modelData.key
            visible: !bar.showOptions
            anchors.verticalCenter: parent.verticalCenter
            iconName: modelData.icon
            checked: bar.mode === modelData.key
            onClicked: {
                bar.mode = modelData.key
                bar.send({ "mode": modelData.key })
            }
        }
    }

    component Setting: Row {
        property alias label: caption.text
        property alias value: spin.value
        property alias from: spin.from
        property alias to: spin.to
        property alias spinName: spin.objectName
        signal changed(int value)
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.px(4)
        VdLabel { id: caption; anchors.verticalCenter: parent.verticalCenter; sizeKey: "font12" }
        SpinBox {
            id: spin
            anchors.verticalCenter: parent.verticalCenter
            width: Theme.px(96)
            height: Theme.px(32)
            editable: true
            onValueModified: parent.changed(value)
        }
    }

    VdIconButton {
        objectName: "selectionOptions"
        anchors.verticalCenter: parent.verticalCenter
        iconName: "configure"
        tip: Theme.tr("IDS_SELECTION_OPTIONS", "Options")
        checked: bar.showOptions
        onClicked: bar.showOptions = !bar.showOptions
    }
    Setting {
        visible: bar.showOptions
        spinName: "selectionAllowance"
        label: Theme.tr("IDS_SELECTION_ALLOWANCE", "Allowance")
        from: 0; to: 100; value: bar.allowance
        onChanged: { bar.allowance = value; bar.send({ "allowance": value }) }
    }
    Setting {
        visible: bar.showOptions
        spinName: "selectionSoft"
        label: Theme.tr("IDS_SELECTION_SOFT", "Soft")
        from: 0; to: 100; value: bar.soft
        onChanged: { bar.soft = value; bar.send({ "soft": value }) }
    }
    Setting {
        visible: bar.showOptions
        spinName: "selectionRadius"
        label: Theme.tr("IDS_SELECTION_RADIUS", "Radius")
        from: 1; to: 250; value: bar.radius
        onChanged: bar.radius = value
    }
    VdTextButton {
        objectName: "selectionGrow"
        visible: bar.showOptions
        anchors.verticalCenter: parent.verticalCenter
        text: Theme.tr("IDS_SELECTION_GROW", "Grow")
        onClicked: bar.send({ "action": "inflate_selection", "radius": bar.radius })
    }
    VdTextButton {
        objectName: "selectionFeather"
        visible: bar.showOptions
        anchors.verticalCenter: parent.verticalCenter
        text: Theme.tr("IDS_SELECTION_FEATHER", "Feather")
        onClicked: bar.send({ "action": "feather_selection", "radius": bar.radius })
    }
    Repeater {
        model: [
            { action: "reverse", icon: "edit-select-invert", id: "IDS_SELECTION_INVERT", text: "Invert" },
            { action: "cancel", icon: "edit-select-none", id: "IDS_SELECTION_CANCEL", text: "Cancel" },
            { action: "delete", icon: "edit-delete", id: "IDS_SELECTION_DELETE", text: "Delete" },
            { action: "fill", icon: "color-fill", id: "IDS_SELECTION_FILL", text: "Fill" },
            { action: "crop", icon: "transform-crop", id: "IDS_SELECTION_CROP", text: "Crop" },
            { action: "duplicate", icon: "edit-copy", id: "IDS_SELECTION_DUPLICATE", text: "Duplicate" }
        ]
        delegate: VdIconButton {
            objectName: "selectionAction_" + modelData.action
            visible: !bar.showOptions
            anchors.verticalCenter: parent.verticalCenter
            iconName: modelData.icon
            tip: Theme.tr(modelData.id, modelData.text)
            onClicked: bar.act(modelData.action)
        }
    }
    VdTextButton {
        objectName: "selectionCreateMask"
        visible: !bar.showOptions
        anchors.verticalCenter: parent.verticalCenter
        // Custom masks belong to an account.
        enabled: bar.loggedIn
        text: Theme.tr("IDS_SELECTION_CREATE_MASK", "Create mask")
        onClicked: bar.send({ "action": "create_mask" })
    }
}
