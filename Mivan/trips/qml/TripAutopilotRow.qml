import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Trips

// The strip under a trip of what is left to do before leaving: the entry requirement, online
// check-in (the time it opens, then a "Check in" button), passport warnings, the destination's
// weather and the packing list in a popover. It loads its facts itself.
//
//     TripAutopilotRow { trip: <the trip's stored JSON form>; packing: <its stored list or {}> }
RowLayout {
    id: root
    // The trip in its stored JSON form (the keys of "mail-trips.json").
    property var trip: ({})
    // The trip's stored packing list to start from ({} for none).
    property var packing: ({})
    property bool plain: false
    property bool entryShown: false
    property bool showList: false
    readonly property alias model: facts
    // The first line's height: the pills and the buttons are centred on it.
    readonly property real pillHeight: weatherPill.implicitHeight
    readonly property real buttonHeight: Math.max(jetLagPill.visible ? jetLagPill.implicitHeight : 0,
                                                 packingButton.visible ? packingButton.implicitHeight : 0)

    spacing: 6

    TripAutopilotRowModel {
        id: facts
        trip: root.trip
        Component.onCompleted: packing = root.packing
    }
    Timer {
        interval: 60000
        repeat: true
        running: root.visible
        onTriggered: facts.refreshClock()
    }

    // The pills, leading; past them the flexible space. Where the strip is narrower than its pills
    // they go on to a second line, so the jet-lag pill and the packing button at the trailing
    // end always keep their place.
    Flow {
        id: pills
        objectName: "preparationPills"
        spacing: 6
        Layout.fillWidth: true
        Layout.preferredWidth: 0
        Layout.minimumWidth: 0
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: Math.max(0, (root.buttonHeight - root.pillHeight) / 2)
        VisaPill {
            objectName: "visaPill"
            visible: facts.visaShown
            text: facts.visaText
            symbol: facts.visaSymbol
            tint: facts.visaTint
            tooltip: facts.visaTooltip
            onActivated: facts.openVisaPage()
        }
        Item {
            objectName: "visaUnsavedPill"
            visible: facts.visaShown && facts.visaUnsaved !== ""
            implicitWidth: unsavedPill.implicitWidth
            implicitHeight: unsavedPill.implicitHeight
            TripPill { id: unsavedPill; text: "Entry answer not saved"; symbol: "exclamationmark.triangle.fill"; tint: Theme.orange }
            HoverHandler { id: unsavedHover }
            // The reason holds the file's path and the system's words: plain text.
            PlainToolTip {
                visible: unsavedHover.hovered
                delay: 500
                text: facts.visaUnsaved
            }
        }
        GraphiteButton {
            objectName: "checkInButton"
            visible: facts.checkInState === "open"
            text: "Check in"
            symbol: "checkmark.seal"
            controlSize: Graphite.Small
            enabled: facts.checkInEnabled
            onClicked: facts.checkIn()
        }
        TripPill {
            objectName: "checkInPill"
            visible: facts.checkInState === "soon"
            text: facts.checkInPhrase
            symbol: "clock"
            tint: facts.neutralTint
        }
        TripPill {
            objectName: "passportPill"
            visible: facts.passportText !== ""
            text: facts.passportText
            symbol: facts.passportSymbol
            tint: facts.passportTint
        }
        Item {
            objectName: "whichPassportPill"
            visible: facts.whichPassport
            implicitWidth: which.implicitWidth
            implicitHeight: which.implicitHeight
            TripPill { id: which; text: "Which passport? Settings › Life"; symbol: "person.text.rectangle"; tint: facts.neutralTint }
            HoverHandler { id: whichHover }
            ToolTip.visible: whichHover.hovered
            ToolTip.delay: 500
            ToolTip.text: "Passports of more than one country are kept. Choose the one you travel on, and Mivel checks the entry rules for it."
        }
        TripPill {
            id: weatherPill
            objectName: "weatherPill"
            visible: facts.weatherText !== ""
            text: facts.weatherText
            symbol: "cloud.sun"
            tint: facts.weatherTint
        }
    }
    JetLagPill {
        id: jetLagPill
        plan: facts.jetLag
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: Math.max(0, (root.pillHeight - implicitHeight) / 2)
    }
    GraphiteButton {
        id: packingButton
        objectName: "packingButton"
        visible: facts.packingShown
        text: facts.packingLabel
        symbol: "suitcase"
        controlSize: Graphite.Small
        onClicked: root.showList = !root.showList
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: Math.max(0, (root.pillHeight - implicitHeight) / 2)

        Popup {
            id: popover
            objectName: "packingPopover"
            y: packingButton.height + 4
            x: packingButton.width - width
            padding: 16
            width: 300 + leftPadding + rightPadding
            visible: root.showList
            onClosed: root.showList = false
            background: Rectangle { radius: 10; color: Theme.windowFill; border.color: Theme.outline }
            contentItem: PackingList {
                title: facts.packingTitle
                weather: facts.weatherText
                note: facts.packingNote
                items: facts.packingItems
                doneTint: facts.doneTint
                onToggled: (itemId) => facts.toggle(itemId)
            }
        }
    }
}
