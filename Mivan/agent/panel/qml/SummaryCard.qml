import QtQuick
import QtQuick.Layouts
import Mivel.Ui

// A result card drawn by its summary: the card of an area that registered no view for it, or
// whose area isn't part of the build. One faint row with the summary's symbol, title and detail
// (the turn's items model hands it: {"symbol", "title", "detail"}), so the answer still says what
// the tool found.
Rectangle {
    id: root

    property var summary: ({})

    readonly property var look: ({
        symbol: (summary && summary.symbol) || "square.stack",
        title: (summary && summary.title) || "",
        detail: (summary && summary.detail) || ""
    })

    implicitHeight: row.implicitHeight + 16
    radius: 12
    color: Theme.softFill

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
                CutTip {}
                Layout.fillWidth: true
            }
        }
    }
}
