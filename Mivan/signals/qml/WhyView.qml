import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Signals

// "Why am I seeing this?" for one finding: closed, a single clickable line; open, where the
// finding came from (who wrote it, where and when), the passage it was read from with the quoted
// words marked, and a green badge when the AI double-checked it. `evidence` is a map {"source",
// "quote", "excerpt", "author", "at"}; `verdict` "yes" shows the badge ("no", "unsure" or ""
// show none); `open` starts where the owner sets it, then only the toggle changes it.
ColumnLayout {
    id: root

    property var evidence: ({})
    property string verdict: ""
    property bool open: false
    // The primary colour and the badge's green: the theme's, which follow the light or dark
    // appearance, unless the owner draws on a ground of its own (the always-dark dashboard).
    property color ink: Theme.primary
    property color tick: Theme.green
    readonly property string excerpt: evidence && evidence.excerpt ? evidence.excerpt : ""
    readonly property var spring: Motion.spring(0.46, 0.86)
    readonly property bool moves: !Design.still && !Appearance.reduceMotion

    objectName: "whyView"
    spacing: 8

    Item {
        id: toggle
        objectName: "whyToggle"
        implicitWidth: toggleRow.implicitWidth
        implicitHeight: toggleRow.implicitHeight
        Accessible.role: Accessible.Button
        Accessible.name: "Why am I seeing this?"
        Accessible.onPressAction: root.open = !root.open
        // The whole label area takes clicks, gaps included.
        TapHandler { onTapped: root.open = !root.open }
        HoverHandler { cursorShape: Qt.PointingHandCursor }

        RowLayout {
            id: toggleRow
            spacing: 5
            Symbol {
                name: "questionmark.circle"
                size: 11
                font.weight: Font.DemiBold
                color: Theme.alpha(root.ink, 0.58)
            }
            SizedText {
                objectName: "whyToggle"
                text: "Why am I seeing this?"
                size: 11.5
                font.weight: Font.DemiBold
                color: Theme.alpha(root.ink, 0.58)
            }
            Symbol {
                objectName: "whyChevron"
                name: "chevron.down"
                size: 8
                font.weight: Font.Bold
                color: Theme.alpha(root.ink, 0.58)
                rotation: root.open ? 180 : 0
                Behavior on rotation {
                    enabled: root.moves
                    NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType }
                }
            }
        }
    }

    // The details unfold downwards into place: from transparent, 96 % about the middle of their
    // top edge and 8 px higher.
    Item {
        id: holder
        Layout.fillWidth: true
        implicitHeight: root.open ? details.implicitHeight : 0
        visible: root.open || folding.running
        clip: !root.open
        Behavior on implicitHeight {
            enabled: root.moves
            NumberAnimation { id: folding; duration: root.spring.duration; easing.type: root.spring.easingType }
        }

        ColumnLayout {
            id: details
            objectName: "whyDetails"
            width: parent.width
            spacing: 6
            opacity: root.open ? 1 : 0
            y: root.open ? 0 : -8
            transform: Scale {
                origin.x: details.width / 2
                origin.y: 0
                xScale: root.open ? 1 : 0.96
                yScale: xScale
                Behavior on xScale {
                    enabled: root.moves
                    NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType }
                }
            }
            Behavior on opacity {
                enabled: !Design.still
                NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType }
            }
            Behavior on y {
                enabled: root.moves
                NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType }
            }

            SizedText {
                objectName: "whySourceLine"
                text: SignalViews.sourceLine(root.evidence || ({}))
                size: 11.5
                font.weight: Font.Medium
                color: Theme.alpha(root.ink, 0.78)
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }

            Rectangle {
                objectName: "whyExcerptBox"
                visible: root.excerpt.length > 0
                Layout.fillWidth: true
                implicitHeight: excerptText.implicitHeight * excerptText.scale + 16
                radius: 10
                color: Theme.alpha(root.ink, 0.06)
                // 11.5 high: styled text has no SizedText, so it is laid out at 12 and drawn
                // scaled down itself (it holds no links, so nothing hit-tests its glyphs).
                Text {
                    id: excerptText
                    objectName: "whyExcerpt"
                    x: 8; y: 8
                    width: (parent.width - 16) / scale
                    scale: 11.5 / 12
                    transformOrigin: Item.TopLeft
                    text: root.excerpt.length > 0 ? SignalViews.markedExcerpt(root.evidence) : ""
                    textFormat: Text.StyledText
                    font.family: "monospace"
                    font.pixelSize: 12
                    color: Theme.alpha(root.ink, 0.78)
                    wrapMode: Text.Wrap
                    maximumLineCount: 12
                    elide: Text.ElideRight
                    CutTip { text: root.excerpt }
                }
            }

            RowLayout {
                objectName: "whyBadge"
                visible: root.verdict === "yes"
                spacing: 5
                Symbol {
                    name: "checkmark.seal.fill"
                    size: 11
                    color: root.tick
                }
                Text {
                    text: "Double-checked by your AI"
                    textFormat: Text.PlainText
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: root.tick
                }
            }
        }
    }
}
