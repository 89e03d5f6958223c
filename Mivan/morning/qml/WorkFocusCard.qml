import QtQuick
import QtQuick.Layouts
import Mivel.Ui

// The day's work on the computer ("Work & focus" in the morning, "Your day" in the evening): the
// Active, Deep focus and Distracted tiles, the bar that splits the active time into deep focus,
// the rest and distraction, and the first three projects (or apps) with their times. Reads the
// card's `work`; project and app names come from outside: plain text.
ColumnLayout {
    id: root

    property var value: ({})
    readonly property color ink: Theme.primary
    readonly property var bar: value.bar || []

    spacing: 12

    RowLayout {
        Layout.fillWidth: true
        Layout.margins: 6
        spacing: 8
        Repeater {
            model: root.value.tiles || []
            delegate: MorningTile {
                required property var modelData
                objectName: "workTile"
                title: modelData.title
                value: modelData.value
                symbol: modelData.symbol
                tint: Graphite.fromHex(modelData.tint)
                note: modelData.note || ""
                valueName: "workTileValue"
                noteName: "workTileNote"
            }
        }
    }

    // The bar: each share at least 4 wide, scaled to fit the row with its two gaps.
    Item {
        id: barRow
        objectName: "workBar"
        visible: root.bar.length === 3
        Layout.fillWidth: true
        Layout.leftMargin: 6
        Layout.rightMargin: 6
        implicitHeight: 8
        readonly property var widths: {
            if (root.bar.length !== 3)
                return [0, 0, 0]
            const room = Math.max(0, width - 4)
            const raw = root.bar.map(share => Math.max(4, room * share))
            const sum = raw[0] + raw[1] + raw[2]
            return sum > room && sum > 0 ? raw.map(w => w * room / sum) : raw
        }
        Row {
            spacing: 2
            Repeater {
                model: [Theme.violet, Theme.alpha(Theme.sky, 0.5), Theme.ember]
                delegate: Rectangle {
                    required property var modelData
                    required property int index
                    objectName: "workBarPart"
                    width: barRow.widths[index]
                    height: 8
                    radius: 4
                    color: modelData
                }
            }
        }
    }

    Repeater {
        model: root.value.top || []
        delegate: RowLayout {
            required property var modelData
            objectName: "workRow"
            Layout.fillWidth: true
            Layout.leftMargin: 6
            Layout.rightMargin: 6
            spacing: 10
            Item {
                implicitWidth: 22
                implicitHeight: 22
                AppIcon {
                    anchors.centerIn: parent
                    visible: modelData.app.length > 0
                    desktopId: modelData.app
                    size: 22
                }
                Symbol {
                    anchors.centerIn: parent
                    visible: modelData.app.length === 0
                    name: "folder.fill"
                    size: 12
                    color: Graphite.accent
                }
            }
            Text {
                objectName: "workRowName"
                Layout.fillWidth: true
                text: modelData.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                CutTip {}
                maximumLineCount: 1
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: root.ink
            }
            SizedText {
                objectName: "workRowTime"
                text: modelData.time
                size: 12.5
                font.weight: Font.DemiBold
                color: Theme.alpha(root.ink, 0.78)
            }
        }
    }
}
