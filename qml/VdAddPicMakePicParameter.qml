import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "theme"

// AI painting from a picture: the source comes from the selection or the platform's
// picture picker; a large source is sent as a reduced copy with the size it asks for.
Flickable {
    id: page
    objectName: "aiPicMakePicPage"
    clip: true
    contentHeight: column.implicitHeight + Theme.px(24)
    ScrollBar.vertical: ScrollBar {}

    property string source: ""
    // The selection's picture; "" while no picture object is selected.
    property string selectedPicture: ""

    function refreshSelection() { page.selectedPicture = appMainWindow.getSelectedImageObjectPath().image || "" }
    // Called when the page opens with an AI type: "PicMakePicKey" always takes the selection.
    function openWith(aiType) {
        page.refreshSelection()
        if (page.selectedPicture !== "" && (aiType === "PicMakePicKey" || page.source === ""))
            page.source = page.selectedPicture
    }

    Connections {
        target: appMainWindow
        function onNotifyOpenPicForMakePic(filePath, addType) {
            if (addType === "picMakePic")
                page.source = filePath
        }
        function onObjectSelectionChanged(key) { page.refreshSelection() }
    }

    ColumnLayout {
        id: column
        x: Theme.px(12)
        y: Theme.px(12)
        width: page.width - Theme.px(24)
        spacing: Theme.px(8)

        VdLabel { text: Theme.tr("IDS_LABEL_SOURCE_PICTURE", "Source picture"); colorKey: "rightToolBarTitleColor" }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: Theme.px(120)
            color: Theme.color("rightToolBarHeadBgColor")
            radius: Theme.px(4)
            Image {
                objectName: "aiPicSourcePreview"
                anchors.fill: parent
                anchors.margins: Theme.px(4)
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                source: page.source !== "" ? appMainWindow.toFileUrl(page.source) : ""
            }
            VdLabel {
                anchors.centerIn: parent
                visible: page.source === ""
                sizeKey: "font12"
                text: Theme.tr("IDS_LABEL_NO_SOURCE", "No picture chosen")
            }
        }
        RowLayout {
            Layout.fillWidth: true
            VdIconButton {
                objectName: "aiPicChooseFile"
                iconName: "document-open"
                text: Theme.tr("IDS_BTN_CHOOSE_PICTURE", "Choose…")
                onClicked: platformAPI.openImagePicker("picMakePic")
            }
            VdIconButton {
                objectName: "aiPicFromSelection"
                iconName: "edit-select-all"
                enabled: page.selectedPicture !== ""
                text: Theme.tr("IDS_BTN_IMPORT_SELECTED_OBJECT", "Import selected object")
                onClicked: page.source = page.selectedPicture
            }
        }

        VdAIGCParameterForm {
            id: form
            Layout.fillWidth: true
            kind: 2
            namePrefix: "aiPic"
            ready: page.source !== ""
            onPreparing: {
                var scaled = appMainWindow.imageScalingSave(page.source)
                if (scaled.image === undefined) {
                    request.cancel = true
                    return
                }
                request.imgfile = scaled.image
                request.width = scaled.width
                request.height = scaled.height
            }
        }
    }
}
