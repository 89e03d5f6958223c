import QtQuick
import Mivel.Ui

// A glow (Qt's Glow), drawn only where the renderer draws shader effects (Appearance.effects);
// its drawing, effects/DrawnGlow.qml, is loaded only then (see DropShadowEffect). As a layer's
// effect it takes the layer's picture as `source`.
Item {
    id: root

    property var source
    property color color
    property real radius: 0
    property int samples: 9
    property real spread: 0
    property bool transparentBorder: true

    Loader {
        anchors.fill: parent
        Component.onCompleted: if (Appearance.effects) setSource(Qt.resolvedUrl("effects/DrawnGlow.qml"), { look: root })
    }
}
