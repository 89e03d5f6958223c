import QtQuick
import QtQuick.Controls
import Mivel.Ui

// Where today's value stands against the usual band: an arrow and words ("Better than usual";
// `compact`: "Better") in the standing's colour on a tinted rounded pill.
Rectangle {
    id: root

    property string standing: "usual"
    property bool compact: false
    readonly property color tone: ChartKit.standingColour(standing, Graphite.textSecondary)

    implicitWidth: row.implicitWidth + 14
    implicitHeight: row.implicitHeight + 6
    radius: 6
    color: Theme.alpha(tone, 0.12)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 3
        Symbol {
            anchors.verticalCenter: parent.verticalCenter
            name: ChartKit.standingSymbol(root.standing)
            size: 10.5
            color: root.tone
        }
        SizedText {
            objectName: "words"
            anchors.verticalCenter: parent.verticalCenter
            text: root.compact ? ChartKit.standingCompact(root.standing) : ChartKit.standingLabel(root.standing)
            size: 10.5
            font.weight: Font.Bold
            color: root.tone
        }
    }

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered
    ToolTip.delay: 600
    ToolTip.text: qsTr("Today against your usual: the middle half of your other days")

    Accessible.role: Accessible.StaticText
    Accessible.name: ChartKit.standingLabel(standing)
}
