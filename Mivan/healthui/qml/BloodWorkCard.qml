import QtQuick
import QtQuick.Layouts
import Mivel.Ui
import Mivel.Dashboard
import Mivel.Health

// The blood work at a glance, from the latest result of every test (the model's `blood`,
// healthfigures.h): a ring of those inside, below and above their printed ranges, the headline,
// the markers to keep an eye on as chips, how many got better since the test before, and the
// three that moved most. A chip or a move asks for its marker (`open(key)`). Names and units come
// from the reports: plain text.
HealthCard {
    id: root

    property var blood: ({})
    property bool shown: false
    signal open(string key)

    readonly property bool ranged: (blood.ranged || 0) > 0
    readonly property var watch: blood.watch || []
    readonly property var moves: blood.moves || []

    dark: true
    radius: 22
    padding: 22
    implicitHeight: column.implicitHeight + 2 * padding

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 18
        Eyebrow {
            Layout.fillWidth: true
            text: "Blood work"
            symbol: "drop.fill"
            tint: PageKit.sectionTint("health")
            trailing: root.blood.lastTest || ""
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 20
            SegmentRing {
                objectName: "bloodRing"
                Layout.preferredWidth: 116
                Layout.preferredHeight: 116
                lineWidth: 12
                shown: root.shown
                parts: root.ranged
                       ? [{ count: root.blood.inRange, color: PageKit.statusGreen }, { count: root.blood.below, color: PageKit.statusAmber },
                          { count: root.blood.above, color: PageKit.statusRed }]
                       : [{ count: root.blood.count || 0, color: HealthKit.secondaryText }]
                Column {
                    Text {
                        objectName: "bloodRingNumber"
                        anchors.horizontalCenter: parent.horizontalCenter
                        textFormat: Text.PlainText
                        text: String(root.ranged ? root.blood.inRange : (root.blood.count || 0))
                        font.pixelSize: 34
                        font.weight: Font.Medium
                        color: HealthKit.text
                    }
                    SizedText {
                        objectName: "bloodRingCaption"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: (root.ranged ? "of " + root.blood.ranged : "results").toUpperCase()
                        size: 9.5
                        font.bold: true
                        font.letterSpacing: 0.6
                        color: HealthKit.secondaryText
                    }
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 6
                Text {
                    objectName: "bloodHeadline"
                    textFormat: Text.PlainText
                    text: root.blood.headline || ""
                    font.pixelSize: 22
                    font.bold: true
                    color: root.blood.allInRange ? PageKit.statusGreen : HealthKit.text
                }
                SizedText {
                    objectName: "bloodLine"
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: root.blood.line || ""
                    size: 12.5
                    font.weight: Font.Medium
                    color: HealthKit.secondaryText
                }
                SizedText {
                    objectName: "bloodImproved"
                    visible: (root.blood.improved || 0) > 0
                    text: "\u2197 " + (root.blood.improved || 0) + " better than the test before"
                    size: 12.5
                    font.weight: Font.DemiBold
                    color: PageKit.statusGreen
                }
            }
        }
        Flow {
            objectName: "watchChips"
            visible: root.watch.length > 0
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: root.watch
                delegate: Rectangle {
                    id: chip
                    required property var modelData
                    readonly property color tint: modelData.status === "high" ? PageKit.statusRed : PageKit.statusAmber
                    objectName: "chip_" + modelData.key
                    width: chipRow.implicitWidth + 20
                    height: chipRow.implicitHeight + 12
                    radius: 8
                    color: Theme.alpha(tint, 0.13)
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 6
                        Text { textFormat: Text.PlainText; text: chip.modelData.status === "high" ? "\u2191" : "\u2193"; font.pixelSize: 11; font.weight: Font.Black; color: chip.tint }
                        SizedText { objectName: "chipName"; text: chip.modelData.name; size: 12.5; font.weight: Font.DemiBold; color: chip.tint }
                        SizedText {
                            objectName: "chipValue"
                            text: chip.modelData.valueText + (chip.modelData.unit.length > 0 ? " " + chip.modelData.unit : "")
                            size: 12.5
                            font.weight: Font.Medium
                            color: chip.tint
                            opacity: 0.8
                        }
                    }
                    TapHandler { onTapped: root.open(chip.modelData.key) }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                    Accessible.role: Accessible.Button
                    Accessible.name: chip.modelData.name
                    Accessible.onPressAction: root.open(chip.modelData.key)
                }
            }
        }
        Rectangle {
            objectName: "bloodMoves"
            visible: root.moves.length > 0
            Layout.fillWidth: true
            implicitHeight: movesColumn.implicitHeight + 24
            radius: 14
            color: PageKit.white(0.045)
            Column {
                id: movesColumn
                x: 14
                y: 12
                width: parent.width - 28
                spacing: 9
                SizedText {
                    objectName: "bloodSince"
                    text: root.blood.since || ""
                    size: 10.5
                    font.bold: true
                    font.letterSpacing: 0.8
                    color: HealthKit.secondaryText
                }
                Repeater {
                    model: root.moves
                    delegate: Item {
                        id: move
                        required property var modelData
                        objectName: "move_" + modelData.key
                        width: movesColumn.width
                        height: moveRow.implicitHeight
                        RowLayout {
                            id: moveRow
                            width: parent.width
                            spacing: 10
                            SizedText { objectName: "moveName"; Layout.fillWidth: true; elide: Text.ElideRight; text: move.modelData.name; size: 12.5; font.weight: Font.DemiBold; color: HealthKit.text }
                            SizedText { objectName: "movePrevious"; text: move.modelData.previousText; size: 12.5; font.weight: Font.Medium; color: HealthKit.secondaryText }
                            Text { textFormat: Text.PlainText; text: "\u2192"; font.pixelSize: 10; font.bold: true; color: PageKit.white(0.45) }
                            SizedText {
                                objectName: "moveValue"
                                text: move.modelData.valueText + (move.modelData.unit.length > 0 ? " " + move.modelData.unit : "")
                                size: 12.5
                                font.bold: true
                                color: HealthKit.text
                            }
                            Text {
                                objectName: "moveChange"
                                Layout.preferredWidth: 46
                                horizontalAlignment: Text.AlignRight
                                textFormat: Text.PlainText
                                text: move.modelData.move
                                font.pixelSize: 11
                                font.bold: true
                                color: move.modelData.changeBetter === "better" ? PageKit.statusGreen
                                     : move.modelData.changeBetter === "worse" ? PageKit.statusAmber : HealthKit.secondaryText
                            }
                        }
                        TapHandler { onTapped: root.open(move.modelData.key) }
                    }
                }
            }
        }
    }
}
