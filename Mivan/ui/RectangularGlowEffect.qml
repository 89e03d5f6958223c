import QtQuick
import Mivel.Ui

// A soft glow around a rounded rectangle of the item's size (Qt's RectangularGlow): a cheap
// shadow under a pane. Drawn only where the renderer draws shader effects (Appearance.effects);
// its drawing, effects/DrawnRectangularGlow.qml, is loaded only then (see DropShadowEffect).
Item {
    id: root

    property real glowRadius: 0
    property real spread: 0
    property real cornerRadius: glowRadius
    property color color

    Loader {
        anchors.fill: parent
        Component.onCompleted: if (Appearance.effects) setSource(Qt.resolvedUrl("effects/DrawnRectangularGlow.qml"), { look: root })
    }
}
