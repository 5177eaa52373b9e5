import QtQuick 2.15

// Stands in for the radial blur dialog, which comes with its effect.
Item {
    objectName: "radialBlurStandIn"
}
