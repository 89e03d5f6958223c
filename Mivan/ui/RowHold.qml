import QtQuick

// Whether a list's rows hold still under the pointer: while `active` (the pointer over them, a
// question about one of them open) and 0.7 s after it ends, since a popup that closes (the
// question) takes the pointer's hover until the pointer moves again, and the second click of a
// double click on the question's button must still find the rows in place.
//     RowHold { id: hold; active: listHover.hovered || root.asking !== null }
//     Binding { target: model; property: "holdOrder"; value: hold.holding }
Timer {
    id: root

    property bool active: false
    readonly property bool holding: active || running

    interval: 700
    onActiveChanged: if (!active) restart()
}
