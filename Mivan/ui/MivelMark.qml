import QtQuick
import QtQuick.Shapes
import Mivel.Ui

// The product mark: a violet sphere with eight white dots.
Item {
    id: root

    property real size: 24

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            fillGradient: RadialGradient {
                centerX: root.size * 0.35; centerY: root.size * 0.30; centerRadius: root.size * 0.8
                focalX: centerX; focalY: centerY
                GradientStop { position: 0; color: Graphite.accentPale }
                GradientStop { position: 0.5; color: Theme.violet }
                GradientStop { position: 1; color: Theme.markDeep }
            }
            startX: 0; startY: root.size / 2
            PathArc { x: root.size; y: root.size / 2; radiusX: root.size / 2; radiusY: root.size / 2 }
            PathArc { x: 0; y: root.size / 2; radiusX: root.size / 2; radiusY: root.size / 2 }
        }
    }

    Shape {
        objectName: "dots"
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            fillColor: Theme.onAccent
            PathSvg { path: Graphite.markDotsPath(root.size) }
        }
    }
}
