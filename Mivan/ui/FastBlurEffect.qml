import QtQuick
import Mivel.Ui

// A blur (Qt's FastBlur), drawn only where the renderer draws shader effects
// (Appearance.effects); its drawing, effects/DrawnFastBlur.qml, is loaded only then (see
// DropShadowEffect). As a layer's effect it takes the layer's picture as `source`.
Item {
    id: root

    property var source
    property real radius: 0
    property bool transparentBorder: false

    Loader {
        anchors.fill: parent
        Component.onCompleted: if (Appearance.effects) setSource(Qt.resolvedUrl("effects/DrawnFastBlur.qml"), { look: root })
    }
}
