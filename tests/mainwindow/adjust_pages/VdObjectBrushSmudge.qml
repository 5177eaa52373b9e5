import QtQuick 2.15

// Stands in for the brush smudge dialog, which comes with its effect.
Item {
    objectName: "brushSmudgeStandIn"
}
