import QtQuick
import Mivel.Ui

// A linear gradient from `start` to `end` (Qt's LinearGradient) seen through the mask's opaque
// pixels (Qt's OpacityMask): a sheen over a picture's own pixels. Drawn only where the renderer
// draws shader effects (Appearance.effects); its drawing, effects/DrawnGradientMask.qml, is
// loaded only then (see DropShadowEffect).
Item {
    id: root

    property Item maskSource
    property point start: Qt.point(0, 0)
    property point end: Qt.point(0, height)
    property Gradient gradient

    Loader {
        anchors.fill: parent
        Component.onCompleted: if (Appearance.effects) setSource(Qt.resolvedUrl("effects/DrawnGradientMask.qml"), { look: root })
    }
}
