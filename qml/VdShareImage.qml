import QtQuick 2.15

// The share page of the normal skin.
VdShareImageBody {
    pageName: "VdShareImage.qml"
}
