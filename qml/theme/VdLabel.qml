import QtQuick 2.15

// Text in the skin's type: size by font table key, colour by skin key.
Text {
    property string sizeKey: "font14"
    property string colorKey: "mainText"
    color: Theme.color(colorKey)
    font.pixelSize: Theme.font(sizeKey)
    elide: Text.ElideRight
    verticalAlignment: Text.AlignVCenter
}
