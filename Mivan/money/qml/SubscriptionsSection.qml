import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Money

// The subscriptions section of the life window: a header with the monthly summary and the find
// button, the finder's unsure entries to answer yes or no, and the cards of the kept
// subscriptions (6, or up to 60 with "Show all"). Every change ends with `changed`.
Item {
    id: root

    property var subscriptions: []   // kept, stored JSON forms
    property var maybes: []
    property var unusedDays: ({})    // subscription id → days unused, for long-unused services
    property var changed: null
    property bool dark: false

    property bool finding: false
    property string found: ""
    property bool showAll: false

    readonly property color tint: pal.violet
    readonly property var pal: SubscriptionCards.palette(dark)
    readonly property color primary: pal.primary
    readonly property color secondary: pal.secondary
    readonly property var sorted: SubscriptionCards.sortedByNext(subscriptions)
    readonly property var shown: sorted.slice(0, showAll ? 60 : 6)

    implicitWidth: 680
    implicitHeight: column.implicitHeight

    function tell() { if (typeof changed === "function") changed() }

    Connections {
        target: SubscriptionCards
        function onFound(line) {
            if (!root.finding) // another section's pass
                return
            root.finding = false
            root.found = line
            root.tell()
        }
    }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Rectangle {
                implicitWidth: 26
                implicitHeight: 26
                radius: 8
                color: SubscriptionCards.alpha(root.tint, 0.16)
                Symbol { anchors.centerIn: parent; name: "repeat.circle.fill"; size: 15; color: root.tint }
            }
            ColumnLayout {
                spacing: 1
                Layout.fillWidth: true
                Text { text: "Subscriptions"; font.pixelSize: 17; font.weight: Font.Bold; color: root.primary }
                Text {
                    textFormat: Text.PlainText
                    objectName: "summary"
                    text: SubscriptionCards.summary(root.subscriptions)
                    font.pixelSize: 12
                    color: root.secondary
                    elide: Text.ElideRight
                    CutTip {}
                    Layout.fillWidth: true
                }
            }
            GraphiteButton {
                objectName: "find"
                visible: SubscriptionCards.canFind
                enabled: !root.finding
                text: root.finding ? "Looking…" : "Find subscriptions"
                symbol: root.finding ? "hourglass" : "sparkle.magnifyingglass"
                ToolTip.visible: hovered
                ToolTip.delay: 600
                ToolTip.text: "Looks at your statements and card payments and, while mail is being read, receipts and renewal notices. Everything stays on this computer."
                onClicked: {
                    root.finding = true
                    root.found = ""
                    SubscriptionCards.find()
                }
            }
        }

        SizedText {
            objectName: "found"
            visible: root.found !== ""
            text: root.found
            size: 12.5
            font.weight: Font.Medium
            color: root.secondary
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }

        Rectangle {
            objectName: "maybes"
            visible: root.maybes.length > 0
            Layout.fillWidth: true
            implicitHeight: maybeColumn.implicitHeight + 28
            radius: 18
            color: root.pal.card
            border.width: 1
            border.color: root.pal.cardEdge
            ColumnLayout {
                id: maybeColumn
                anchors.fill: parent
                anchors.margins: 14
                spacing: 10
                Row {
                    spacing: 6
                    Symbol { name: "questionmark.bubble"; size: 12.5; color: root.secondary }
                    SizedText { objectName: "maybeHeading"; text: "Are these subscriptions?"; size: 12.5; font.weight: Font.DemiBold; color: root.secondary }
                }
                Repeater {
                    model: root.maybes
                    delegate: RowLayout {
                        objectName: "maybe"
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 12
                        BrandMark { name: modelData.name; brandId: modelData.brand || ""; size: 34 }
                        ColumnLayout {
                            spacing: 2
                            Layout.fillWidth: true
                            SizedText {
                                objectName: "maybeLine"
                                text: SubscriptionCards.maybeLine(modelData)
                                size: 13.5
                                font.weight: Font.DemiBold
                                color: root.primary
                                elide: Text.ElideRight
                                CutTip {}
                                Layout.fillWidth: true
                            }
                            SizedText {
                                objectName: "maybeNote"
                                visible: (modelData.note || "") !== ""
                                text: modelData.note || ""
                                size: 11.5
                                color: root.secondary
                                elide: Text.ElideRight
                                CutTip {}
                                maximumLineCount: 1
                                Layout.fillWidth: true
                            }
                        }
                        GraphiteButton {
                            objectName: "yes"
                            text: "Yes"
                            prominent: true
                            controlSize: Graphite.Small
                            onClicked: { SubscriptionCards.keepMaybe(modelData); root.tell() }
                        }
                        GraphiteButton {
                            objectName: "no"
                            text: "No"
                            controlSize: Graphite.Small
                            onClicked: { SubscriptionCards.dismissMaybe(modelData); root.tell() }
                        }
                    }
                }
            }
        }

        GridLayout {
            objectName: "grid"
            visible: root.subscriptions.length > 0 || root.maybes.length > 0
            Layout.fillWidth: true
            columns: Math.max(1, Math.floor((root.width + 14) / (270 + 14)))
            columnSpacing: 14
            rowSpacing: 14
            Repeater {
                model: root.shown
                delegate: SubscriptionCard {
                    required property var modelData
                    objectName: "card"
                    sub: modelData
                    unused: root.unusedDays[modelData.id]
                    changed: root.changed
                    dark: root.dark
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumWidth: 270
                    Layout.alignment: Qt.AlignTop
                }
            }
        }

        ToolButton {
            objectName: "showAll"
            visible: root.subscriptions.length > 6
            Layout.fillWidth: true
            flat: true
            contentItem: SizedText {
                text: root.showAll ? "Show fewer" : "Show all " + root.subscriptions.length
                size: 12.5
                font.weight: Font.DemiBold
                color: root.tint
                horizontalAlignment: Text.AlignHCenter
            }
            background: Item {}
            onClicked: root.showAll = !root.showAll
        }

        Rectangle {
            objectName: "empty"
            visible: root.subscriptions.length === 0 && root.maybes.length === 0
            Layout.fillWidth: true
            implicitHeight: emptyRow.implicitHeight + 36
            radius: 20
            color: root.pal.card
            border.width: 1
            border.color: root.pal.cardEdge
            RowLayout {
                id: emptyRow
                anchors.fill: parent
                anchors.margins: 18
                spacing: 16
                Row {
                    spacing: -10
                    Repeater {
                        model: ["netflix", "spotify", "icloud", "chatgpt"]
                        delegate: BrandMark {
                            required property string modelData
                            readonly property string brandName: SubscriptionCards.brandName(modelData)
                            visible: brandName !== ""
                            brandId: modelData
                            name: brandName
                            size: 38
                        }
                    }
                }
                ColumnLayout {
                    spacing: 4
                    Layout.fillWidth: true
                    Text { text: "No subscriptions found yet"; font.pixelSize: 15; font.weight: Font.DemiBold; color: root.primary }
                    SizedText {
                        objectName: "subscriptionsIntro"
                        text: "Subscriptions from your bank statements, card payments and mail show up here. You're told before a trial charges or a price goes up."
                        size: 12.5
                        color: root.secondary
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }
                }
            }
        }
    }
}
