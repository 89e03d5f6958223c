import QtQuick
import QtQuick.Shapes
import Mivel.Ui
import Mivel.LifeCards

// The range's running total against the whole period before (dashed), behind the spent card;
// the pointer picks the nearest day and reads out its total so far.
Item {
    id: root

    required property LifeBento bento
    property int hover: -1
    // Read again whenever the figures change.
    readonly property var view: bento.revision >= 0 ? bento.spendLine(width, height, hover) : ({})

    Shape {
        objectName: "before"
        anchors.fill: parent
        ShapePath {
            strokeColor: LifeLook.whiteAt(0.22)
            strokeWidth: 1.5
            strokeStyle: ShapePath.DashLine
            dashPattern: [2 / 1.5, 5 / 1.5]
            capStyle: ShapePath.FlatCap
            joinStyle: ShapePath.MiterJoin
            miterLimit: 10
            fillColor: "transparent"
            PathSvg { path: root.view.before }
        }
    }

    SpendArea {
        objectName: "area"
        anchors.fill: parent
        bento: root.bento
        visible: root.view.marker.shown
    }

    // The line: its stroke outline filled with the leading-to-trailing gradient.
    Shape {
        objectName: "line"
        anchors.fill: parent
        visible: root.view.marker.shown
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0; y1: 0; x2: root.width; y2: 0
                GradientStop { position: 0; color: LifeLook.at(LifeLook.mist, 0.55) }
                GradientStop { position: 0.55; color: LifeLook.sand }
                GradientStop { position: 1; color: LifeLook.amber }
            }
            PathSvg { path: root.view.lineOutline }
        }
    }

    Rectangle {
        objectName: "marker"
        visible: root.view.marker.shown
        x: (root.view.marker.x || 0) - width / 2
        y: (root.view.marker.y || 0) - height / 2
        width: 30
        height: 30
        radius: 15
        color: LifeLook.at(LifeLook.amber, 0.22)
        // The white dot's amber glow.
        FlatShadow {
            objectName: "markerGlow"
            anchors.centerIn: parent
            width: 16
            height: 16
            cornerRadius: 8
            blur: 10
            color: LifeLook.at(LifeLook.amber, 0.7)
        }
        Rectangle {
            anchors.centerIn: parent
            width: 16
            height: 16
            radius: 8
            color: LifeLook.white
            border.width: 3
            border.color: LifeLook.amber
        }
    }

    Item {
        objectName: "readout"
        anchors.fill: parent
        visible: root.view.hover.shown
        Rectangle {
            x: (root.view.hover.x || 0) - 0.5
            width: 1
            height: root.height
            color: LifeLook.whiteAt(0.15)
        }
        Rectangle {
            x: (root.view.hover.x || 0) - 3.5
            y: (root.view.hover.y || 0) - 3.5
            width: 7
            height: 7
            radius: 3.5
            color: LifeLook.white
        }
        Rectangle {
            x: (root.view.hover.labelX || 0) - width / 2
            y: (root.view.hover.labelY || 0) - height / 2
            width: label.implicitWidth + 18
            height: label.implicitHeight + 8
            radius: height / 2
            color: LifeLook.white
            Text {
                id: label
                objectName: "readoutLabel"
                anchors.centerIn: parent
                text: root.view.hover.label || ""
                textFormat: Text.PlainText
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: LifeLook.bubbleText
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
        onPositionChanged: mouse => root.hover = root.bento.spendLinePick(root.width, root.height, mouse.x)
        onExited: root.hover = -1
    }

    Accessible.role: Accessible.Graphic
    Accessible.name: root.view.accessible
}
