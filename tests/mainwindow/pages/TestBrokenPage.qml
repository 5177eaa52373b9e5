import QtQuick 2.15

// A page that fails to load.
Item {
    noSuchProperty: 1
}
