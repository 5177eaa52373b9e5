import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"

// The connected displays for the projection: row 0 is the display in use and cannot be
// picked, reserve rows are empty places; a click picks or releases a display, and
// "Projection" shows the AI painting full-screen on the picked one.
Rectangle {
    id: page
    objectName: "screenListDialog"
    readonly property string pageName: "VdScreenlistDialog.qml"
    readonly property var screens: typeof screenController !== "undefined" ? screenController : null
    readonly property var rows: typeof screenListModel !== "undefined" ? screenListModel : null
    property int selectedRow: -1
    color: Theme.color("primaryDialogMaskBgColor")

    function refreshSelection() {
        var found = -1
        for (var i = 0; rows && i < rows.length(); ++i) {
            if (rows.get(i, "is_selected") === true)
                found = i
        }
        selectedRow = found
    }
    function finish() {
        appMainWindow.closeDialog(pageName, { "modal_result": "cancel" })
    }
    function project() {
        if (selectedRow <= 0)
            return
        padController.showSharePaintingDialog(selectedRow, showName.checked)
        appMainWindow.closeDialog(pageName, { "modal_result": "confirm" })
    }

    focus: true
    Keys.onEscapePressed: finish()
    MouseArea { anchors.fill: parent }

    Rectangle {
        anchors.centerIn: parent
        width: Theme.px(640)
        height: content.implicitHeight + Theme.px(40)
        radius: Theme.px(6)
        color: Theme.color("dialogBg")
        border.color: Theme.color("dialogBd")

        Column {
            id: content
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: Theme.px(20) }
            spacing: Theme.px(14)

            Item {
                width: parent.width
                height: Theme.px(28)
                VdLabel {
                    anchors.verticalCenter: parent.verticalCenter
                    text: Theme.tr("IDS_AI_SELECT_SCREEN", "Choose the display to project on")
                    sizeKey: "font16"
                    colorKey: "dialogTitle"
                    font.bold: true
                }
                VdIconButton {
                    objectName: "screenListClose"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    iconName: "window-close"
                    tip: Theme.tr("IDS_BTN_CLOSE", "Close")
                    onClicked: page.finish()
                }
            }

            Grid {
                id: grid
                columns: 2
                spacing: Theme.px(12)
                width: parent.width
                Repeater {
                    model: page.rows
                    delegate: Rectangle {
                        id: tile
                        objectName: "screenRow" + index
                        readonly property bool reserve: model.is_reserve === true
                        readonly property bool current: index === 0
                        width: (grid.width - grid.spacing) / 2
                        height: Theme.px(96)
                        radius: Theme.px(6)
                        color: reserve ? "transparent" : Theme.color("dialogHoverBg")
                        border.width: model.is_selected === true ? 2 : 1
                        border.color: model.is_selected === true ? Theme.color("btnPrimaryNormal")
                                                                 : Theme.color("dialogBd")
                        opacity: current ? 0.6 : 1.0

                        Column {
                            visible: !tile.reserve
                            anchors { left: parent.left; verticalCenter: parent.verticalCenter; leftMargin: Theme.px(14) }
                            spacing: Theme.px(4)
                            Row {
                                spacing: Theme.px(8)
                                Image {
                                    source: Theme.icon("video-display")
                                    sourceSize: Qt.size(Theme.px(22), Theme.px(22))
                                }
                                VdLabel {
                                    text: Theme.tr("IDS_AI_SCREEN", "Display") + " " + (model.screen_no + 1)
                                          + (tile.current ? " · " + Theme.tr("IDS_AI_SCREEN_IN_USE", "in use") : "")
                                    colorKey: "dialogText"
                                    font.bold: true
                                }
                            }
                            VdLabel {
                                width: tile.width - Theme.px(28)
                                text: model.screen_name !== undefined ? model.screen_name : ""
                                colorKey: "dialogText"
                            }
                            VdLabel {
                                text: model.screen_width !== undefined ? model.screen_width + " × " + model.screen_height : ""
                                sizeKey: "font12"
                                colorKey: "dialogText"
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            enabled: !tile.reserve && !tile.current
                            cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                            onClicked: {
                                page.screens.setScreenSelected(index, model.is_selected !== true)
                                page.refreshSelection()
                            }
                        }
                    }
                }
            }

            Item {
                width: parent.width
                height: Theme.px(40)
                CheckBox {
                    id: showName
                    objectName: "screenListShowName"
                    anchors.verticalCenter: parent.verticalCenter
                    text: Theme.tr("IDS_AI_DISPLAY_USERNAME", "Display username")
                    font.pixelSize: Theme.font("font14")
                }
                Row {
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    spacing: Theme.px(10)
                    VdTextButton {
                        objectName: "screenListCancel"
                        text: Theme.tr("IDS_BTN_CANCEL", "Cancel")
                        onClicked: page.finish()
                    }
                    VdTextButton {
                        objectName: "screenListProject"
                        primary: true
                        enabled: page.selectedRow > 0
                        opacity: enabled ? 1.0 : 0.4
                        text: Theme.tr("IDS_AI_PROJECTION_SCREEN", "Projection")
                        onClicked: page.project()
                    }
                }
            }
        }
    }
}
