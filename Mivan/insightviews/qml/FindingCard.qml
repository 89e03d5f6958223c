import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Mivel.Ui
import Mivel.Health
import Mivel.Signals
import Mivel.Insights

// One link the insights are sure of: its symbol and title, the evidence bars, the advice when the
// link is bad for the user, its basis, "Talk it through" (`ask`) and the menu of answers:
// "That's right" (`confirm`) or why it isn't (`dismiss(reason)`). Grows a little under the pointer.
HealthCard {
    id: root

    property var finding: ({})
    readonly property color tint: InsightKit.findingTint(finding.good)
    // The health wording of the not-right reasons, in the menu's order.
    readonly property var reasons: {
        const all = SignalViews.reasons("health")
        const order = ["notReal", "wrongPerson", "alreadyDone", "dontCare"]
        return order.map(r => all.find(item => item.reason === r)).filter(item => item !== undefined)
    }

    signal ask()
    signal confirm()
    signal dismiss(string reason)

    objectName: "findingCard"
    dark: true
    radius: 22
    padding: 18
    implicitHeight: column.implicitHeight + 2 * padding
    scale: hovered && !Design.still ? 1.01 : 1.0
    Behavior on scale {
        enabled: !Design.still
        NumberAnimation { duration: 300; easing.type: Easing.OutBack; easing.overshoot: 1.2 }
    }

    ColumnLayout {
        id: column
        width: root.contentWidth
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                Layout.alignment: Qt.AlignTop
                implicitWidth: 34
                implicitHeight: 34
                radius: 10
                color: Theme.alpha(root.tint, 0.15)
                Symbol { anchors.centerIn: parent; name: root.finding.symbol || "sparkles"; size: 15; font.weight: Font.DemiBold; color: root.tint }
            }
            SizedText {
                objectName: "findingTitle"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: root.finding.title || ""
                size: 14.5
                font.weight: Font.DemiBold
                color: HealthKit.text
                Accessible.name: text
            }
        }
        LinkEvidence { Layout.fillWidth: true; finding: root.finding; tint: root.tint }
        TintedIcon {
            objectName: "advice"
            visible: root.finding.good === false
            Layout.fillWidth: true
            symbol: "lightbulb.fill"
            text: root.finding.advice || ""
            tint: InsightKit.advice
            color: HealthKit.text
            size: 12.5
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                objectName: "basis"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                text: root.finding.basis || ""
                font.pixelSize: 11
                color: Theme.alpha(HealthKit.text, 0.45)
                Accessible.name: text
                CutTip {}
            }
            Item { Layout.minimumWidth: 4 }
            SizedText {
                objectName: "talkItThrough"
                text: "Talk it through"
                size: 11.5
                font.weight: Font.DemiBold
                color: InsightKit.accent
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: root.ask()
                TapHandler { onTapped: root.ask() }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
            }
            Item {
                objectName: "answers"
                implicitWidth: 16
                implicitHeight: 16
                Accessible.role: Accessible.ButtonMenu
                Accessible.name: "Answers"
                Accessible.onPressAction: menu.popup(this, 0, height + 4)
                Symbol { anchors.centerIn: parent; name: "ellipsis.circle"; size: 14; color: HealthKit.secondaryText }
                TapHandler { onTapped: menu.popup(parent, 0, parent.height + 4) }
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                Menu {
                    id: menu
                    objectName: "answerItems"
                    MenuItem { objectName: "confirm"; text: "That's right"; onTriggered: root.confirm() }
                    MenuSeparator {}
                    Repeater {
                        model: root.reasons
                        delegate: PlainMenuItem {
                            required property var modelData
                            objectName: "reason_" + modelData.reason
                            text: modelData.title
                            onTriggered: root.dismiss(modelData.reason)
                        }
                    }
                }
            }
        }
    }
}
