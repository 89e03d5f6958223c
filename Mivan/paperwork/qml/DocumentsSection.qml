import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Health
import Mivel.Intake
import Mivel.Paperwork

// The documents the user keeps, soonest expiry first, with a drop zone that reads passport, ID
// and permit scans on this computer. `section` is the DocumentsSection.
ColumnLayout {
    id: root

    property var section: null
    readonly property color tint: PaperworkLook.indigo

    objectName: "documentsSection"
    spacing: 14

    RowLayout {
        Layout.fillWidth: true
        spacing: 10
        SectionTitle {
            Layout.fillWidth: true
            title: "Documents"
            detail: root.section ? root.section.subtitle : ""
            symbol: "doc.badge.clock"
            tint: root.tint
        }
        GraphiteButton {
            objectName: "addScan"
            text: "Add a scan…"
            symbol: "plus"
            onClicked: if (root.section) root.section.pickFiles(Window.window)
        }
    }

    UndoBar {
        objectName: "documentsUndo"
        Layout.alignment: Qt.AlignHCenter
        model: root.section ? root.section.undo : null
    }

    Text {
        objectName: "documentsMessage"
        Layout.fillWidth: true
        visible: root.section !== null && root.section.message.length > 0
        text: root.section ? root.section.message : ""
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font.pixelSize: 12
        color: HealthKit.secondaryText
    }

    DropArea {
        id: drop
        objectName: "documentsDrop"
        Layout.fillWidth: true
        implicitHeight: 132
        keys: ["text/uri-list"]
        onDropped: event => {
            if (event.hasUrls && root.section) {
                root.section.addFiles(event.urls)
                event.acceptProposedAction()
            }
        }
        DropZone {
            anchors.fill: parent
            title: drop.containsDrag ? "Drop it here" : "Drop a passport or ID scan"
            subtitle: "Mivel reads its machine-readable zone on this computer and keeps the date it runs out."
            symbol: "doc.badge.clock"
            tint: root.tint
            dark: true
        }
    }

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
            Layout.fillWidth: true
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
                            Text {
                                objectName: "cardTitle"
                                Layout.fillWidth: true
                                text: tile.modelData.title
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                font.pixelSize: 14
                                font.weight: Font.DemiBold
                                color: HealthKit.text
                            }
                            Text {
                                objectName: "cardKind"
                                visible: tile.modelData.kind.length > 0
                                text: tile.modelData.kind
                                textFormat: Text.PlainText
                                font.pixelSize: 12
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
                                Text {
                                    objectName: "daysFigure"
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: tile.ring ? tile.ring.figure : ""
                                    textFormat: Text.PlainText
                                    font.pixelSize: tile.ring && tile.ring.large ? 15 : 13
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

                    Text {
                        objectName: "cardLine"
                        Layout.fillWidth: true
                        text: tile.modelData.expiry + (tile.modelData.note ? " \u00B7 " + tile.modelData.note : "")
                        textFormat: Text.PlainText
                        wrapMode: Text.WordWrap
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        color: tile.tone(tile.modelData.expiryTone)
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 8
                        // Asks the side chat in a fresh conversation; shown where there is a chat to ask.
                        GraphiteButton {
                            objectName: "helpRenew"
                            visible: tile.modelData.dated && root.section !== null && root.section.canAsk
                            text: "Help me renew"
                            prominent: tile.modelData.renew
                            controlSize: Graphite.Small
                            Accessible.name: "Help me renew " + tile.modelData.title
                            onClicked: root.section.helpRenew(tile.modelData.id)
                        }
                        GraphiteButton {
                            objectName: "openFile"
                            visible: tile.modelData.file.length > 0
                            text: "Open"
                            controlSize: Graphite.Small
                            Accessible.name: "Open " + tile.modelData.title
                            onClicked: root.section.openFile(tile.modelData.id)
                        }
                        Item { Layout.fillWidth: true }
                        IconButton {
                            objectName: "remind"
                            symbol: "bell.badge"
                            help: "Add to Reminders"
                            onClicked: root.section.remind(tile.modelData.id)
                        }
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
