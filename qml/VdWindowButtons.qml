import QtQuick 2.15
import "theme"

// The frameless window's own buttons: minimise, maximise or restore, close.
Row {
    property string namePrefix: "window"
    spacing: Theme.px(2)

    VdIconButton {
        objectName: namePrefix + "Minimize"
        iconName: "window-minimize"
        onClicked: appMainWindow.miniWindow()
    }
    VdIconButton {
        objectName: namePrefix + "Maximize"
        iconName: "window-maximize"
        onClicked: appMainWindow.normalWindow()
    }
    VdIconButton {
        objectName: namePrefix + "Close"
        iconName: "window-close"
        onClicked: {
            // Quitting mid-installation would leave a half-unpacked environment.
            if (typeof localModelController !== "undefined" && localModelController
                    && localModelController.configingModel)
                appMainWindow.showDialog("VdOpenLocalService.qml", "", true, 0, 0, appMainWindow.width,
                                         appMainWindow.height, true)
            else
                appMainWindow.quitWindow()
        }
    }
}
