import QtQuick
import QtQuick.Layouts
import Mivel.Ui

// A result card whose full view belongs to an area above the agent that registered none
// (CardViews: memory hits, a timeline, the daily brief, a meal, a promise, a trip): its headline
// in one faint row, so the answer still says what the tool found.
Rectangle {
    id: root

    property string kind
    property var value: ({})

    readonly property var look: {
        const v = value || {}
        switch (kind) {
        case "memoryHits": return { symbol: "magnifyingglass", title: "From your memory: " + (v.query || ""),
                                    detail: ((v.hits || []).length) + " found" }
        case "timeline": return { symbol: "clock", title: v.title || "Timeline", detail: v.subtitle || "" }
        case "brief": return { symbol: "sun.max", title: v.greeting || "Your day", detail: v.summary || "" }
        case "meal": return { symbol: "fork.knife", title: v.title || "Meal",
                              detail: (v.items || []).map(i => i.name).join(", ") }
        case "promise": return { symbol: "hand.raised", title: v.text || "", detail: v.to || v.source || "" }
        case "trip": return { symbol: "airplane", title: v.title || "Trip", detail: v.number || "" }
        default: return { symbol: "square.stack", title: kind, detail: "" }
        }
    }

    implicitHeight: row.implicitHeight + 16
    radius: 12
    color: kind === "promise" || kind === "trip" ? "transparent" : Theme.softFill

    RowLayout {
        id: row
        x: 10
        y: 8
        width: parent.width - 20
        spacing: 8
        Symbol { name: root.look.symbol; size: 12; color: Theme.violet; Layout.alignment: Qt.AlignTop }
        ColumnLayout {
            spacing: 1
            Layout.fillWidth: true
            Text {
                text: root.look.title
                textFormat: Text.PlainText
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Theme.primary
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Text {
                visible: text.length > 0
                text: root.look.detail
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.ink
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
    }
}
