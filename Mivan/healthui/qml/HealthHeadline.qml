import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Dashboard

// The health page's opening lines, over the model's `headline` (healthcards.h): the eyebrow with
// where the numbers come from, the kind of day with the week of the year in a dimmer run, and
// the summary of last night's sleep, today's recovery and the day's advice (`fallback` when there
// is nothing to sum up); after them the health art, 160 high, 8 from the texts. The title
// shrinks to 0.6 of its size before it is cut. Plain text only.
RowLayout {
    id: root

    property var headline: ({})
    property string fallback
    // While the latest numbers are on their way, the summary says so.
    property bool holding: false

    readonly property string words: headline.words || "Health"
    readonly property string week: headline.week || ""
    readonly property real titleScale: {
        const natural = wordsMetrics.advanceWidth + weekMetrics.advanceWidth
        return natural <= 0 || natural <= texts.width ? 1 : Math.max(0.6, texts.width / natural)
    }

    objectName: "healthHeadline"
    spacing: 0

    Column {
        id: texts
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignBottom
        spacing: 12

        TextMetrics { id: wordsMetrics; text: root.words; font.pixelSize: 56; font.letterSpacing: -1.8 }
        TextMetrics { id: weekMetrics; text: root.week; font.pixelSize: 56; font.letterSpacing: -1.8 }

        SizedText {
            objectName: "headlineEyebrow"
            width: texts.width
            elide: Text.ElideRight
            maximumLineCount: 1
            text: root.headline.eyebrow || "Health"
            size: 12.5
            color: Graphite.textTertiary
        }
        // What still doesn't fit at 0.6 is cut short, the week first, and shows whole under the
        // pointer.
        Item {
            id: title
            width: texts.width
            implicitHeight: wordsText.implicitHeight
            readonly property bool cut: wordsText.truncated || weekText.truncated
            Text {
                id: wordsText
                objectName: "headlineWords"
                width: Math.min(implicitWidth, title.width)
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                text: root.words
                font.pixelSize: Math.round(56 * root.titleScale)
                font.letterSpacing: -1.8 * root.titleScale
                color: Graphite.text
            }
            Text {
                id: weekText
                objectName: "headlineWeek"
                x: wordsText.width
                width: Math.max(0, Math.min(implicitWidth, title.width - wordsText.width))
                visible: width > 0
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                text: root.week
                font.pixelSize: Math.round(56 * root.titleScale)
                font.letterSpacing: -1.8 * root.titleScale
                color: Graphite.textFaint
            }
            HoverHandler { id: titleHover; enabled: title.cut }
            PlainToolTip {
                visible: title.cut && titleHover.hovered
                text: root.words + root.week
            }
        }
        Text {
            objectName: "headlineSubtitle"
            width: texts.width
            textFormat: Text.PlainText
            elide: Text.ElideRight
            CutTip {}
            maximumLineCount: 1
            text: root.holding ? "Getting your latest\u2026"
                  : (root.headline.subtitle || "").length > 0 ? root.headline.subtitle : root.fallback
            font.pixelSize: 14
            color: Graphite.textSecondary
        }
    }

    SectionArt {
        objectName: "healthArt"
        Layout.leftMargin: 8
        Layout.alignment: Qt.AlignVCenter
        section: "health"
        pictureHeight: 160
    }
}
