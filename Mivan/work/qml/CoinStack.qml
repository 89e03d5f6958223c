import QtQuick
import Mivel.Ui
import Mivel.Work

// An amount of money as a stack of gold coins against the largest amount beside it: `coins`
// (worked out by the page, one to nine) stacked from the bottom of a 90-high frame, each
// overlapping the one below by 7, the top coin in front, over a short bar in `tint`.
Item {
    id: stack
    property int coins: 1
    property color tint: Graphite.accentSoft
    implicitWidth: 34
    implicitHeight: 90
    Accessible.ignored: true

    Repeater {
        objectName: "coins"
        model: Math.max(0, stack.coins)
        Item {
            id: coin
            required property int index
            objectName: "coin"
            // index 0 is the bottom coin.
            width: 30
            height: 11
            x: (stack.width - width) / 2
            y: stack.height - height - 4 * coin.index
            z: coin.index
            // A small drop shadow.
            Rectangle {
                width: parent.width; height: parent.height; radius: height / 2
                y: 1
                color: Theme.shadowAt(0.35)
            }
            Rectangle {
                width: parent.width; height: parent.height; radius: height / 2
                border.width: 1
                border.color: WorkTheme.coinEdge
                gradient: Gradient {
                    GradientStop { position: 0; color: WorkTheme.coinLight }
                    GradientStop { position: 1; color: WorkTheme.coinDeep }
                }
            }
        }
    }
    // The base bar in the project's colour, just under the lowest coin.
    Rectangle {
        objectName: "coinBase"
        width: 34; height: 3; radius: 1.5
        x: (stack.width - width) / 2
        y: stack.height - height + 6
        z: -1
        color: stack.tint
    }
}
