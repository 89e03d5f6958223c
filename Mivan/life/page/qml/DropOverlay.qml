import QtQuick
import Mivel.Ui
import Mivel.Intake
import Mivel.Life

// Over the whole page: while a dropped file is read, its reading card in the life green, fading
// in and, once the reading is over, flying off towards the card that takes its result; otherwise,
// while files are dragged over the page, the drop target, fading in and out.
Item {
    id: root

    property var reading: null
    property bool dropping: false
    // Whether the page shows its Documents part: the drop target then speaks of documents alone.
    property bool documents: false

    readonly property bool hasReading: reading !== null && reading !== undefined
    readonly property var spring: Motion.spring(0.3, 1)
    readonly property bool still: Design.still
    // The reading the card shows: the last one stays while the card flies off.
    property var shownReading: null
    property real flight: 0
    property real arrival: 0

    // Reads `reading` itself: in its change handler the bindings on it may not have moved yet.
    function follow() {
        if (reading !== null && reading !== undefined) {
            leaving.stop()
            const fresh = shownReading === null || flight > 0
            shownReading = reading
            flight = 0
            if (fresh) {
                arrival = 0
                if (still) arrival = 1
                else arriving.restart()
            }
        } else if (shownReading !== null) {
            arriving.stop()
            if (still) { shownReading = null; flight = 0 }
            else leaving.restart()
        }
    }
    onReadingChanged: follow()
    Component.onCompleted: follow()

    NumberAnimation {
        id: arriving
        target: root; property: "arrival"; to: 1
        duration: root.spring.duration; easing.type: root.spring.easingType
    }
    NumberAnimation {
        id: leaving
        target: root; property: "flight"; from: 0; to: 1
        duration: 2 * root.spring.duration; easing.type: Easing.InOutQuad
        onFinished: { root.shownReading = null; root.flight = 0 }
    }

    Item {
        id: zoneHolder
        anchors.fill: parent
        opacity: !root.hasReading && root.dropping ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { enabled: !root.still; NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType } }
        Loader {
            anchors.fill: parent
            active: zoneHolder.visible
            sourceComponent: DropZone {
                title: "Drop it here"
                // Every file is routed by what it is; on the Documents part the line speaks of documents.
                subtitle: root.documents ? "Kept with the date it runs out — never its number"
                                         : "Statements and receipts go to Money · documents are kept with the date they run out"
                symbol: "arrow.down.doc.fill"
                tint: LifePageLook.green
                dark: true
            }
        }
    }

    // Behind the card, the page dimmed while it is read; it takes no clicks or drops.
    Rectangle {
        objectName: "readingBackdrop"
        anchors.fill: parent
        visible: root.shownReading !== null
        color: Theme.shadowAt(0.38)
        opacity: root.arrival * (1 - root.flight)
    }

    FlyToCard {
        id: flyer
        objectName: "readingFlight"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 90
        width: Math.min(900, parent.width - 64)
        height: card.implicitHeight
        visible: root.shownReading !== null
        opacity: root.arrival
        p: root.flight
        ReadingCard {
            id: card
            width: parent.width
            reading: root.shownReading
            tint: LifePageLook.green
            dark: true
        }
    }
}
