import QtQuick 2.15
import QtMultimedia 5.15
import "theme"

// Takes a photo: the live camera with cancel and capture, then the photo with Retake and
// Apply. Apply saves the photo in the temporary cache folder and hands it to the window.
Rectangle {
    id: page
    // Escape closes, as the close button does.
    focus: true
    Keys.onEscapePressed: page.back()
    objectName: "cameraPage"
    readonly property string pageName: "VdCamera.qml"
    readonly property string photoName: "camera.jpg"
    readonly property bool hasCamera: QtMultimedia.availableCameras.length > 0
    property string photo: ""
    color: "black"
    state: "PhotoCapture"

    states: [
        State { name: "PhotoCapture" },
        State { name: "PhotoPreview" }
    ]

    function back() {
        if (page.state === "PhotoPreview")
            page.state = "PhotoCapture"
        else
            appMainWindow.closeDialog(page.pageName, {})
    }

    function apply() {
        if (page.state !== "PhotoPreview")
            return
        var path = appSetting.getTempCachePath(false) + page.photoName
        preview.grabToImage(function (result) {
            if (!result.saveToFile(path))
                return
            appMainWindow.closeDialog(page.pageName, {})
            appMainWindow.cameraCaptureDone(path)
        })
    }

    // No camera object without a device, so a machine without one stays quiet.
    Loader {
        id: cameraLoader
        active: page.hasCamera
        sourceComponent: Camera {
            captureMode: Camera.CaptureStillImage
            imageCapture.onImageCaptured: {
                page.photo = preview
                page.state = "PhotoPreview"
            }
        }
    }

    VideoOutput {
        objectName: "cameraLiveView"
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom; right: column.left }
        visible: page.state === "PhotoCapture"
        source: cameraLoader.item
        fillMode: VideoOutput.PreserveAspectFit
    }

    Column {
        id: column
        anchors { right: parent.right; verticalCenter: parent.verticalCenter; rightMargin: Theme.px(24) }
        width: Theme.px(96)
        spacing: Theme.px(24)
        visible: page.state === "PhotoCapture"
        VdIconButton {
            objectName: "cameraCancel"
            anchors.horizontalCenter: parent.horizontalCenter
            iconName: "dialog-cancel"
            text: Theme.tr("IDS_BTN_CANCEL", "Cancel")
            onClicked: page.back()
        }
        VdIconButton {
            objectName: "cameraCapture"
            anchors.horizontalCenter: parent.horizontalCenter
            iconName: "camera-photo"
            iconSize: Theme.px(48)
            enabled: cameraLoader.item !== null
            onClicked: cameraLoader.item.imageCapture.capture()
        }
    }

    Item {
        anchors.fill: parent
        visible: page.state === "PhotoPreview"
        Image {
            id: preview
            objectName: "cameraPreview"
            anchors.fill: parent
            fillMode: Image.PreserveAspectFit
            source: page.photo
        }
        Rectangle {
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: page.width / 24
            color: "black"
            opacity: 0.3
        }
        Row {
            anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom }
            height: page.width / 24
            spacing: Theme.px(48)
            VdIconButton {
                objectName: "cameraRetake"
                anchors.verticalCenter: parent.verticalCenter
                iconName: "edit-undo"
                text: Theme.tr("IDS_CAMERA_BACK_RETAKE", "Retake")
                onClicked: page.back()
            }
            VdIconButton {
                objectName: "cameraApply"
                anchors.verticalCenter: parent.verticalCenter
                iconName: "dialog-ok-apply"
                text: Theme.tr("IDS_CAMERA_APPLY", "Apply")
                onClicked: page.apply()
            }
        }
    }
}
