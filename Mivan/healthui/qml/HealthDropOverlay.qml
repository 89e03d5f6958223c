import QtQuick
import Mivel.Ui
import Mivel.Health
import Mivel.Intake

// Over the health page: while a dropped or chosen file is read, its reading card in the violet
// accent, fading in and flying off once the reading lets go; otherwise, while files are dragged
// over the page, the drop target. A reading shows even during a drag.
Item {
    id: root

    property var reading: ({})
    property bool dropping: false

    readonly property bool hasReading: reading !== null && reading !== undefined && reading.id !== undefined
    readonly property var spring: Motion.spring(0.3, 1)
    // The last reading stays on the card while it flies off.
    property var shownReading: null
    property real flight: 0

    // Reads `reading` itself: in its change handler the binding of `hasReading` may not have moved.
    function follow() {
        if (reading !== null && reading !== undefined && reading.id !== undefined) {
            leaving.stop()
            flight = 0
            shownReading = reading
        } else if (shownReading !== null) {
            if (Design.still) shownReading = null
            else leaving.restart()
        }
    }
    onReadingChanged: follow()
    Component.onCompleted: follow()

    NumberAnimation {
        id: leaving
        target: root; property: "flight"; from: 0; to: 1
        duration: 2 * root.spring.duration; easing.type: Easing.InOutQuad
        onFinished: { root.shownReading = null; root.flight = 0 }
    }

    Loader {
        objectName: "healthDropZone"
        anchors.fill: parent
        active: !root.hasReading && root.dropping
        sourceComponent: DropZone {
            title: "Drop it here"
            subtitle: "Blood tests are read on this computer \u00b7 meal photos go to your AI"
            symbol: "arrow.down.doc.fill"
            tint: HealthKit.accent
            dark: true
        }
    }

    // Behind the card, the page dimmed while it is read; it takes no clicks or drops.
    Rectangle {
        objectName: "healthReadingBackdrop"
        anchors.fill: parent
        visible: root.shownReading !== null
        color: Theme.shadowAt(0.38)
        opacity: 1 - root.flight
    }

    // Made when a reading first shows (the page's first frame doesn't build it), then kept.
    Loader {
        id: flightLoader
        anchors.horizontalCenter: parent.horizontalCenter
        y: 90
        width: Math.min(900, parent.width - 64)
        property bool made: false
        active: made || root.shownReading !== null
        onLoaded: made = true
        sourceComponent: FlyToCard {
            // Fades in from its first frame as it did when it was there all along.
            property bool shows: false
            objectName: "healthReadingFlight"
            height: card.implicitHeight
            visible: root.shownReading !== null
            opacity: shows ? 1 : 0
            Component.onCompleted: shows = Qt.binding(() => root.shownReading !== null)
            Behavior on opacity { enabled: !Design.still; NumberAnimation { duration: root.spring.duration } }
            p: root.flight
            ReadingCard {
                id: card
                width: parent.width
                reading: root.shownReading
                tint: HealthKit.accent
                dark: true
            }
        }
    }
}
