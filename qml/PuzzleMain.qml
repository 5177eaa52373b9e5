import QtQuick 2.15
import QtQuick.Controls 2.15
import "theme"
import "theme/PageString.js" as PageString

// The puzzle page over the whole window: the header with the kinds, Save and Print; the
// folder's pictures on the left; the canvas; the kind's templates on the right (smart
// and creative).
Rectangle {
    id: page
    objectName: "puzzleMain"
    readonly property string pageName: "PuzzleMain.qml"
    color: Theme.color("darkBgColor")

    property string kind: "joint"

    function chooseKind(kind) {
        if (kind === page.kind)
            return
        page.kind = kind
        canvas.clear()
        canvas.params = null
        canvas.kind = kind
        if (kind !== "joint")
            templates.materialType = kind === "smart" ? "puzzle_smart" : "puzzle_creative"
    }

    // A collage with unsaved changes is asked about, as a changed document is: Yes saves it
    // first (where the person says), No leaves it, Cancel stays.
    property bool asking: false
    readonly property int answerYes: 0
    readonly property int answerNo: 1
    function close() {
        if (page.asking)
            return
        if (!canvas.unsaved) {
            page.leave()
            return
        }
        page.asking = true
        appMainWindow.askMessage(Theme.tr("IDS_SETUP_MSG_TITLE", "Message"),
                                 Theme.tr("IDS_PUZZLE_SAVE_BEFORE_CLOSE",
                                          "The puzzle has changes that are not saved. Save them before closing?"),
                                 "YESNOCANCEL", "QUESTION", false, function(answer) {
            page.asking = false
            if (answer === page.answerYes)
                header.savePuzzle()
            else if (answer !== page.answerNo)
                return
            if (!canvas.unsaved || answer === page.answerNo)
                page.leave()
        })
    }

    function leave() {
        appMainWindow.setPuzzleBtnEnabled(false)
        appMainWindow.closeDialog(page.pageName)
        // The page opens from the home page: leaving it goes back there.
        appMainWindow.switchToHomePage()
    }

    focus: true
    Keys.onEscapePressed: page.close()

    Connections {
        target: appMainWindow
        function onNotifyBrowseOrPuzzleClose() { page.close() }
    }

    PuzzleHeaderBar {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        kind: page.kind
        jointLayout: canvas.jointLayout
        canvas: canvas
        onBack: page.close()
        onKindChosen: page.chooseKind(kind)
        onLayoutChosen: canvas.jointLayout = layout
    }

    VdLocalPicPage {
        id: pictureColumn
        objectName: "puzzlePictures"
        role: "puzzle"
        columns: 2
        anchors.left: parent.left
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: Theme.px(300)
        onPicked: canvas.addPicture(path)
    }

    PuzzleCanvas {
        id: canvas
        anchors.left: pictureColumn.right
        anchors.right: templates.visible ? templates.left : parent.right
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
    }

    PuzzleTemplate {
        id: templates
        visible: page.kind !== "joint"
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: Theme.px(260)
        onChosen: canvas.params = params
    }
}
