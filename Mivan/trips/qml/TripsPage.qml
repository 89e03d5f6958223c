import QtQuick
import QtQuick.Controls
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Trips
import Mivel.Signals
import Mivel.Brief

// The dashboard's trips page, from the trips area's TripsPage model (`trips`): the header with
// the summary of the next departures and the board counting down to the first, then the nearest
// trip as the wide pass with its day of travel under it, and the others as tall passes, two to a
// row. The texts follow the clock
// every 30 seconds (on the half minute and the minute) while the page is on screen. Trips found
// but not sure enough to show as passes are put to the user as questions on the To check part,
// which the bar under the header offers while one waits; an answered one leaves the list. The
// promises made about trips are listed on the Promises part, offered while there is one.
SectionScroll {
    id: root

    property var trips: null // TripsPage
    property var promises: null // PromiseListModel of the promises about trips
    property string focusKey: ""
    readonly property var passes: trips ? trips.passes : []
    readonly property var board: trips ? trips.board : ({})
    readonly property var maybes: trips ? trips.maybes : []
    readonly property string part: trips ? trips.part : "trips"

    objectName: "tripsPage"

    Timer {
        id: clock
        running: root.onScreen && root.trips !== null
        repeat: true
        interval: 30000 - (Date.now() % 30000) + 20
        onRunningChanged: if (running) { interval = 30000 - (Date.now() % 30000) + 20; root.trips.tick() }
        onTriggered: {
            interval = 30000 - (Date.now() % 30000) + 20
            root.trips.tick()
        }
    }

    Arrive {
        index: 0
        shown: root.shown
        width: parent ? parent.width : 0
        height: header.height
        PageHeader {
            id: header
            width: parent.width
            eyebrow: "Trips"
            title: "Trips"
            subtitle: root.trips ? root.trips.subtitle : ""
            DepartureBoard {
                visible: (root.board.heading || "").length > 0
                board: root.board
            }
        }
    }

    // Trips, and To check while a question waits (a bar of one item draws nothing).
    Arrive {
        index: 1
        shown: root.shown
        width: parent ? parent.width : 0
        height: partBar.implicitHeight
        FloatingBar {
            id: partBar
            objectName: "tripsPartBar"
            anchors.horizontalCenter: parent.horizontalCenter
            items: root.trips ? root.trips.parts.map(p => ({ value: p.part, title: p.title })) : []
            Binding on selection { value: root.part }
            onActivated: value => { if (root.trips) root.trips.part = value }
        }
    }

    Arrive {
        index: 1
        shown: root.shown
        visible: root.part === "trips" && (!root.trips || !root.trips.loaded)
        width: parent ? parent.width : 0
        height: visible ? loading.height : 0
        LoadingCard {
            id: loading
            width: parent.width
            text: "Looking for flights and trains…"
        }
    }

    Arrive {
        index: 1
        shown: root.shown
        visible: root.part === "trips" && root.trips !== null && root.trips.loaded && root.passes.length === 0
        width: parent ? parent.width : 0
        height: visible ? empty.height : 0
        EmptyCard {
            id: empty
            objectName: "noTrips"
            width: parent.width
            symbol: "airplane"
            tint: TripLook.emptyTint
            title: "No trips coming up"
            text: root.trips ? root.trips.emptyText : ""
        }
    }

    Arrive {
        index: 1
        shown: root.shown
        visible: root.part === "promises" && root.promises !== null && root.promises.count > 0
        width: parent ? parent.width : 0
        height: visible ? tripPromises.implicitHeight : 0
        PromiseList {
            id: tripPromises
            objectName: "tripPromises"
            width: parent.width
            title: "Promises for your trips"
            list: root.promises
        }
    }

    // The To check part: the unsure trips, one question each.
    Arrive {
        index: 1
        shown: root.shown
        visible: root.part === "unsure" && root.maybes.length > 0
        width: parent ? parent.width : 0
        height: visible ? unsure.implicitHeight : 0
        Column {
            id: unsure
            objectName: "unsureTrips"
            width: parent.width
            spacing: 14
            // The heading over the card: an amber badge, the title and what an answer does.
            Row {
                spacing: 11
                Rectangle {
                    width: 30; height: 30; radius: 9
                    color: Theme.alpha(Graphite.amber, 0.12)
                    border.width: 1
                    border.color: Theme.alpha(Graphite.amber, 0.28)
                    Symbol {
                        objectName: "unsureSymbol"
                        anchors.centerIn: parent
                        name: "questionmark.bubble"
                        size: 13
                        color: Graphite.amber
                    }
                }
                Text {
                    text: "Mivel isn't sure"
                    textFormat: Text.PlainText
                    font.pixelSize: 19
                    font.weight: Font.DemiBold
                    color: PageKit.ink
                    anchors.verticalCenter: parent.verticalCenter
                    Accessible.role: Accessible.Heading
                }
                Text {
                    objectName: "unsureDetail"
                    text: "Say yes or no \u2014 it learns what to leave out"
                    textFormat: Text.PlainText
                    font.pixelSize: 13
                    color: PageKit.white(0.55)
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Rectangle {
                objectName: "unsureCard"
                width: parent.width
                height: unsureColumn.implicitHeight + 36
                radius: 24
                color: PageKit.white(0.06)
                Column {
                    id: unsureColumn
                    x: 18; y: 18
                    width: parent.width - 36
                    spacing: 4
                    Repeater {
                        model: root.maybes
                        delegate: MaybeRow {
                            required property var modelData
                            width: unsureColumn.width
                            row: modelData
                            whyOpen: false
                            // The dashboard is always dark.
                            ink: PageKit.ink
                            tick: PageKit.statusGreen
                        }
                    }
                }
            }
        }
    }

    Arrive {
        index: 1
        shown: root.shown
        visible: root.part === "trips" && root.passes.length > 0
        width: parent ? parent.width : 0
        height: visible ? hero.implicitHeight : 0
        TripPass {
            id: hero
            width: parent.width
            height: implicitHeight
            hero: true
            pass: root.passes.length > 0 ? root.passes[0] : ({})
            page: root.trips
        }
    }

    // The first trip's day of travel, with its leave-home step once the drive is known.
    Arrive {
        index: 2
        shown: root.shown
        visible: root.part === "trips" && root.passes.length > 0 && journey.model.valid
        width: parent ? parent.width : 0
        height: visible ? journey.implicitHeight : 0
        TripJourney {
            id: journey
            objectName: "journey"
            width: parent.width
            value: root.passes.length > 0 ? root.passes[0].value : null
            leave: root.passes.length > 0 ? root.passes[0].leave : undefined
            flat: root.Design.flat
        }
    }

    Arrive {
        index: 2
        shown: root.shown
        visible: root.part === "trips" && root.passes.length > 1
        width: parent ? parent.width : 0
        height: visible ? grid.implicitHeight : 0
        Grid {
            id: grid
            objectName: "otherPasses"
            width: parent.width
            columns: 2
            columnSpacing: 16
            rowSpacing: 16
            Repeater {
                model: root.passes.length > 1 ? root.passes.slice(1) : []
                delegate: TripPass {
                    required property var modelData
                    width: (grid.width - grid.columnSpacing) / 2
                    height: implicitHeight
                    pass: modelData
                    page: root.trips
                }
            }
        }
    }
}
