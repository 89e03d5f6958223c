import QtQuick
import QtQuick.Controls
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Home

// The dashboard's Home page: the header with Find devices, the Rooms / Bills / Upkeep bar, and
// the part shown. With Home off: the card that turns it on, then the house bills. Rooms: the
// away-from-home line, the house card with the picked room's panel, the one problem line (what
// the last action that failed said) and, with nothing connected, what a scan may find. Every
// change goes through the page's model, which waits for the device and shows its answer.
SectionScroll {
    id: root

    // Given by the home area.
    property var home: null // HomeSection
    property string billsView: ""
    property var billsModel: null
    property string focusKey: ""
    property var household: null // HouseholdCards; none when the root handed no sources
    // The sheets open over the page: the connect sheet for one found thing, the room editor.
    readonly property var connecting: home ? home.connecting : null
    readonly property var editing: home ? home.editing : null

    readonly property bool enabled_: home ? home.enabled : false
    readonly property bool rooms: home ? home.part === "rooms" : true

    onOnScreenChanged: {
        if (home)
            home.onScreen = onScreen
        // What is due and what is coming are read again whenever the page comes back.
        if (onScreen && household)
            household.read()
    }
    onFlatChanged: if (home) home.flat = flat
    Component.onCompleted: if (home) { home.flat = flat; home.onScreen = onScreen }
    Component.onDestruction: if (home) home.onScreen = false
    // A sheet opens when the model makes one and closes when it is gone.
    onConnectingChanged: connecting ? connectPopup.open() : connectPopup.close()
    onEditingChanged: editing ? editorPopup.open() : editorPopup.close()
    onFocusKeyChanged: {
        if (!home) return
        if (focusKey === "bills" || focusKey === "upkeep" || focusKey === "rooms") home.part = focusKey
    }

    Arrive {
        index: 0
        shown: root.shown
        width: parent ? parent.width : 0
        PageHeader {
            width: parent.width
            eyebrow: "Worked from this computer"
            title: "Home"
            subtitle: root.home ? root.home.subtitle : ""
            art: "home"
            artHeight: 170
            GraphiteButton {
                objectName: "findButton"
                visible: root.enabled_ && root.home && root.home.canScan
                enabled: root.home ? !root.home.scanning : false
                symbol: "dot.radiowaves.left.and.right"
                text: root.home && root.home.scanning ? "Looking\u2026" : "Find devices"
                ToolTip.visible: hovered
                ToolTip.text: "Looks for what's on your home network \u2014 nothing is paired or changed"
                onClicked: if (root.home) root.home.scan()
            }
        }
    }

    Arrive {
        index: 1
        shown: root.shown
        visible: root.enabled_
        width: parent ? parent.width : 0
        FloatingBar {
            objectName: "partBar"
            anchors.horizontalCenter: parent.horizontalCenter
            items: [{ value: "rooms", title: "Rooms" }, { value: "bills", title: "Bills" }, { value: "upkeep", title: "Upkeep" }]
            selection: root.home ? root.home.part : "rooms"
            onActivated: value => { if (root.home) root.home.part = value }
        }
    }

    Arrive {
        index: 1
        shown: root.shown
        visible: !root.enabled_
        width: parent ? parent.width : 0
        EmptyCard {
            objectName: "homeOffCard"
            width: parent.width
            symbol: "house.fill"
            tint: HomeLook.homeHex
            title: "Home is off"
            text: "Turn it on to connect your TV, lights and plugs from this computer. No account, and it stays on your network."
            actionLabel: "Turn on Home"
            onAction: if (root.home) root.home.turnOn()
        }
    }

    // ---- Rooms ----
    Text {
        objectName: "awayLine"
        visible: root.enabled_ && root.rooms && root.home && root.home.out
        width: parent ? parent.width : 0
        text: "You're out. Your devices answer when this computer is on your home Wi-Fi."
        wrapMode: Text.Wrap
        font.pixelSize: 13
        color: HomeLook.orange
    }
    Arrive {
        index: 1
        shown: root.shown
        visible: root.enabled_ && root.rooms && root.home && (root.home.hasDevices || root.home.shortcuts.length > 0)
        width: parent ? parent.width : 0
        height: modes.implicitHeight
        HomeModesRow {
            id: modes
            width: parent.width
            row: root.home ? root.home.modesRow : null
        }
    }
    Arrive {
        index: 1
        shown: root.shown
        visible: root.enabled_ && root.rooms && root.home && root.home.rooms.length > 0
        width: parent ? parent.width : 0
        HouseCard {
            objectName: "houseCard"
            width: parent.width
            home: root.home
            editable: true
            onEdit: room => { if (root.home) root.home.edit(room) }
        }
    }
    SizedText {
        objectName: "problemLine"
        visible: root.enabled_ && root.rooms && root.home && root.home.problem.length > 0
        width: parent ? parent.width : 0
        text: root.home ? root.home.problem : ""
        wrapMode: Text.Wrap
        size: 12.5
        color: HomeLook.problem
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }
    Text {
        objectName: "saidLine"
        visible: root.enabled_ && root.rooms && root.home && root.home.problem.length === 0 && root.home.said.length > 0
        width: parent ? parent.width : 0
        text: root.home ? root.home.said : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 13
        color: HomeLook.grey
    }
    Arrive {
        index: 2
        shown: root.shown
        visible: root.enabled_ && root.rooms && instruments.any
        width: parent ? parent.width : 0
        height: instruments.height
        HomeInstruments {
            id: instruments
            width: parent.width
            view: root.home ? root.home.instruments : ({})
            onLock: deviceId => { if (root.home) root.home.askToLock(deviceId) }
        }
    }
    Arrive {
        index: 1
        shown: root.shown
        visible: root.enabled_ && root.rooms && root.home && !root.home.hasDevices && !root.home.scanned
        width: parent ? parent.width : 0
        EmptyCard {
            objectName: "nothingCard"
            width: parent.width
            symbol: "point.3.connected.trianglepath.dotted"
            tint: HomeLook.homeHex
            title: "Nothing connected yet"
            text: root.home && root.home.scanning ? "Looking for what's on your network\u2026"
                                                  : "Find devices shows what's on your network, and what Mivel can connect to."
        }
    }

    Arrive {
        index: 2
        shown: root.shown
        visible: root.enabled_ && root.rooms && root.home && root.home.scanned
                 && (foundCard.rows.length > 0 || !root.home.hasDevices)
        width: parent ? parent.width : 0
        height: foundCard.implicitHeight
        FoundCard {
            id: foundCard
            width: parent.width
            card: root.home ? root.home.foundCard : null
        }
    }

    // ---- Bills: the house bills (also while Home is off) ----
    Arrive {
        index: 3
        shown: root.shown
        visible: root.billsView.length > 0 && (!root.enabled_ || (root.home && root.home.part === "bills"))
        width: parent ? parent.width : 0
        height: bills.item ? bills.item.implicitHeight : 0
        Loader {
            id: bills
            objectName: "billsCard"
            width: parent.width
            active: parent.visible
            source: root.billsView
            onLoaded: {
                item.width = Qt.binding(() => bills.width)
                item.model = root.billsModel
                item.shown = Qt.binding(() => root.shown)
            }
        }
    }

    // ---- Upkeep: the household cards (also while Home is off) ----
    Arrive {
        index: 3
        shown: root.shown
        visible: root.household !== null && householdCards.any && (!root.enabled_ || (root.home && root.home.part === "upkeep"))
        width: parent ? parent.width : 0
        height: householdCards.implicitHeight
        HouseholdCards {
            id: householdCards
            width: parent.width
            cards: root.household
        }
    }

    Popup {
        id: connectPopup
        objectName: "connectPopup"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        padding: 0
        closePolicy: Popup.CloseOnEscape
        HomeConnectSheet { sheet: root.connecting }
        // Escape is Cancel: the sheet keeps nothing and says it closed.
        onClosed: if (root.connecting) root.connecting.cancel()
    }
    Popup {
        id: editorPopup
        objectName: "editorPopup"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        padding: 0
        closePolicy: Popup.CloseOnEscape
        HomeRoomEditor { editor: root.editing }
        onClosed: if (root.editing) root.editing.cancel()
    }

    Dialog {
        id: lockDialog
        objectName: "lockDialog"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        visible: root.home ? root.home.locking.id !== undefined : false
        title: root.home && root.home.locking.name !== undefined ? "Lock " + root.home.locking.name + "?" : ""
        // the lock's name comes from the home's devices: drawn as plain text
        header: Label {
            text: lockDialog.title
            textFormat: Text.PlainText
            visible: text.length > 0
            elide: Label.ElideRight
            font.bold: true
            padding: 12
            CutTip {}
        }
        Label {
            text: "Mivel only ever locks. Unlocking stays with you."
            wrapMode: Text.Wrap
        }
        footer: DialogButtonBox {
            Button {
                objectName: "lockConfirm"
                text: "Lock"
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
                onClicked: if (root.home) root.home.lock()
            }
            Button {
                text: "Cancel"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
                onClicked: if (root.home) root.home.cancelLock()
            }
        }
        onClosed: if (root.home && root.home.locking.id !== undefined) root.home.cancelLock()
    }
}
