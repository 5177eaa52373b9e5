import QtQuick 2.15
import ".."

// The share page of the cute skin; the window renders its picture when it opens it.
VdShareImageBody {
    pageName: "./pad/VdShareImageForCuteTheme.qml"
    cute: true
    rendersItself: false
}
