import QtQuick
import Mivel.Ui
import Mivel.Insights

// A row of tinted chips, one per text, in order; it doesn't wrap. Where the row is narrower than
// its chips, the longest give up width first, down to one width for all of them, their texts cut
// with "…" and whole in a tooltip; nothing is drawn past the row's width.
Item {
    id: root

    property var items: []
    property color tint: InsightKit.caution

    readonly property real spacing: 8
    // The widest a chip may be: as wide as it likes while all fit, else the width that shares out
    // what is left once the narrower chips have theirs.
    readonly property real widest: {
        const natural = [];
        for (let i = 0; i < chips.count; ++i) {
            const chip = chips.itemAt(i);
            if (chip)
                natural.push(chip.naturalWidth);
        }
        natural.sort((a, b) => a - b);
        let room = width - spacing * Math.max(0, natural.length - 1);
        for (let i = 0; i < natural.length; ++i) {
            const share = room / (natural.length - i);
            if (natural[i] > share)
                return Math.max(0, share);
            room -= natural[i];
        }
        return Infinity;
    }

    implicitWidth: line.implicitWidth
    implicitHeight: line.implicitHeight
    clip: true

    Row {
        id: line
        spacing: root.spacing

        Repeater {
            id: chips
            model: root.items
            delegate: Rectangle {
                required property var modelData
                readonly property real naturalWidth: chipText.implicitWidth + 16
                objectName: "chip"
                width: Math.min(naturalWidth, root.widest)
                height: chipText.implicitHeight + 8
                radius: height / 2
                color: Theme.alpha(root.tint, 0.13)
                Text {
                    id: chipText
                    objectName: "chipText"
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(0, parent.width - 16)
                    textFormat: Text.PlainText
                    text: String(parent.modelData)
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: root.tint
                    Accessible.name: text
                    CutTip {}
                }
            }
        }
    }
}
