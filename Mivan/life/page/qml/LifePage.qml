import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health
import Mivel.Money
import Mivel.LifeCards
import Mivel.Intake
import Mivel.Life
import Mivel.Brief

// The dashboard's life page: the part bar (Money, Payments, Subscriptions, Bills) over the
// part's cards, the notices of the life model, and the footer. Files dropped anywhere on the page
// go to the life drops; "Add statement" picks them through the desktop's chooser. A focus key
// selects the part holding it and scrolls there; a landed statement switches to Money, a kept
// document to Documents.
Item {
    id: root

    // Given by the life area.
    property var life: null      // LifeModel
    property var page: null      // LifePageActions
    property var bento: null     // LifeBento
    property var comingUp: null  // ComingUpModel: the payments of the next 30 days, with "Mark paid"
    property var watch: null     // MoneyWatchActions
    property var orders: null    // the orders section's model, while orders are kept
    property url ordersView      // the view that draws it
    property var bills: null     // the bills section's model
    property url billsView
    // The Documents part, when an area keeps documents: its view and the objects it is given.
    property url recordsView
    property var records: null
    // The section bar's menu of the parts (LifePartMenu), offered while the page is shown.
    property var captionMenu: null
    // The life promises from the dashboard's list (PromiseListModel), listed on the Money part.
    property var promises: null
    // Set by the dashboard when the page is shown with a focus key.
    property string focusKey: ""

    property bool dropping: fileDrop.targeted
    property bool shown: false
    // The parts not shown are made in the background: set a moment after the page is on screen
    // with its payments read.
    property bool restMade: false
    readonly property bool onScreen: Design.pageOnScreen
    readonly property string part: life ? life.part : "money"
    property string confirmRemove: ""
    property string removeError: ""

    function reload() { if (root.life) root.life.reload() }

    onOnScreenChanged: {
        if (onScreen) shown = true
        if (page) page.onScreen = onScreen
    }
    onPageChanged: if (page) page.onScreen = onScreen
    Component.onCompleted: {
        if (onScreen) shown = true
        if (page) page.onScreen = onScreen
        useFocus()
    }
    onFocusKeyChanged: useFocus()

    // A focus key is used once: its part is selected, then the page scrolls to it.
    function useFocus() {
        if (!root.life || !root.page || root.focusKey === "")
            return
        const key = root.focusKey
        root.focusKey = ""
        const part = root.page.partForSection(key)
        if (part !== root.life.part)
            root.life.part = part
        scrollLater.target = root.page.scrollTarget(key)
        scrollLater.restart()
    }
    Timer {
        id: makeRest
        interval: 400
        running: root.shown && root.life !== null && !root.life.loading && !root.restMade
        onTriggered: root.restMade = true
    }
    Timer {
        id: scrollLater
        property string target: "top"
        interval: 350
        onTriggered: scroller.scrollTo(target)
    }

    Connections {
        target: root.life
        function onMoneyLandedChanged() { if (root.life.part !== "money") root.life.part = "money" }
        // A kept document: the Documents part, when the page has it, scrolled to its documents
        // with the new one among them.
        function onDocumentLandedChanged() {
            if (root.recordsView.toString().length === 0)
                return
            if (root.records && root.records.documents)
                root.records.documents.reload()
            root.focusKey = "documents"
        }
        function onFocusChanged() {
            if (root.life.focus !== "") {
                root.focusKey = root.life.focus
                root.life.focus = ""
            }
        }
    }
    Connections {
        target: root.page
        function onPickerUnavailable(documents) { (documents ? documentDialog : fallbackDialog).open() }
        function onStatementRemoved(source, removed, error) {
            root.confirmRemove = ""
            root.removeError = error
        }
        function onUndone(restored, error) { root.removeError = error }
    }
    // Ctrl+Z puts a removed statement back while its undo bar shows.
    Shortcut {
        sequences: [StandardKey.Undo]
        enabled: root.visible && root.page !== null && root.page.undoText !== ""
        onActivated: root.page.undoRemove()
    }

    FileDialog {
        id: fallbackDialog
        objectName: "statementDialog"
        title: "Add statement"
        fileMode: FileDialog.OpenFiles
        currentFolder: root.page ? root.page.startFolder : ""
        nameFilters: ["Statements and receipts (*.csv *.pdf *.jpg *.jpeg *.png *.heic *.heif *.tif *.tiff *.gif *.webp)"]
        onAccepted: root.page.addStatements(selectedFiles)
    }
    FileDialog {
        id: documentDialog
        objectName: "documentDialog"
        title: "Add document"
        fileMode: FileDialog.OpenFiles
        currentFolder: root.page ? root.page.startFolder : ""
        nameFilters: ["PDFs and pictures (*.pdf *.jpg *.jpeg *.png *.heic)"]
        onAccepted: root.page.addDocuments(selectedFiles)
    }

    Flickable {
        id: scroller
        objectName: "lifeScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: stack.implicitHeight + 58
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        function scrollTo(key) {
            const anchor = key === "top" ? null : stack.anchorFor(key)
            const y = anchor ? anchor.mapToItem(stack, 0, 0).y + stack.y : 0
            contentY = Math.max(0, Math.min(y, contentHeight - height))
        }
        Behavior on contentY { enabled: !Design.still; NumberAnimation { duration: 450; easing.type: Easing.OutCubic } }

        ColumnLayout {
            id: stack
            objectName: "lifeStack"
            width: Math.min(1260, scroller.width - 64)
            x: (scroller.width - width) / 2
            y: 22
            spacing: 16

            function anchorFor(key) {
                const found = []
                const walk = function(item) {
                    for (let i = 0; i < item.children.length; ++i) {
                        const c = item.children[i]
                        if (c.scrollKey === key && c.visible)
                            found.push(c)
                        walk(c)
                    }
                }
                walk(stack)
                return found.length > 0 ? found[0] : null
            }

            Notice {
                objectName: "busyNotice"
                visible: root.life !== null && root.life.busy !== ""
                Layout.fillWidth: true
                dark: true
                text: root.life ? root.life.busy : ""
                symbol: "hourglass"
            }
            RowLayout {
                objectName: "undoBar"
                visible: root.page !== null && root.page.undoText !== ""
                Layout.fillWidth: true
                spacing: 8
                Notice {
                    Layout.fillWidth: true
                    dark: true
                    text: root.page ? root.page.undoText : ""
                    symbol: "trash"
                }
                GraphiteButton {
                    objectName: "undoRemove"
                    text: "Undo"
                    symbol: "arrow.uturn.backward"
                    Accessible.name: "Undo removing the statement"
                    onClicked: root.page.undoRemove()
                }
            }
            Notice {
                objectName: "messageNotice"
                visible: root.life !== null && root.life.message !== ""
                Layout.fillWidth: true
                dark: true
                text: root.life ? root.life.message : ""
                failed: root.life !== null && root.life.failed
                symbol: "info.circle.fill"
            }

            Rise {
                index: 1
                shown: root.shown
                Layout.fillWidth: true
                Item {
                    width: parent.width
                    implicitHeight: Math.max(bar.implicitHeight, addStatement.implicitHeight)
                    height: implicitHeight
                    FloatingBar {
                        id: bar
                        objectName: "partBar"
                        anchors.horizontalCenter: parent.horizontalCenter
                        items: root.page ? root.page.parts.map(p => ({ value: p.raw, title: p.title })) : []
                        // A click sets the bar's selection itself; the page's part still leads.
                        Binding on selection { value: root.part }
                        onActivated: value => { if (root.life && value !== root.life.part) root.life.part = value }
                    }
                    GraphiteButton {
                        id: addStatement
                        objectName: "addStatement"
                        visible: root.part === "money"
                        anchors.right: parent.right
                        anchors.verticalCenter: bar.verticalCenter
                        prominent: true
                        text: "Add statement"
                        symbol: "plus"
                        ToolTip.visible: hovered
                        ToolTip.text: "A CSV or PDF from your bank's website, or a photo of a receipt."
                        Accessible.name: "Add statement"
                        onClicked: root.page.pickStatements(Window.window)
                    }
                }
            }

            // --- Money ---
            LockedFilesCard {
                objectName: "lockedFiles"
                visible: root.part === "money" && root.life !== null && root.life.locked.length > 0
                Layout.fillWidth: true
                dark: true
                items: root.life ? root.life.locked : []
                // An unlocked (or forgotten) file ends the drop's "type its password" notice.
                changed: function() { if (root.life) root.life.message = ""; root.reload() }
            }
            LifeMoneyBento {
                objectName: "bento"
                visible: root.part === "money" && root.life !== null && root.life.recent.length > 0 && root.bento !== null
                Layout.fillWidth: true
                bento: root.bento
            }
            ComingUpList {
                objectName: "comingUp"
                visible: root.part === "money" && root.comingUp !== null
                Layout.fillWidth: true
                model: root.comingUp
            }
            FlagsCard {
                objectName: "flags"
                visible: root.part === "money" && root.life !== null && root.life.recent.length > 0 && root.life.flags.length > 0
                Layout.fillWidth: true
                dark: true
                flags: root.life ? root.life.flags : []
                actions: root.watch
                onChanged: root.reload()
            }
            LifeDropCard {
                objectName: "statementDropCard"
                visible: root.part === "money" && root.life !== null && !root.life.loading && root.life.recent.length === 0
                Layout.fillWidth: true
                symbol: "creditcard.fill"
                tint: LifePageLook.green
                title: "Drop a bank statement or a receipt"
                text: "Download a CSV or PDF from your bank's website, or snap a receipt. Mivel reads it on this computer, with no bank login; a file it can't read itself goes to your AI, which may run at a hosted service."
            }
            PromiseList {
                objectName: "lifePromises"
                property string scrollKey: "promises"
                visible: root.part === "money" && root.promises !== null && root.promises.count > 0
                Layout.fillWidth: true
                title: "Promises"
                list: root.promises
            }

            // --- Payments, Subscriptions, Bills ---
            // A part other than the one shown is made in the background once the page is on
            // screen with its payments (asynchronously, between frames), so opening the page
            // doesn't wait for rows nobody sees yet; selecting a part still being made finishes
            // it at once, and a part once shown or made stays.
            Loader {
                objectName: "paymentsPart"
                visible: root.part === "payments"
                Layout.fillWidth: true
                // Once shown, a part is kept when another is shown.
                property bool made: false
                onVisibleChanged: if (visible) made = true
                Component.onCompleted: if (visible) made = true
                active: made || visible || root.restMade
                asynchronous: !visible
                sourceComponent: Component {
                    ColumnLayout {
                        spacing: 16
                        RowLayout {
                            objectName: "paymentsRow"
                            Layout.fillWidth: true
                            spacing: 16
                            property string scrollKey: "payments"
                            // Two cards of equal width, ending level.
                            // Glows when a statement's payments land.
                            LandingGlow {
                                objectName: "latestGlow"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 100
                                Layout.fillHeight: true
                                Layout.alignment: Qt.AlignTop
                                implicitHeight: latest.implicitHeight
                                token: root.life ? root.life.moneyLanded : 0
                                radius: 22
                                tint: LifePageLook.green
                                onAppear: false
                                PaymentsCard {
                                    id: latest
                                    objectName: "latestCard"
                                    anchors.fill: parent
                                    title: "Latest"
                                    note: root.page ? root.page.latestNote : ""
                                    rows: root.page ? root.page.latest : []
                                }
                            }
                            PaymentsCard {
                                objectName: "merchantsCard"
                                Layout.fillWidth: true
                                Layout.preferredWidth: 100
                                Layout.fillHeight: true
                                Layout.alignment: Qt.AlignTop
                                title: "Most money to"
                                note: root.page ? root.page.monthName : ""
                                rows: root.page ? root.page.merchants : []
                            }
                        }
                        StatementsSection {
                            objectName: "statements"
                            visible: root.page !== null && root.page.statements.length > 0
                            Layout.fillWidth: true
                            page: root.page
                            confirming: root.confirmRemove
                            error: root.removeError
                            onAsk: source => { root.removeError = ""; root.confirmRemove = source }
                            onKeep: root.confirmRemove = ""
                            onRemove: source => root.page.removeStatement(source)
                        }
                    }
                }
            }

            Loader {
                objectName: "subscriptionsPart"
                visible: root.part === "subscriptions"
                Layout.fillWidth: true
                // Once shown, a part is kept when another is shown.
                property bool made: false
                onVisibleChanged: if (visible) made = true
                Component.onCompleted: if (visible) made = true
                active: made || visible || root.restMade
                asynchronous: !visible
                sourceComponent: Component {
                    SubscriptionsSection {
                        objectName: "subscriptions"
                        property string scrollKey: "subscriptions"
                        dark: true
                        subscriptions: root.life ? root.life.subscriptions : []
                        maybes: root.life ? root.life.maybes : []
                        unusedDays: root.life ? root.life.unusedDays : ({})
                        changed: root.reload
                    }
                }
            }

            // The Documents part: the documents and the car and home sections, a view of the
            // area that keeps them.
            Loader {
                objectName: "recordsPart"
                visible: root.part === "records"
                Layout.fillWidth: true
                property bool made: false
                onVisibleChanged: if (visible) made = true
                Component.onCompleted: if (visible) made = true
                active: root.recordsView.toString().length > 0 && (made || visible || root.restMade)
                asynchronous: !visible
                source: root.recordsView
                onLoaded: {
                    item.parts = Qt.binding(() => root.records)
                    item.page = Qt.binding(() => root.page)
                }
            }

            // The bills section (the paperwork's view over the bills list), then the forecast.
            Loader {
                objectName: "billsPart"
                visible: root.part === "bills"
                Layout.fillWidth: true
                // Once shown, a part is kept when another is shown.
                property bool made: false
                onVisibleChanged: if (visible) made = true
                Component.onCompleted: if (visible) made = true
                active: made || visible || root.restMade
                asynchronous: !visible
                sourceComponent: Component {
                    ColumnLayout {
                        spacing: 16
                        Loader {
                            objectName: "billsSection"
                            Layout.fillWidth: true
                            active: root.bills !== null
                            function load() { if (active && source.toString() === "") setSource(root.billsView, { section: root.bills, dark: true }) }
                            onActiveChanged: load()
                            Component.onCompleted: load()
                        }
                        MoneyForecastCard {
                            objectName: "forecast"
                            property string scrollKey: "bills"
                            visible: root.page !== null && root.page.moneyAlerts
                            Layout.fillWidth: true
                            dark: true
                            outgoing: root.life ? root.life.outgoing : []
                            balance: root.life ? root.life.balance : null
                            actions: root.watch
                            onChanged: root.reload()
                        }
                        Text {
                            objectName: "billsOff"
                            visible: root.page !== null && !root.page.moneyAlerts
                            Layout.fillWidth: true
                            text: "The money forecast is switched off in Settings › Life."
                            color: HealthKit.secondaryText
                            font.pixelSize: 13
                            horizontalAlignment: Text.AlignHCenter
                        }
                    }
                }
            }

            // The orders part: the paperwork's own view over its section model.
            Loader {
                id: ordersPart
                objectName: "ordersPart"
                visible: root.part === "orders"
                Layout.fillWidth: true
                property bool made: false
                onVisibleChanged: if (visible) made = true
                active: root.orders !== null && (made || visible || root.restMade)
                asynchronous: !visible
                property string scrollKey: "orders"
                function load() { if (active && source.toString() === "") setSource(root.ordersView, { section: root.orders, dark: true }) }
                onActiveChanged: load()
                // A load begun in the background and finished at once when the part is opened
                // (its `asynchronous` turning false) comes without the properties it was given.
                onLoaded: {
                    item.section = root.orders
                    item.dark = true
                }
                Component.onCompleted: { if (visible) made = true; load() }
            }

            // --- Footer ---
            Row {
                objectName: "privacyNote"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 8
                spacing: 7
                Symbol { name: "lock.fill"; size: 11; color: HealthKit.secondaryText; anchors.verticalCenter: parent.verticalCenter }
                SizedText {
                    objectName: "lifePrivacyText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Stays on this computer. Mivel keeps payments and dates, not account numbers or a document's number."
                    size: 11.5
                    color: HealthKit.secondaryText
                }
            }
        }
    }

    FileDrop {
        id: fileDrop
        objectName: "pageDrop"
        anchors.fill: parent
        // A drop is always taken: what can't be read is said on the page.
        perform: paths => {
            if (root.page !== null)
                root.page.drop(paths)
            return true
        }
    }

    // While files are dragged over the page, or a dropped file is read.
    DropOverlay {
        objectName: "dropOverlay"
        anchors.fill: parent
        reading: root.life ? root.life.reading : null
        dropping: root.dropping
        documents: root.part === "records"
    }
}
