import QtQuick
import Mivel.Ui
import Mivel.Health

// The drop target shown while files are dragged over a page: a card tinted with `tint` holding
// the `symbol`, the `title` and the `subtitle`. It comes in by itself when made (`appeared`
// starts false): growing from 0.96 and fading in, only fading with reduced motion, in place at
// once where the view is still.
Item {
    id: root

    property string title
    property string subtitle
    property string symbol: "arrow.down.doc.fill"
    property color tint: Theme.green
    property bool dark: Appearance.dark
    property bool appeared: false
    readonly property var spring: Motion.spring(0.3, 1)
    readonly property bool shows: appeared || Design.still

    objectName: "dropZone"
    implicitWidth: 520
    implicitHeight: 180
    Component.onCompleted: appeared = true
    Accessible.role: Accessible.Grouping
    Accessible.name: title

    Rectangle {
        id: zone
        objectName: "zone"
        anchors.fill: parent
        radius: 28
        color: Theme.alpha(root.tint, root.dark ? 0.16 : 0.12)
        border.width: 2
        border.color: Theme.alpha(root.tint, 0.6)
        opacity: root.shows ? 1 : 0
        scale: root.shows || Appearance.reduceMotion ? 1 : 0.96
        Behavior on opacity { enabled: !Design.still; NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType } }
        Behavior on scale { enabled: !Design.still; NumberAnimation { duration: root.spring.duration; easing.type: root.spring.easingType } }

        Column {
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 8
            Symbol {
                objectName: "zoneSymbol"
                anchors.horizontalCenter: parent.horizontalCenter
                name: root.symbol
                size: 30
                color: root.tint
            }
            Text {
                objectName: "zoneTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: root.title
                textFormat: Text.PlainText
                font.pixelSize: 18
                font.weight: Font.DemiBold
                color: root.dark ? HealthKit.text : Theme.primary
            }
            Text {
                objectName: "zoneSubtitle"
                visible: text.length > 0
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: root.subtitle
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: root.dark ? HealthKit.secondaryText : Theme.alpha(Theme.primary, 0.58)
            }
        }
    }
}
