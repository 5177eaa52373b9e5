import QtQuick 2.15
import "theme"

// Back, the three puzzle kinds, the joint direction, Save and Print. Save asks a file name
// (PNG or JPEG); Print saves to the data folder's tmp/puzzleFile.png and opens the print
// dialog, which shows that file once it is announced.
Rectangle {
    id: bar
    objectName: "puzzleHeaderBar"
    color: Theme.color("mainBgColor")
    height: Theme.px(52)

    property string kind: "joint"
    property string jointLayout: "x"
    property var canvas: null
    readonly property bool canSave: canvas !== null && canvas.filledCount > 0 && !canvas.busy

    signal back()
    signal kindChosen(string kind)
    signal layoutChosen(string layout)

    onCanSaveChanged: appMainWindow.setPuzzleBtnEnabled(canSave)
    Component.onCompleted: appMainWindow.setPuzzleBtnEnabled(canSave)

    function savePuzzle() {
        if (!bar.canSave)
            return
        var path = appMainWindow.getFileNameOrDirForQml("puzzle", "")
        if (path === "")
            return
        if (!bar.canvas.saveTo(path))
            return
        bar.canvas.markSaved()
        appMainWindow.puzzleImgSaved(path)
    }

    function printPuzzle() {
        if (!bar.canSave)
            return
        var path = appSetting.getAppDataPath(false) + "tmp/puzzleFile.png"
        if (!bar.canvas.saveTo(path))
            return
        appMainWindow.printPuzzleImage(path)
        appMainWindow.puzzleImgSaved(path)
    }

    Connections {
        target: appMainWindow
        function onNotifyPuzzleSave() { bar.savePuzzle() }
        function onNotifyPuzzlePrint() { bar.printPuzzle() }
    }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: Theme.px(8)
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.px(6)
        VdIconButton {
            objectName: "puzzleBack"
            iconName: "go-previous"
            tip: Theme.tr("IDS_BACK", "Back")
            onClicked: bar.back()
        }
        Repeater {
            model: [
                { key: "joint", icon: "view-split-left-right", id: "IDS_PUZZLE_JOINT", text: "Joint" },
                { key: "smart", icon: "view-grid", id: "IDS_PUZZLE_SMART", text: "Smart" },
                { key: "creative", icon: "draw-freehand", id: "IDS_PUZZLE_CREATIVE", text: "Creative" }
            ]
            delegate: VdIconButton {
                objectName: "puzzleKind_" + modelData.key
                iconName: modelData.icon
                text: Theme.tr(modelData.id, modelData.text)
                checked: bar.kind === modelData.key
                onClicked: bar.kindChosen(modelData.key)
            }
        }
        VdIconButton {
            objectName: "puzzleLayoutX"
            visible: bar.kind === "joint"
            iconName: "object-columns"
            tip: Theme.tr("IDS_PUZZLE_SIDE_BY_SIDE", "Side by side")
            checked: bar.jointLayout === "x"
            onClicked: bar.layoutChosen("x")
        }
        VdIconButton {
            objectName: "puzzleLayoutY"
            visible: bar.kind === "joint"
            iconName: "object-rows"
            tip: Theme.tr("IDS_PUZZLE_STACKED", "Stacked")
            checked: bar.jointLayout === "y"
            onClicked: bar.layoutChosen("y")
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: Theme.px(8)
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.px(6)
        VdIconButton {
            objectName: "puzzleSave"
            enabled: bar.canSave
            iconName: "document-save"
            text: Theme.tr("IDS_FILE_SAVE", "Save")
            onClicked: bar.savePuzzle()
        }
        VdIconButton {
            objectName: "puzzlePrint"
            enabled: bar.canSave
            iconName: "document-print"
            text: Theme.tr("IDS_PRINT", "Print")
            onClicked: bar.printPuzzle()
        }
    }
}
