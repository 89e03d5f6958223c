import QtQuick
import Mivel.Ui

// A drop shadow (Qt's DropShadow), drawn only where the renderer draws shader effects
// (Appearance.effects). Its drawing lives in effects/DrawnDropShadow.qml, which only then is
// loaded: a session under the software renderer never imports Qt's graphical effects, whose
// module loads the shader compiler (about 7 MB resident from then on). As a layer's effect it
// takes the layer's picture as `source`.
Item {
    id: root

    property var source
    property color color
    property real radius: 0
    property int samples: 9
    property real horizontalOffset: 0
    property real verticalOffset: 0
    property real spread: 0
    property bool transparentBorder: true

    Loader {
        anchors.fill: parent
        Component.onCompleted: if (Appearance.effects) setSource(Qt.resolvedUrl("effects/DrawnDropShadow.qml"), { look: root })
    }
}
