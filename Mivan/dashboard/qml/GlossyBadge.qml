import QtQuick
import Mivel.Ui
import Mivel.Dashboard

// The lit icon tile of empty cards: `symbol` in white on a rounded tile of `tint` (lighter at
// the top, darker at the foot), a gloss over its upper half and a bright inner edge.
Item {
    id: root

    property string symbol
    property color tint: PageKit.accent
    property real size: 56
    readonly property real cornerRadius: 0.3 * size
    readonly property real symbolSize: 0.42 * size
    readonly property real glossSide: size - 3

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        gradient: Gradient {
            GradientStop { position: 0; color: PageKit.blend(root.tint, PageKit.white(1), 0.22) }
            GradientStop { position: 0.5; color: root.tint }
            GradientStop { position: 1; color: PageKit.blend(root.tint, PageKit.black(1), 0.28) }
        }
    }
    // The inner edge: a bright ring over the tile, the tile again inside it.
    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        gradient: Gradient {
            GradientStop { position: 0; color: PageKit.white(0.5) }
            GradientStop { position: 1; color: PageKit.white(0.06) }
        }
        opacity: 0.9
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: 1
        radius: Math.max(0, root.cornerRadius - 1)
        gradient: Gradient {
            GradientStop { position: 0; color: PageKit.blend(root.tint, PageKit.white(1), 0.22) }
            GradientStop { position: 0.5; color: root.tint }
            GradientStop { position: 1; color: PageKit.blend(root.tint, PageKit.black(1), 0.28) }
        }
    }
    Rectangle {
        id: gloss
        x: 1.5
        y: 1.5
        width: root.glossSide
        height: root.glossSide
        radius: Math.max(0, root.cornerRadius - 1.5)
        gradient: Gradient {
            GradientStop { position: 0; color: PageKit.white(0.32) }
            GradientStop { position: 0.55; color: PageKit.white(0) }
        }
    }
    Symbol {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: 1
        name: root.symbol
        size: root.symbolSize
        font.bold: true
        color: PageKit.black(0.25)
    }
    Symbol {
        anchors.centerIn: parent
        name: root.symbol
        size: root.symbolSize
        font.bold: true
        color: PageKit.white(1)
    }
}
