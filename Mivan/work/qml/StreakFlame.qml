import QtQuick
import QtQuick.Controls
import Mivel.Ui
import Mivel.Dashboard

// The focus streak: a flame and "<n> days" over "of 2 h+ focus in a row". Grey below three days;
// from three on it burns warm with a glow that grows a little each day up to a week.
Row {
    id: root

    property var streak: ({}) // {days, text, warm, glow}
    readonly property bool warm: streak.warm === true

    spacing: 8
    Accessible.role: Accessible.StaticText
    Accessible.name: (streak.text || "") + " of two hours or more of deep focus in a row"
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered
    ToolTip.text: "Days in a row with at least two hours of deep focus"

    Item {
        width: 30
        height: 30
        anchors.verticalCenter: parent.verticalCenter
        // The glow: a soft disc of the flame's orange behind it.
        Rectangle {
            objectName: "flameGlow"
            visible: root.warm
            anchors.centerIn: parent
            width: 14 + 2 * (root.streak.glow || 0)
            height: width
            radius: width / 2
            color: Theme.alpha(Theme.ember, 0.22)
            Rectangle { anchors.centerIn: parent; width: parent.width * 0.6; height: width; radius: width / 2; color: Theme.alpha(Theme.ember, 0.25) }
        }
        Symbol {
            id: flame
            objectName: "streakFlame"
            anchors.centerIn: parent
            name: "flame.fill"
            size: 22
            color: root.warm ? Theme.emberPale : PageKit.white(0.4)
        }
    }
    Column {
        anchors.verticalCenter: parent.verticalCenter
        Text {
            objectName: "streakDays"
            text: root.streak.text || ""
            textFormat: Text.PlainText
            color: Theme.paleText
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        Text {
            text: "of 2 h+ focus in a row"
            textFormat: Text.PlainText
            color: PageKit.white(0.4)
            font.pixelSize: 12
        }
    }
}
