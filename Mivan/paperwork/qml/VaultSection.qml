import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Mivel.Ui
import Mivel.Health
import Mivel.Paperwork

// "Receipts & warranties": the kept receipts, invoices and warranties newest first, found by a
// search and a few filters, with "Add receipt" and a drop target of its own. `section` is the
// VaultSection.
ColumnLayout {
    id: root

    property var section: null
    readonly property color tint: PaperworkLook.vault
    readonly property var filters: [
        { label: "All", value: "all" }, { label: "Warranties", value: "warranty" },
        { label: "Medical", value: "medical" }, { label: "Home", value: "home" },
        { label: "Car", value: "car" }, { label: "Work", value: "work" }]

    objectName: "vaultSection"
    spacing: 14

    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        SectionTitle {
            Layout.fillWidth: true
            title: "Receipts & warranties"
            detail: root.section ? root.section.summary : ""
            symbol: "archivebox.fill"
            tint: root.tint
        }
        GraphiteButton {
            objectName: "addReceipt"
            text: root.section && root.section.adding ? "Reading…" : "Add receipt"
            symbol: root.section && root.section.adding ? "hourglass" : "plus"
            enabled: root.section !== null && !root.section.adding
            ToolTip.visible: hovered
            ToolTip.delay: 800
            ToolTip.text: "A PDF or a photo of a receipt or invoice — read on this computer and kept in Mivel's private vault"
            onClicked: root.section.pickFiles(Window.window)
        }
    }

    Notice {
        objectName: "vaultMessage"
        Layout.fillWidth: true
        visible: root.section !== null && root.section.message.length > 0
        dark: true
        text: root.section ? root.section.message : ""
        failed: root.section !== null && root.section.failed
        symbol: "info.circle.fill"
    }

    // Papers Mivel wasn't sure of: each asks for the user's word.
    Repeater {
        model: root.section ? root.section.maybes : []
        delegate: HealthCard {
            id: maybeCard
            required property var modelData
            objectName: "vaultMaybe"
            Layout.fillWidth: true
            radius: 16
            padding: 14
            dark: true
            RowLayout {
                width: maybeCard.contentWidth
                spacing: 12
                Symbol { name: maybeCard.modelData.symbol; size: 18; color: root.tint }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        Layout.fillWidth: true
                        text: "Keep \u201c" + maybeCard.modelData.title + "\u201d in the vault?"
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        color: HealthKit.text
                    }
                    Text {
                        Layout.fillWidth: true
                        visible: text.length > 0
                        text: maybeCard.modelData.detail
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.pixelSize: 12
                        color: HealthKit.secondaryText
                    }
                }
                GraphiteButton {
                    objectName: "vaultMaybeYes"
                    text: "Yes"
                    Accessible.name: "Keep " + maybeCard.modelData.title
                    onClicked: root.section.keepMaybe(maybeCard.modelData.id)
                }
                GraphiteButton {
                    objectName: "vaultMaybeNo"
                    text: "No"
                    Accessible.name: "Don't keep " + maybeCard.modelData.title
                    onClicked: root.section.dropMaybe(maybeCard.modelData.id)
                }
            }
        }
    }

    DropArea {
        id: drop
        objectName: "vaultDrop"
        Layout.fillWidth: true
        implicitHeight: body.implicitHeight
        keys: ["text/uri-list"]
        onDropped: event => {
            if (event.hasUrls && root.section) {
                root.section.addFiles(event.urls)
                event.acceptProposedAction()
            }
        }

        ColumnLayout {
            id: body
            width: parent.width
            spacing: 14

            HealthCard {
                id: emptyCard
                objectName: "vaultEmpty"
                visible: root.section === null || root.section.empty
                Layout.fillWidth: true
                radius: 20
                padding: 18
                dark: true
                RowLayout {
                    width: emptyCard.contentWidth
                    spacing: 16
                    Rectangle {
                        implicitWidth: 56
                        implicitHeight: 56
                        radius: 16
                        color: Theme.alpha(root.tint, drop.containsDrag ? 0.3 : 0.14)
                        Symbol { anchors.centerIn: parent; name: "archivebox.circle.fill"; size: 30; color: root.tint }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 4
                        Text {
                            textFormat: Text.PlainText
                            text: drop.containsDrag ? "Drop it here" : "Your receipts, findable"
                            font.pixelSize: 15
                            font.weight: Font.DemiBold
                            color: HealthKit.text
                        }
                        SizedText {
                            objectName: "vaultIntro"
                            Layout.fillWidth: true
                            text: "Receipts and invoices from your mail, Downloads and phone photos land here, searchable, with warranty dates."
                            wrapMode: Text.WordWrap
                            size: 12.5
                            color: HealthKit.secondaryText
                        }
                    }
                }
            }

            RowLayout {
                visible: root.section !== null && !root.section.empty
                Layout.fillWidth: true
                spacing: 10
                TextField {
                    id: search
                    objectName: "vaultSearch"
                    Layout.fillWidth: true
                    Layout.maximumWidth: 360
                    placeholderText: "Search receipts — “boiler”, “laptop”, “dentist”"
                    text: root.section ? root.section.query : ""
                    onTextEdited: root.section.query = text
                    selectByMouse: true
                    font.pixelSize: 13
                    color: HealthKit.text
                    placeholderTextColor: HealthKit.secondaryText
                    leftPadding: 8
                    rightPadding: 8
                    Accessible.name: "Search receipts"
                    // A rounded, bordered field on the dark page, its edge lit while it has the focus.
                    background: Rectangle {
                        implicitHeight: 26
                        radius: 6
                        color: Theme.alpha(HealthKit.secondaryText, 0.08)
                        border.width: 1
                        border.color: search.activeFocus ? root.tint : Theme.alpha(HealthKit.secondaryText, 0.35)
                    }
                }
                Row {
                    objectName: "vaultFilters"
                    spacing: 4
                    Repeater {
                        model: root.filters
                        delegate: Rectangle {
                            required property var modelData
                            readonly property bool chosen: root.section !== null && root.section.filter === modelData.value
                            objectName: "filter-" + modelData.value
                            implicitWidth: label.implicitWidth + 18
                            implicitHeight: label.implicitHeight + 8
                            radius: height / 2
                            color: chosen ? Theme.alpha(root.tint, 0.22) : Theme.alpha(HealthKit.secondaryText, 0.1)
                            Text {
                                textFormat: Text.PlainText
                                id: label
                                anchors.centerIn: parent
                                text: modelData.label
                                font.pixelSize: 12
                                font.weight: parent.chosen ? Font.DemiBold : Font.Normal
                                color: parent.chosen ? root.tint : HealthKit.secondaryText
                            }
                            Accessible.role: Accessible.RadioButton
                            Accessible.name: modelData.label
                            Accessible.checked: chosen
                            Accessible.onPressAction: root.section.filter = modelData.value
                            HoverHandler { cursorShape: Qt.PointingHandCursor }
                            TapHandler { onTapped: root.section.filter = modelData.value }
                        }
                    }
                }
                Item { Layout.fillWidth: true }
            }

            HealthCard {
                id: listCard
                objectName: "vaultList"
                visible: root.section !== null && !root.section.empty
                Layout.fillWidth: true
                radius: 16
                padding: 0
                dark: true
                Column {
                    width: listCard.contentWidth
                    Text {
                        objectName: "nothingMatches"
                        visible: root.section !== null && root.section.shownCount === 0
                        width: parent.width
                        padding: 18
                        text: "Nothing matches."
                        font.pixelSize: 13
                        color: HealthKit.secondaryText
                    }
                    Repeater {
                        model: root.section ? root.section.rows : []
                        delegate: Column {
                            required property var modelData
                            required property int index
                            width: parent.width
                            Rectangle {
                                visible: index > 0
                                x: 18
                                width: parent.width - 36
                                height: 1
                                opacity: 0.6
                                color: Theme.alpha(HealthKit.secondaryText, 0.3)
                            }
                            VaultRow { width: parent.width; row: modelData; section: root.section }
                        }
                    }
                }
            }

            SizedText {
                objectName: "showAllEntries"
                visible: root.section !== null && root.section.shownCount >= 9
                Layout.alignment: Qt.AlignHCenter
                text: root.section && root.section.showAll ? "Show fewer" : "Show all " + (root.section ? root.section.shownCount : 0)
                size: 12.5
                font.weight: Font.DemiBold
                color: Theme.violet
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: root.section.showAll = !root.section.showAll
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                TapHandler { onTapped: root.section.showAll = !root.section.showAll }
            }
        }
    }
}
