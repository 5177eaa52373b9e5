import QtQuick 2.15

// A stand-in page for the dialog host tests.
Item {}
