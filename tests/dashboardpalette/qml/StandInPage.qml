import QtQuick

// A page an area brings, standing in for the life page: it shows the focus key the window sets (focusKey).
Item {
    property string focusKey: ""
    objectName: "standInPage"
}
