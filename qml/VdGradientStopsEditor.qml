import QtQuick 2.15
import "theme"

// A gradient's colour stops: the gradient as a bar with a marker under each stop. A click on
// the bar adds a stop there, a marker is chosen by a click and moved by dragging, the chosen
// stop takes its colour from the swatch and leaves with "Delete" while more than two remain.
// Stops as the style keys hold them: a JSON list of {position 0..1, color "#AARRGGBB"}.
Item {
    id: editor
    property string stopsText: ""
    // The colour selector's key for the chosen stop's swatch.
    property string colorKey: ""
    property int selected: 0
    readonly property var stops: parse(stopsText)
    readonly property int markerWidth: Theme.px(10)
    signal edited(string stopsText)
    // The colour selector opened for a stop.
    signal pickerOpened()

    implicitHeight: bar.height + Theme.px(18) + tools.height + Theme.px(6)

    function parse(text) {
        var list = []
        try {
            var raw = JSON.parse(text || "[]")
            for (var i = 0; i < raw.length; ++i) {
                var at = Number(raw[i].position)
                if (raw[i].color && at >= 0 && at <= 1)
                    list.push({ position: at, color: String(raw[i].color) })
            }
        } catch (e) {}
        list.sort(function(a, b) { return a.position - b.position })
        // What the renderer draws without stops.
        return list.length > 0 ? list : [{ position: 0, color: "#FF000000" }, { position: 1, color: "#FFFFFFFF" }]
    }
    function commit(list, chosen) {
        var copy = list.slice()
        var picked = copy[chosen]
        copy.sort(function(a, b) { return a.position - b.position })
        selected = Math.max(0, copy.indexOf(picked))
        edited(JSON.stringify(copy))
    }
    function channels(c) {
        var s = String(c).replace("#", "")
        if (s.length === 6)
            s = "FF" + s
        return [parseInt(s.substr(0, 2), 16), parseInt(s.substr(2, 2), 16), parseInt(s.substr(4, 2), 16),
                parseInt(s.substr(6, 2), 16)]
    }
    function hex2(v) { return ("0" + Math.round(v).toString(16)).slice(-2) }
    // The colour the gradient shows at a position, for a stop added there.
    function colourAt(position) {
        var list = stops
        if (position <= list[0].position)
            return list[0].color
        for (var i = 1; i < list.length; ++i) {
            if (position <= list[i].position) {
                var span = Math.max(1e-6, list[i].position - list[i - 1].position)
                var t = (position - list[i - 1].position) / span
                var a = channels(list[i - 1].color), b = channels(list[i].color)
                var out = "#"
                for (var k = 0; k < 4; ++k)
                    out += hex2(a[k] + (b[k] - a[k]) * t)
                return out.toUpperCase()
            }
        }
        return list[list.length - 1].color
    }
    function addStop(position) {
        var list = stops.slice()
        var stop = { position: Math.round(position * 1000) / 1000, color: colourAt(position) }
        list.push(stop)
        commit(list, list.length - 1)
    }
    function moveStop(index, position) {
        var list = stops.slice()
        list[index] = { position: Math.round(Math.max(0, Math.min(1, position)) * 1000) / 1000,
                        color: list[index].color }
        commit(list, index)
    }
    function recolour(index, colour) {
        var list = stops.slice()
        list[index] = { position: list[index].position, color: colour }
        commit(list, index)
    }
    function removeStop(index) {
        if (stops.length <= 2)
            return
        var list = stops.slice()
        list.splice(index, 1)
        selected = Math.min(index, list.length - 1)
        edited(JSON.stringify(list))
    }

    onStopsChanged: {
        if (selected >= stops.length)
            selected = stops.length - 1
    }

    Rectangle {
        id: bar
        objectName: "gradientStopsBar_" + editor.colorKey
        anchors { left: parent.left; right: parent.right; top: parent.top
                  leftMargin: editor.markerWidth / 2; rightMargin: editor.markerWidth / 2 }
        height: Theme.px(20)
        border.color: Theme.color("inputBorderColor")
        // Solid before the first stop and after the last, blended between neighbours.
        Rectangle {
            x: 1
            y: 1
            width: Math.max(0, editor.stops[0].position * (bar.width - 2))
            height: bar.height - 2
            color: editor.stops[0].color
        }
        Rectangle {
            readonly property var last: editor.stops[editor.stops.length - 1]
            x: 1 + last.position * (bar.width - 2)
            y: 1
            width: Math.max(0, (1 - last.position) * (bar.width - 2))
            height: bar.height - 2
            color: last.color
        }
        Repeater {
            model: editor.stops.length - 1
            delegate: Rectangle {
                readonly property var from: editor.stops[index] || editor.stops[0]
                readonly property var to: editor.stops[index + 1] || from
                x: 1 + from.position * (bar.width - 2)
                y: 1
                width: Math.max(0, (to.position - from.position) * (bar.width - 2))
                height: bar.height - 2
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: from.color }
                    GradientStop { position: 1; color: to.color }
                }
            }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: editor.addStop(mouse.x / width)
        }
    }

    Repeater {
        model: editor.stops.length
        delegate: Rectangle {
            id: marker
            objectName: "gradientStop_" + editor.colorKey + "_" + index
            readonly property var stop: editor.stops[index] || { position: 0, color: "transparent" }
            y: bar.y + bar.height + Theme.px(2)
            // Where the marker is while it is dragged; -1 at rest.
            property real dragX: -1
            x: dragX >= 0 ? dragX : bar.x + stop.position * bar.width - width / 2
            width: editor.markerWidth
            height: Theme.px(14)
            radius: Theme.px(2)
            color: stop.color
            border.width: index === editor.selected ? Theme.px(2) : 1
            border.color: index === editor.selected ? Theme.color("primarySelectedColor") : Theme.color("inputBorderColor")
            MouseArea {
                anchors.fill: parent
                // The marker's width again on each side, so that a thin marker is easy to take.
                anchors.margins: -editor.markerWidth / 2
                onPressed: editor.selected = index
                onPositionChanged: {
                    var along = Math.max(0, Math.min(bar.width, mapToItem(bar, mouse.x, mouse.y).x))
                    marker.dragX = bar.x + along - marker.width / 2
                }
                onReleased: {
                    if (marker.dragX < 0)
                        return
                    var position = (marker.dragX + marker.width / 2 - bar.x) / bar.width
                    marker.dragX = -1
                    editor.moveStop(index, position)
                }
                onCanceled: marker.dragX = -1
            }
        }
    }

    Row {
        id: tools
        anchors { left: parent.left; top: bar.bottom; topMargin: Theme.px(18) }
        spacing: Theme.px(8)
        VdColorSwatch {
            id: stopColour
            anchors.verticalCenter: parent.verticalCenter
            colorKey: editor.colorKey
            current: editor.stops[editor.selected] ? editor.stops[editor.selected].color : "transparent"
            onPicked: {
                if (action === "")
                    editor.pickerOpened()
                else
                    editor.recolour(editor.selected, color)
            }
        }
        VdLabel {
            anchors.verticalCenter: parent.verticalCenter
            text: Theme.tr("IDS_LS_STOP_LOCATION", "Location") + " "
                  + Math.round((editor.stops[editor.selected] ? editor.stops[editor.selected].position : 0) * 100) + "%"
            sizeKey: "font12"
            colorKey: "dialogTitle"
        }
        VdTextButton {
            objectName: "gradientStopDelete_" + editor.colorKey
            anchors.verticalCenter: parent.verticalCenter
            implicitHeight: Theme.px(26)
            implicitWidth: Theme.px(64)
            enabled: editor.stops.length > 2
            opacity: enabled ? 1 : 0.4
            text: Theme.tr("IDS_DELETE", "Delete")
            onClicked: editor.removeStop(editor.selected)
        }
    }
}
