import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Health
import Mivel.Intake
import Mivel.Paperwork

// The documents the user keeps, those to renew first: "Find my documents" and "Add document"
// over them, and a card inviting a drop while there are none (files are dropped anywhere on the
// page). `section` is the DocumentsSection; `page` the life page's actions, whose "Add document"
// reads each chosen file as a dropped document.
ColumnLayout {
    id: root

    property var section: null
    property var page: null
    readonly property color tint: PaperworkLook.indigo
    readonly property bool empty: root.section !== null && root.section.documents.length === 0

    objectName: "documentsSection"
    spacing: 14

    // Pushed to the trailing end; a layout of its own, so that its width is known as the column
    // is laid out.
    RowLayout {
        objectName: "documentsButtons"
        Layout.alignment: Qt.AlignRight
        spacing: 8
        GraphiteButton {
            id: findButton
            objectName: "findDocuments"
            visible: root.section !== null && root.section.canFind
            enabled: root.section !== null && !root.section.finding
            text: "Find my documents"
            symbol: "doc.text.magnifyingglass"
            onClicked: findQuestion.open()
            HoverHandler { id: findHover }
            PlainToolTip {
                visible: findHover.hovered
                delay: 600
                text: "Looks in Downloads, Documents and the Desktop for passports, IDs, insurance and more"
            }
        }
        GraphiteButton {
            objectName: "addDocument"
            text: "Add document"
            symbol: "doc.badge.plus"
            prominent: true
            enabled: root.page !== null
            onClicked: root.page.pickDocuments(Window.window)
        }
    }

    // The search may hand the text of the files to the user's AI: asked each time.
    Dialog {
        id: findQuestion
        objectName: "findQuestion"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: Math.min(460, parent ? parent.width - 40 : 460)
        title: "Look through your files for documents?"
        ColumnLayout {
            width: parent ? parent.width : 0
            spacing: 10
            Text {
                Layout.fillWidth: true
                text: root.section ? root.section.findDetail : ""
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                font.pixelSize: 13
                color: HealthKit.text
            }
            Repeater {
                model: root.section ? root.section.findFolders : []
                delegate: Text {
                    required property string modelData
                    Layout.fillWidth: true
                    text: modelData
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    font.pixelSize: 12
                    color: HealthKit.secondaryText
                }
            }
        }
        footer: DialogButtonBox {
            standardButtons: DialogButtonBox.Cancel
            Button {
                objectName: "findLook"
                text: "Look"
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: if (root.section) root.section.findDocuments()
    }

    UndoBar {
        objectName: "documentsUndo"
        Layout.alignment: Qt.AlignHCenter
        model: root.section ? root.section.undo : null
    }

    Notice {
        objectName: "documentsMessage"
        Layout.fillWidth: true
        visible: root.section !== null && root.section.message.length > 0
        dark: true
        text: root.section ? root.section.message : ""
        failed: root.section !== null && root.section.failed
        symbol: root.section && root.section.busy ? "hourglass" : "info.circle.fill"
    }

    SectionTitle {
        objectName: "documentsTitle"
        Layout.fillWidth: true
        visible: root.section !== null && !root.empty
        title: "Documents"
        detail: root.section ? root.section.subtitle : ""
        symbol: "doc.on.doc.fill"
        tint: root.tint
    }

    // Nothing kept yet: what keeping documents does, inviting a drop.
    HealthCard {
        id: emptyCard
        objectName: "documentsDropCard"
        Layout.fillWidth: true
        visible: root.empty
        radius: 22
        padding: 18
        dark: true
        Accessible.role: Accessible.StaticText
        Accessible.name: "Never miss a renewal"
        RowLayout {
            width: emptyCard.contentWidth
            spacing: 18
            Rectangle {
                implicitWidth: 64; implicitHeight: 64; radius: 18
                color: Theme.alpha(root.tint, 0.14)
                Symbol { anchors.centerIn: parent; name: "doc.badge.clock"; size: 28; color: root.tint }
            }
            ColumnLayout {
                spacing: 4
                Layout.fillWidth: true
                Text { textFormat: Text.PlainText; objectName: "dropCardTitle"; text: "Never miss a renewal"; font.pixelSize: 17; font.weight: Font.DemiBold; color: HealthKit.text; Layout.fillWidth: true; wrapMode: Text.Wrap }
                Text { textFormat: Text.PlainText; text: "Passports, IDs, licences, permits, insurance, warranties and contracts from Downloads, Documents and the Desktop. Only the date each runs out is kept, never its number, and you're reminded in good time."; font.pixelSize: 13; color: HealthKit.secondaryText; Layout.fillWidth: true; wrapMode: Text.Wrap }
            }
        }
    }

    // The tiles in as many columns of at least 280 px as the width holds, each at the top of its row.
    TileGrid {
        id: grid
        objectName: "documentsGrid"
        Layout.fillWidth: true
        visible: !root.empty
        minimumCell: 280
        spacing: 12

        Repeater {
            model: root.section ? root.section.documents : []
            delegate: LandingGlow {
                id: tile
                objectName: "documentGlow"
                required property var modelData
                readonly property var ring: modelData.ring
                function tone(name) { return name === "red" ? Theme.red : name === "orange" ? Theme.orange : name === "primary" ? HealthKit.text : HealthKit.secondaryText }
                // Only the document that landed last glows: when it lands, and when its tile is first
                // shown (the page switching to its documents, the list remade around it). Every other
                // tile's token is 0, which glows on no showing.
                readonly property bool landedLast: root.section !== null && root.section.lastDocument === modelData.id
                width: grid.cell
                token: landedLast ? root.section.landed : 0
                onAppear: true
                radius: 18
                tint: root.tint
                HealthCard {
                    id: card
                    objectName: "documentCard"
                    width: parent ? parent.width : 0
                    radius: 18
                    padding: 14
                    dark: true
                    Accessible.role: Accessible.Grouping
                    Accessible.name: tile.modelData.title
                    Accessible.description: tile.modelData.line
                    TapHandler {
                        acceptedButtons: Qt.RightButton
                        onTapped: tileMenu.popup()
                    }
                    Menu {
                        id: tileMenu
                        objectName: "documentMenu"
                        MenuItem {
                            objectName: "stopKeepingItem"
                            text: "Stop Keeping It"
                            onTriggered: root.section.stopKeeping(tile.modelData.id)
                        }
                    }
                    ColumnLayout {
                        width: card.contentWidth
                        spacing: 12

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 10
                            Rectangle {
                                implicitWidth: 36
                                implicitHeight: 36
                                radius: 10
                                color: Theme.alpha(tile.modelData.tint, 0.15)
                                Symbol {
                                    anchors.centerIn: parent
                                    name: tile.modelData.symbol
                                    size: 15
                                    font.weight: Font.DemiBold
                                    color: tile.modelData.tint
                                }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 1
                                CutText {
                                    objectName: "cardTitle"
                                    Layout.fillWidth: true
                                    text: tile.modelData.title
                                    font.pixelSize: 14
                                    font.weight: Font.DemiBold
                                    color: HealthKit.text
                                    HoverHandler { id: titleHover }
                                    PlainToolTip {
                                        visible: titleHover.hovered && parent.truncated
                                        text: tile.modelData.title
                                    }
                                }
                                SizedText {
                                    objectName: "cardKind"
                                    Layout.fillWidth: true
                                    visible: tile.modelData.kind.length > 0
                                    text: tile.modelData.kind
                                    size: 11.5
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    color: HealthKit.secondaryText
                                }
                            }
                            // The days left, while there are days to count.
                            Ring {
                                objectName: "daysRing"
                                visible: tile.ring !== null && tile.ring !== undefined
                                implicitWidth: 50
                                implicitHeight: 50
                                fraction: visible ? tile.ring.fraction : 0
                                tint: visible ? tile.ring.tint : "transparent"
                                shown: true
                                lineWidth: 4.5
                                Accessible.role: Accessible.Indicator
                                Accessible.name: tile.modelData.line
                                HoverHandler { id: ringHover }
                                PlainToolTip {
                                    visible: ringHover.hovered
                                    text: tile.modelData.line
                                }
                                Column {
                                    spacing: -2
                                    SizedText {
                                        objectName: "daysFigure"
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        text: tile.ring ? tile.ring.figure : ""
                                        size: tile.ring && tile.ring.large ? 14.5 : 12.5
                                        font.weight: Font.Bold
                                        color: tile.tone(tile.ring ? tile.ring.figureTone : "")
                                    }
                                    Text {
                                        objectName: "daysUnit"
                                        visible: text.length > 0
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        text: tile.ring ? tile.ring.unit : ""
                                        textFormat: Text.PlainText
                                        font.pixelSize: 8
                                        font.weight: Font.Bold
                                        color: HealthKit.secondaryText
                                    }
                                }
                            }
                        }

                        SizedText {
                            objectName: "cardLine"
                            Layout.fillWidth: true
                            text: tile.modelData.expiry + (tile.modelData.note ? " \u00B7 " + tile.modelData.note : "")
                            wrapMode: Text.WordWrap
                            size: 12.5
                            font.weight: Font.Medium
                            color: tile.tone(tile.modelData.expiryTone)
                        }

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            // Asks the side chat in a fresh conversation; shown where there is a chat to ask.
                            GraphiteButton {
                                objectName: "helpRenew"
                                visible: tile.modelData.renew && root.section !== null && root.section.canAsk
                                text: "Help me renew"
                                prominent: true
                                controlSize: Graphite.Small
                                cornerRadius: 7
                                Accessible.name: "Help me renew " + tile.modelData.title
                                onClicked: root.section.helpRenew(tile.modelData.id)
                            }
                            GraphiteButton {
                                objectName: "openFile"
                                visible: tile.modelData.file.length > 0
                                text: "Open"
                                controlSize: Graphite.Small
                                cornerRadius: 7
                                Accessible.name: "Open " + tile.modelData.title
                                onClicked: root.section.openFile(tile.modelData.id)
                            }
                            Item { Layout.fillWidth: true }
                            // Stops keeping the record at once; the undo bar above puts it back.
                            IconButton {
                                objectName: "stopKeeping"
                                symbol: "trash"
                                help: "Stop keeping it (the file stays)"
                                opacity: card.hovered || activeFocus ? 1 : 0
                                Behavior on opacity { enabled: !Design.still; NumberAnimation { duration: 200 } }
                                Accessible.name: "Stop keeping " + tile.modelData.title
                                onClicked: root.section.stopKeeping(tile.modelData.id)
                            }
                        }
                    }
                }
            }
        }
    }
}
