import QtQuick
import Mivel.Ui

// One colour over the source's own pixels (Qt's ColorOverlay), drawn only where the renderer
// draws shader effects (Appearance.effects); its drawing, effects/DrawnColorOverlay.qml, is
// loaded only then (see DropShadowEffect). As a layer's effect it takes the layer's picture as
// `source`.
Item {
    id: root

    property var source
    property color color

    Loader {
        anchors.fill: parent
        Component.onCompleted: if (Appearance.effects) setSource(Qt.resolvedUrl("effects/DrawnColorOverlay.qml"), { look: root })
    }
}
