import QtQuick

// Whether `target` lies wholly inside the thread's visible area. Qt Quick's software renderer
// doesn't clip shapes to a scrolling area, so the thread's shapes (the assistant's mark, the
// spinner) are shown only while they are wholly inside it.
QtObject {
    id: watch

    property Item target
    property var context
    property bool inside: true

    function measure() {
        const viewport = watch.context ? watch.context.threadViewport : null
        if (!viewport || !watch.target || !watch.target.visible) {
            watch.inside = true
            return
        }
        const top = watch.target.mapToItem(viewport, 0, 0).y
        watch.inside = top >= 0 && top + watch.target.height <= viewport.height
    }

    property Connections follow: Connections {
        target: watch.context
        function onThreadMoved() { watch.measure() }
    }
    Component.onCompleted: measure()
}
