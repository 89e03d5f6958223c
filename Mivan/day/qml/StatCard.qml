import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Dashboard

// One stat card of the today page (`card`: a StatCards card map): the section's title and dot,
// then by the primary tile's state a placeholder, the empty words with "Open <Section> →", or the
// headline with its comparison line and the extra line (the trip's progress on the trips card),
// beside the section's picture. The whole card is a button that opens its section; its border
// shows while the pointer is over it. Titles and lines come from calendars, mail and files:
// plain text.
Item {
    id: root

    property var card: ({})
    property bool shown: false
    property color tint: Graphite.accent
    property real artWidth: Math.max(78, Math.min(112, 0.33 * width))
    readonly property bool hover: area.containsMouse
    readonly property string state_: card.state || "ready"
    signal open()

    implicitHeight: 216 + 40
    Accessible.role: Accessible.Button
    // The title, then the figure and its comparison, or the empty state's words.
    Accessible.name: [card.title, state_ === "empty" ? card.detail : card.headlineText,
                      state_ === "ready" ? card.comparisonText : ""].filter(t => t && t.length > 0).join(", ")
    Accessible.onPressAction: root.open()

    function toneColour(tone) {
        switch (tone) {
        case "good": return Graphite.good
        case "bad": return Graphite.bad
        case "warn": return Graphite.warn
        case "muted": return Graphite.textMuted
        case "tertiary": return Graphite.textTertiary
        }
        return Graphite.text
    }

    GlassCard {
        anchors.fill: parent
        radius: 22
    }
    Rectangle {
        objectName: "statBorder"
        anchors.fill: parent
        radius: 22
        color: "transparent"
        border.width: 1
        border.color: PageKit.white(root.hover ? 0.10 : 0)
        Behavior on border.color { ColorAnimation { duration: 180; easing.type: Easing.OutCubic } }
    }

    ColumnLayout {
        x: 24
        y: 20
        width: parent.width - 48
        height: 216
        spacing: 4

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                objectName: "statTitle"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: root.card.title || ""
                font.pixelSize: 14
                color: Graphite.textSecondary
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 11
                elide: Text.ElideRight
            }
            SectionDot {
                title: root.card.name || ""
                tint: root.tint
            }
        }

        // Loading.
        Column {
            visible: root.state_ === "loading"
            objectName: "statLoading"
            Layout.topMargin: 10
            spacing: 12
            Rectangle { width: 120; height: 30; radius: 8; color: PageKit.white(0.08) }
            Rectangle { width: 180; height: 11; radius: 5; color: PageKit.white(0.08) }
            Rectangle { width: 130; height: 11; radius: 5; color: PageKit.white(0.08) }
        }
        // Under the header, the rest of the card left empty.
        Item {
            visible: root.state_ === "loading"
            Layout.fillHeight: true
        }

        // Nothing to show yet: what would give it data, and the way to the section.
        ColumnLayout {
            visible: root.state_ === "empty"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 8
            spacing: 12
            SizedText {
                objectName: "statEmpty"
                Layout.fillWidth: true
                text: root.card.detail || ""
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                size: 13.5
                color: Graphite.textTertiary
            }
            Item { Layout.fillHeight: true }
            SizedText {
                objectName: "statOpen"
                text: "Open " + (root.card.name || "") + " →"
                size: 12.5
                font.weight: Font.DemiBold
                color: root.tint
            }
        }

        // Ready: the headline, its comparison and the extra line beside the picture.
        FontMetrics {
            id: big
            font.pixelSize: 46
            font.weight: Font.DemiBold
        }
        Item {
            id: headline
            objectName: "statHeadline"
            visible: root.state_ === "ready"
            Layout.topMargin: 2
            Layout.fillWidth: true
            implicitHeight: big.height
            // One line, shrinking to no less than half its size when it doesn't fit (a long
            // destination); what still doesn't fit at half size is cut at the card's edge. The
            // stardust gathers inside this band too, clear of the title, the line below and the
            // cards beside.
            clip: true
            Row {
                id: headlineRow
                objectName: "statHeadlineRow"
                scale: headlineRow.implicitWidth > 0 && headline.width > 0
                       ? Math.max(0.5, Math.min(1, headline.width / headlineRow.implicitWidth)) : 1
                transformOrigin: Item.TopLeft
                y: (1 - scale) * big.ascent
                Repeater {
                    model: root.card.headline || []
                    // The figure gathers from stardust the first time the card is shown; the
                    // muted and coloured parts are plain text beside it.
                    delegate: Item {
                        id: part
                        required property var modelData
                        required property int index
                        readonly property bool figure: (modelData.tone || "text") === "text"
                        width: figure ? dust.implicitWidth : plain.implicitWidth
                        height: big.height
                        StardustText {
                            id: dust
                            objectName: part.index === 0 ? "overviewFigure" : ""
                            visible: part.figure
                            text: part.figure ? part.modelData.text : ""
                            size: 46
                            shown: part.figure && root.shown && root.state_ === "ready"
                        }
                        Text {
                            id: plain
                            objectName: part.index === 0 && !part.figure ? "overviewValue" : ""
                            visible: !part.figure
                            y: big.ascent - baselineOffset
                            textFormat: Text.PlainText
                            text: part.figure ? "" : part.modelData.text
                            font.pixelSize: part.modelData.tone === "muted" ? 26 : 46
                            font.weight: part.modelData.tone === "muted" ? Font.Medium : Font.DemiBold
                            font.letterSpacing: part.modelData.tone === "muted" ? 0 : -1.2
                            color: root.toneColour(part.modelData.tone)
                        }
                    }
                }
            }
        }
        RowLayout {
            visible: root.state_ === "ready"
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 8
            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.alignment: Qt.AlignTop
                spacing: 8
                // Word by word, each in its part's colour, so a line that breaks breaks between
                // words and the next line starts with a word, never with a space.
                FontMetrics {
                    id: comparisonFont
                    font.pixelSize: 13
                }
                Flow {
                    id: comparisonFlow
                    objectName: "statComparison"
                    Layout.fillWidth: true
                    spacing: comparisonFont.advanceWidth(" ")
                    Repeater {
                        model: {
                            const words = []
                            for (const piece of root.card.comparison || [])
                                for (const word of String(piece.text).split(" "))
                                    if (word.length > 0)
                                        words.push({ text: word, tone: piece.tone })
                            return words
                        }
                        // A word longer than the line is cut, its whole text in the tooltip.
                        delegate: CutText {
                            required property var modelData
                            objectName: "statComparisonWord"
                            width: Math.min(implicitWidth, comparisonFlow.width)
                            text: modelData.text
                            font.pixelSize: 13
                            color: root.toneColour(modelData.tone)
                        }
                    }
                }
                Item { Layout.fillHeight: true }
                SizedText {
                    id: extraText
                    objectName: "statExtra"
                    visible: text.length > 0
                    Layout.fillWidth: true
                    text: root.card.extra || ""
                    size: 12.5
                    color: Graphite.textMuted
                    elide: Text.ElideRight
                    tipWhenCut: false // the card's own help reads it whole
                }
                // How far the next trip has got: solid behind the dot, faint ahead.
                Item {
                    objectName: "statTripLine"
                    readonly property real progress: Math.max(0, Math.min(1, root.card.tripProgress || 0))
                    visible: (root.card.tripProgress !== undefined ? root.card.tripProgress : -1) >= 0
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    implicitHeight: 22
                    Accessible.ignored: true
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        height: 2
                        radius: 1
                        color: Theme.alpha(root.tint, 0.35)
                    }
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width * parent.progress
                        height: 2
                        radius: 1
                        color: root.tint
                    }
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        x: Math.max(0, Math.min(parent.width - width, parent.width * parent.progress - width / 2))
                        name: root.card.flight === false ? "tram.fill" : "airplane"
                        size: 14
                        color: root.tint
                    }
                }
            }
            SectionArt {
                visible: root.card.section === "health" || root.card.section === "work" || root.card.section === "life"
                Layout.alignment: Qt.AlignBottom
                Layout.rightMargin: -12
                Layout.bottomMargin: -8
                section: root.card.section || "today"
                pictureHeight: root.card.section === "health" ? 104 : root.artWidth
                shown: root.shown
            }
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.open()
    }
    // Below the card: above it the tooltip of a card in the first row would cover the orb's
    // caption on the today page.
    PlainToolTip {
        objectName: "statCardHelp"
        y: root.height + 4
        visible: area.containsMouse
        delay: 600
        // A line cut short is read whole here, above what a click does.
        text: (extraText.truncated ? extraText.text + "\n" : "") + "Open " + (root.card.name || "")
    }
}
