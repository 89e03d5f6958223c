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

    VisaPill {
        objectName: "visaPill"
        visible: facts.visaShown
        text: facts.visaText
        symbol: facts.visaSymbol
        tint: facts.visaTint
        tooltip: facts.visaTooltip
        onActivated: facts.openVisaPage()
        Layout.alignment: Qt.AlignVCenter
    }
    GraphiteButton {
        objectName: "checkInButton"
        visible: facts.checkInState === "open"
        text: "Check in"
        symbol: "checkmark.seal"
        controlSize: Graphite.Small
        enabled: facts.checkInEnabled
        onClicked: facts.checkIn()
        Layout.alignment: Qt.AlignVCenter
    }
    TripPill {
        objectName: "checkInPill"
        visible: facts.checkInState === "soon"
        text: facts.checkInPhrase
        symbol: "clock"
        tint: facts.neutralTint
        Layout.alignment: Qt.AlignVCenter
    }
    TripPill {
        objectName: "passportPill"
        visible: facts.passportText !== ""
        text: facts.passportText
        symbol: facts.passportSymbol
        tint: facts.passportTint
        Layout.alignment: Qt.AlignVCenter
    }
    Item {
        objectName: "whichPassportPill"
        visible: facts.whichPassport
        implicitWidth: which.implicitWidth
        implicitHeight: which.implicitHeight
        Layout.alignment: Qt.AlignVCenter
        TripPill { id: which; text: "Which passport? Settings › Life"; symbol: "person.text.rectangle"; tint: facts.neutralTint }
        HoverHandler { id: whichHover }
        ToolTip.visible: whichHover.hovered
        ToolTip.delay: 500
        ToolTip.text: "Passports of more than one country are kept. Choose the one you travel on, and Mivel checks the entry rules for it."
    }
    TripPill {
        objectName: "weatherPill"
        visible: facts.weatherText !== ""
        text: facts.weatherText
        symbol: "cloud.sun"
        tint: facts.weatherTint
        Layout.alignment: Qt.AlignVCenter
    }
    Item { Layout.fillWidth: true; Layout.minimumWidth: 0 }
    JetLagPill {
        plan: facts.jetLag
        Layout.alignment: Qt.AlignVCenter
    }
    GraphiteButton {
        id: packingButton
        objectName: "packingButton"
        visible: facts.packingShown
        text: facts.packingLabel
        symbol: "suitcase"
        controlSize: Graphite.Small
        onClicked: root.showList = !root.showList
        Layout.alignment: Qt.AlignVCenter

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
                items: facts.packingItems
                doneTint: facts.doneTint
                onToggled: (itemId) => facts.toggle(itemId)
            }
        }
    }
}
